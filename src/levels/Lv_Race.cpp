#include "levels/Lv_Race.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir {
using namespace platform;
using tween::TweenAnimation;

namespace {
TweenAnimation* RunOf(const Ref<SceneObject>& o) { return o ? o->GetComponent<TweenAnimation>() : nullptr; }
}  // namespace

void Lv_Race::Take() {
    if (taken_) return;
    taken_ = true;
    rabbit_ = RunOf(transRabbit);
    turtle_ = RunOf(transTurtle);
}

void Lv_Race::OnStart() { Take(); }

// A new play of the level lines both up at the start again, the rabbit back in the race.
void Lv_Race::OnEnable() {
    rabbitOut_ = false;
    if (!taken_) return;
    for (auto* a : {rabbit_.Get(), turtle_.Get()})
        if (a) a->Rewind();
}

void Lv_Race::StartRace() {
    Take();
    if (auto* r = rabbit_.Get(); r && !rabbitOut_) r->PlayForward();
    if (auto* t = turtle_.Get()) t->PlayForward();
}

void Lv_Race::StopRabbit() {
    Take();
    if (auto* r = rabbit_.Get()) r->Pause();
}

void Lv_Race::ContinueRabbit() {
    Take();
    if (auto* r = rabbit_.Get(); r && !rabbitOut_) r->PlayForward();
}

// Out for the rest of this play. Its run is only held, not destroyed, so that a new
// play of the level can line it up at the start again.
void Lv_Race::KillRabiit() {
    Take();
    rabbitOut_ = true;
    if (auto* r = rabbit_.Get()) r->Pause();
}

bool Lv_Race::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "StartRace") StartRace();
    else if (method == "StopRabbit") StopRabbit();
    else if (method == "ContinueRabbit") ContinueRabbit();
    else if (method == "KillRabiit") KillRabiit();
    else return false;
    return true;
}

}  // namespace pelomir
