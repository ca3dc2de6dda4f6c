/*
 * Drives the festival's screens and mini-games from component callbacks. The list screen fills its
 * tiles from the states held by FestivalManager, and a tile sends its own level index to
 * GameManager when tapped. The notice panel stays hidden until a ShowSpringFestivalOpenMsg
 * arrives, then waits for its turn in PanelQueue. In the catch game the catcher counts ingots and
 * envelopes and, one catch short of the goal, has the dropper lay a line of bombs. Wins, failures
 * and struck matches are reported through CheckCompletion on a linked node.
 */
#include "events/festival/FestivalPanels.h"

#include "audio/SoundManager.h"
#include "engine/NodeController.h"
#include "events/festival/FestivalManager.h"
#include "game/GameManager.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/Rx.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/PanelQueue.h"

namespace pelomir {

using namespace platform;

namespace {
constexpr const char* LOG = "festival";

// Does nothing when the reference resolves to null, so a part may be left out; SetText and OnClick
// follow the same rule.
void SetActive(const Ref<SceneObject>& o, bool active) {
    if (auto* p = o.Get()) p->SetActive(active);
}
void SetText(const Ref<Text>& t, std::string value) {
    if (auto* p = t.Get()) p->SetText(std::move(value));
}
// The subscription is tied to owner and ends with it, which is why the callers' fn may capture a
// plain this.
template <class Fn>
void OnClick(const Ref<Button>& b, Component& owner, Fn fn) {
    if (auto* p = b.Get()) p->OnClick().Subscribe([fn](rx::Unit) { fn(); }).AddTo(owner);
}

// Instantiated things may carry the engine's "(Clone)" suffix; ours keep their name.
std::string BaseName(const std::string& name) {
    constexpr std::string_view clone = "(Clone)";
    // The length test must come first: the sizes are unsigned, so for a name shorter than the
    // suffix the subtraction would wrap round. "红包(Clone)" becomes "红包".
    if (name.size() >= clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
        return name.substr(0, name.size() - clone.size());
    return name;
}
}  // namespace

// ---- list ----

void HongBaoGrid::OnCreate() {
    OnClick(btnGo, *this, [this] {
        // levelIndex stays -1 until UpdateData has run, so a tile that was given no level ignores
        // taps.
        if (levelIndex >= 0) GameManager::EnterFestivalLevel(levelIndex);
    });
}

// Lights one of the three faces. A cleared level (state 2) arrives as both unlocked and passed, so
// the open face also needs !bPassed. The index counts from 0 and the label from 1: index 0 shows
// "1".
void HongBaoGrid::UpdateData(bool bUnlock, bool bPassed, int32_t nLevelIndex) {
    levelIndex = nLevelIndex;
    SetActive(goLocked, !bUnlock);
    SetActive(goUnLocked, bUnlock && !bPassed);
    SetActive(goPassed, bPassed);
    SetText(txtLevelIndex, std::to_string(nLevelIndex + 1));
}

void SpringFestivalLevelSelect::OnCreate() {
    OnClick(btnBack, *this, [] { GameManager::EnterHangupScene(); });
}

void SpringFestivalLevelSelect::OnStart() {
    const auto& data = FestivalManager::FestivalLevelData();
    // A mismatch is only logged, because the loop runs over the tiles and checks every index
    // against the data before reading it.
    if (grids.size() != data.size())
        LogWarn(LOG, "the festival list has {} tiles for {} levels", grids.size(), data.size());
    for (size_t i = 0; i < grids.size(); ++i) {
        auto* g = grids[i].Get();
        if (!g) continue;
        // A tile without a level stays hidden rather than leading nowhere.
        g->Owner().SetActive(i < data.size());
        if (i < data.size()) g->UpdateData(data[i] > 0, data[i] == FestivalManager::CLEARED, static_cast<int32_t>(i));
    }
    // Asked each time the list starts; whether the offer is due is left to the manager.
    FestivalManager::GetAllLevelClearReward();
}

// ---- notice panel ----

void SpringFestivalNoticePanel::OnCreate() {
    ShowFace(FestivalManager::ReadyToOpen());
    // The message handler and the queued request can run after the panel is gone, so both hold a
    // Ref and look the panel up again.
    Ref<SpringFestivalNoticePanel> self(this);
    rx::MessageBroker::Current()
        .Messages<ShowSpringFestivalOpenMsg>()
        .Subscribe([self](const ShowSpringFestivalOpenMsg& m) {
            auto* p = self.Get();
            if (!p) return;
            // Waits its turn behind a panel already up; the face is the one asked last.
            p->openFace = m.bShowOpen;
            // The request answers false when there is no panel left to show. Face and digits are
            // set before activation, so the panel does not appear with those of its last showing.
            PanelQueue::Request(p->Owner(), PanelTurn::Announcement, [self] {
                auto* n = self.Get();
                if (!n) return false;
                n->ShowFace(n->openFace);
                n->Tick();
                n->Owner().SetActive(true);
                return true;
            });
        })
        .AddTo(*this);
    OnClick(btnGo, *this, [] { GameManager::EnterFestivalLevelSelectScene(); });
    Owner().SetActive(false);
}

void SpringFestivalNoticePanel::ShowFace(bool open) {
    SetActive(goOpen, open);
    SetActive(goTimer, !open);
}

// The panel keeps no clock: each call reads the time left from the manager. All three texts come
// from one rounded value, so they agree.
void SpringFestivalNoticePanel::Tick() {
    auto t = FestivalManager::CountdownTexts(FestivalManager::RemainSecondToOpenFestivalLevl());
    SetText(txtH, t.h);
    SetText(txtM, t.m);
    SetText(txtS, t.s);
}

void SpringFestivalNoticePanel::Update() { Tick(); }

// ---- catch game ----

SceneObject* CaiShenCreate::Drop(const AssetKey& key, SceneObject& parent) {
    auto made = Instantiate(key.key, &parent);
    // A thing that cannot be made is logged and skipped; both callers ignore the null and carry
    // on.
    if (!made) {
        LogWarn(LOG, "falling thing {}: {}", key.key, made.error());
        return nullptr;
    }
    SceneObject* o = *made;
    LogDebug(LOG, "{} drops {} at {:.2f} s", Owner().Name(), o->Name(), Time::Current().UnscaledTime());
    // Local zero puts the thing exactly on its parent, which is how each bomb lands on its own
    // boomPosition object. It then grows from nothing in half a second.
    o->GetTransform().SetLocalPosition({0, 0, 0});
    o->GetTransform().SetLocalScale({0, 0, 0});
    tween::Scale(o->GetTransform(), 1.0f, 0.5f);
    return o;
}

// Drops one thing at once, then arms a wait that calls this method again, so the chain renews
// itself. With canCrate off, a call drops its one thing and arms nothing.
void CaiShenCreate::StartCreate() {
    if (ThingList.empty()) return;
    Drop(ThingList[static_cast<size_t>(Random::Current().Range(0, static_cast<int>(ThingList.size()) - 1))], Owner());
    if (!canCrate) return;
    // The pointer is passed as a parameter and not captured: parameters are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first wait.
    StartRoutine(*this, [](CaiShenCreate* self) -> Routine {
        co_await Wait(self->DuringTime);
        // Tested again after the wait, because StopCreate only clears the flag and leaves the
        // routine running.
        if (self->canCrate) self->StartCreate();
    }(this));
}

// Random drops pause for two waits. With DuringTime 3 the bombs come 3 s after the call and the
// random drops resume at 6 s.
void CaiShenCreate::CreateLineBoom() {
    canCrate = false;
    // Cancels the pending random drop. This must precede StartRoutine below, or the new routine
    // would be stopped as well.
    StopAllRoutines(*this);
    for (SceneObject* child : Owner().Children()) child->Destroy();
    StartRoutine(*this, [](CaiShenCreate* self) -> Routine {
        co_await Wait(self->DuringTime);
        // A list of fewer than four entries has no bomb entry; the line is then left out, but
        // dropping still resumes.
        if (self->ThingList.size() > BOMB)
            for (const auto& at : self->boomPosition)
                if (auto* o = at.Get()) self->Drop(self->ThingList[BOMB], *o);
        co_await Wait(self->DuringTime);
        self->canCrate = true;
        self->StartCreate();
    }(this));
}

// Lets events start and stop the dropper by name. The result tells whether the name was known; the
// call's arguments are not used.
bool CaiShenCreate::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "StartCreate") {
        StartCreate();
    } else if (method == "StopCreate") {
        StopCreate();
    } else {
        return false;
    }
    return true;
}

void ReciveCaiShen::OnCreate() {
    SetText(YuanBaoText, "0/" + std::to_string(YuanBaoTargetCount));
    SetText(HongBaoText, "0/" + std::to_string(HongBaoTargetCount));
}

// Solid and trigger contacts both end in Caught, so either kind of collider works.
void ReciveCaiShen::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.otherCollider) Caught(collision.otherCollider->Owner());
}
void ReciveCaiShen::OnTriggerEnter2D(Collider2D& other) { Caught(other.Owner()); }

void ReciveCaiShen::Caught(SceneObject& thing) {
    // One thing can touch more than once before it is gone; IsDestroying keeps it from being
    // counted twice.
    if (done || thing.IsDestroying()) return;
    std::string name = BaseName(thing.Name());
    bool ingot = name == "元宝", envelope = name == "红包";
    // Things are told apart by object name alone, so these strings must match the names of the
    // dropped objects. A name not listed here is ignored and its object left alone.
    if (name == "便便" || name == "炸弹") return Fail(thing);
    if (!ingot && !envelope) return;
    // A reference, so the increment below reaches the field itself.
    int32_t& count = ingot ? YuanBao : HongBao;
    int32_t target = ingot ? YuanBaoTargetCount : HongBaoTargetCount;
    // A kind already at its target never counts further: the surplus thing is removed, or fails
    // the player when AllowOverflow is off.
    if (count >= target) {
        if (!AllowOverflow) return Fail(thing);
        thing.Destroy();
        return;
    }
    ++count;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);
    SetText(ingot ? YuanBaoText : HongBaoText, std::to_string(count) + "/" + std::to_string(target));
    if (HongBao == HongBaoTargetCount && YuanBao == YuanBaoTargetCount) return Win(thing);
    thing.Destroy();
    // True once per game, since the sum only grows by one and cannot pass the total. With targets
    // 3 and 2 it holds after the fourth counted catch: 5 == 4 + 1.
    if (HongBaoTargetCount + YuanBaoTargetCount == HongBao + YuanBao + 1)
        if (auto* c = csc.Get()) c->CreateLineBoom();
}

void ReciveCaiShen::Win(SceneObject& thing) {
    // Set first, so that later contacts are ignored by Caught.
    done = true;
    thing.Destroy();
    if (auto* c = csc.Get()) c->StopCreate();
    if (auto* n = WinNode.Get()) n->CheckCompletion();
}

void ReciveCaiShen::Fail(SceneObject& thing) {
    thing.Destroy();
    if (auto* n = FailNode.Get()) n->CheckCompletion();
}

// ---- match strike ----

void HuaHuoChai::OnTriggerEnter2D(Collider2D& other) { Touched(other.Owner().Name()); }

// A stroke is a touch of StartPoint followed by EndPoint while isStart still holds. EndPoint alone
// does nothing.
void HuaHuoChai::Touched(const std::string& otherName) {
    if (auto* s = StartPoint.Get(); s && otherName == s->Name()) {
        isStart = true;
        // Touching the start again renews the whole window. With NeedTime 0.5 and touches at 0 and
        // 0.4 s, the old timer would otherwise end the second stroke at 0.5 s instead of 0.9 s.
        if (timer) StopRoutine(timer);
        timer = StartRoutine(*this, [](HuaHuoChai* self) -> Routine {
            co_await Wait(self->NeedTime);
            self->isStart = false;
        }(this));
    } else if (auto* e = EndPoint.Get(); e && otherName == e->Name() && isStart) {
        // Struck: the flare is heard once per stroke.
        isStart = false;
        if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Correct);
        if (auto* n = finishNode.Get()) n->CheckCompletion();
    }
}

// Each string pairs a name with a member, so renaming one means checking the data that uses it.
// Running state such as levelIndex, the catch counts and isStart is not listed.
void RegisterFestivalTypes(TypeRegistry& reg) {
    reg.AddComponent<HongBaoGrid>("HongBaoGrid", {
        Field("goLocked", &HongBaoGrid::goLocked),
        Field("goUnLocked", &HongBaoGrid::goUnLocked),
        Field("goPassed", &HongBaoGrid::goPassed),
        Field("txtLevelIndex", &HongBaoGrid::txtLevelIndex),
        Field("btnGo", &HongBaoGrid::btnGo),
    });
    reg.AddComponent<SpringFestivalLevelSelect>("SpringFestivalLevelSelect", {
        Field("btnBack", &SpringFestivalLevelSelect::btnBack),
        Field("grids", &SpringFestivalLevelSelect::grids),
    });
    reg.AddComponent<SpringFestivalNoticePanel>("SpringFestivalNoticePanel", {
        Field("goOpen", &SpringFestivalNoticePanel::goOpen),
        Field("goTimer", &SpringFestivalNoticePanel::goTimer),
        Field("btnGo", &SpringFestivalNoticePanel::btnGo),
        Field("txtH", &SpringFestivalNoticePanel::txtH),
        Field("txtM", &SpringFestivalNoticePanel::txtM),
        Field("txtS", &SpringFestivalNoticePanel::txtS),
    });
    reg.AddComponent<CaiShenCreate>("CaiShenCreate", {
        Field("ThingList", &CaiShenCreate::ThingList),
        Field("DuringTime", &CaiShenCreate::DuringTime),
        Field("boomPosition", &CaiShenCreate::boomPosition),
        Field("canCrate", &CaiShenCreate::canCrate),
    });
    reg.AddComponent<ReciveCaiShen>("ReciveCaiShen", {
        Field("WinNode", &ReciveCaiShen::WinNode),
        Field("FailNode", &ReciveCaiShen::FailNode),
        Field("HongBaoText", &ReciveCaiShen::HongBaoText),
        Field("YuanBaoText", &ReciveCaiShen::YuanBaoText),
        Field("HongBaoTargetCount", &ReciveCaiShen::HongBaoTargetCount),
        Field("YuanBaoTargetCount", &ReciveCaiShen::YuanBaoTargetCount),
        Field("AllowOverflow", &ReciveCaiShen::AllowOverflow),
        Field("csc", &ReciveCaiShen::csc),
    });
    reg.AddComponent<HuaHuoChai>("HuaHuoChai", {
        Field("NeedTime", &HuaHuoChai::NeedTime),
        Field("finishNode", &HuaHuoChai::finishNode),
        Field("StartPoint", &HuaHuoChai::StartPoint),
        Field("EndPoint", &HuaHuoChai::EndPoint),
    });
}

}  // namespace pelomir
