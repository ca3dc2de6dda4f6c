#include "levels/Lv104_Shark.h"

#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenAnimation.h"

namespace pelomir {
using namespace platform;
using tween::TweenAnimation;

// A new play of the level starts the chase again with no burst left from the last one.
void Lv104_Shark::OnEnable() {
    begun_ = false;
    burstLeft_ = 0;
}

void Lv104_Shark::SetSpeeds(float sharkSpeed, float personSpeed) {
    if (TweenAnimation* s = shark.Get()) s->GetTween().SetTimeScale(sharkSpeed);
    if (TweenAnimation* p = person.Get()) p->GetTween().SetTimeScale(personSpeed);
}

void Lv104_Shark::Update() {
    TweenAnimation* s = shark.Get();
    TweenAnimation* p = person.Get();
    if (!begun_) {
        begun_ = true;
        if (s) s->Play();
        if (p) p->Play();
        SetSpeeds(FAST, 1);
    }
    if (burstLeft_ > 0) {
        burstLeft_ -= Time::Current().DeltaTime();
        if (burstLeft_ <= 0) {
            burstLeft_ = 0;
            SetSpeeds(FAST, 1);
        }
    }
    if (!s || !p) return;
    tween::Tween& way = p->GetTween();
    float length = way.Duration(false);
    float done = length > 0 ? way.Elapsed() / length : 1;
    float apart = Vec2::Distance(s->Owner().GetTransform().Position().xy(), p->Owner().GetTransform().Position().xy());
    if (apart < catchDistance && done < BURST_BEFORE) {
        SetSpeeds(1, FAST);
        burstLeft_ = BURST_SECONDS;  // each close frame starts the half second again
    }
}

}  // namespace pelomir
