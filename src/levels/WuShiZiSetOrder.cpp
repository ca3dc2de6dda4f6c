/*
 * Runs a memory round as a chain of phases. RandomPOS draws a sequence, Demonstrate clears the
 * stage and starts the Show routine, which plays the poses and then opens the answering. From
 * there WuShi checks the presses one by one while a fill tween runs the time down, and whichever
 * decides the round first moves phase_ to Won or Failed. The starting calls, the presses and the
 * time-up callback all test phase_, so it has to change before the tween is killed or a node is
 * completed.
 */
#include "levels/WuShiZiSetOrder.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/Routine.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

namespace {
void SetShown(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* p = o.Get()) p->SetActive(shown);
}
void Pop(const Ref<SceneObject>& o) {
    SceneObject* p = o.Get();
    if (!p) return;
    p->GetTransform().SetLocalScale({0.85f, 0.85f, 1});
    TweenLocalScale(*p, {1, 1, 1}, 0.2f, Ease::OutBack);
}
void Play(AudioTypeDefault sound) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySoundEffect(sound);
}
}  // namespace

// {1, 0, 2} comes back as {1, 0, 4}; a list that already holds a 4, or an empty one, comes back
// unchanged.
std::vector<int> WuShiZiSetOrder::WithPoseFour(std::vector<int> poses) {
    if (!poses.empty() && std::find(poses.begin(), poses.end(), POSE_COUNT - 1) == poses.end()) poses.back() = POSE_COUNT - 1;
    return poses;
}

// A negative `shown` hides all the poses and brings the idle figure back. An index past the end
// hides the idle figure as well, so nothing is left on show.
void WuShiZiSetOrder::ShowOnly(const std::vector<Ref<SceneObject>>& poses, int shown, const Ref<SceneObject>& idle) {
    for (size_t i = 0; i < poses.size(); ++i) SetShown(poses[i], static_cast<int>(i) == shown);
    SetShown(idle, shown < 0);
    if (shown >= 0 && static_cast<size_t>(shown) < poses.size()) Pop(poses[shown]);
}

void WuShiZiSetOrder::RandomPOS() {
    // A round under way is not thrown away by a second press, and a won round stays won.
    if (phase_ == Phase::Demonstrating || phase_ == Phase::Answering || phase_ == Phase::Won) return;
    // At least one entry even when POSCount is zero or negative: Demonstrate refuses an empty
    // sequence, and Show reads the first entry without asking.
    std::vector<int> seq(static_cast<size_t>(std::max(1, POSCount)));
    for (int& p : seq) p = Random::Current().Range(0, POSE_COUNT - 1);
    Demonstrate(WithPoseFour(std::move(seq)));
}

void WuShiZiSetOrder::Demonstrate(std::vector<int> sequence) {
    if (phase_ == Phase::Demonstrating || phase_ == Phase::Answering || phase_ == Phase::Won || sequence.empty()) return;
    posCountList_ = std::move(sequence);
    std::string shown;
    for (int p : posCountList_) shown += std::to_string(p) + " ";
    LogDebug("level", "pose sequence: {}", shown);
    currentIndex_ = 0;
    currenNum_ = 0;
    phase_ = Phase::Demonstrating;
    // A retry starts from a clean stage; the start button is put away until a result.
    SetShown(Buttons, false);
    SetShown(StartButton, false);
    if (Image* bar = JDT.Get()) {
        if (SceneObject* p = bar->Owner().Parent()) p->SetActive(false);
        bar->FillAmount = 1;
    }
    ShowOnly(HPOSList, -1, HNormalPos);
    StartRoutine(*this, Show());
}

// Each pose stands for 0.7 seconds with 0.7 seconds of idle between two poses, and the answering
// opens as soon as the last one is put away. Seven poses take 13 x 0.7 = 9.1 seconds.
Routine WuShiZiSetOrder::Show() {
    for (;;) {
        int pose = posCountList_[static_cast<size_t>(currentIndex_)];
        ShowOnly(POSList, pose, NormalPos);
        Play(AudioTypeDefault::Audio_Bubble);
        co_await Wait(POSE_SECONDS);
        ShowOnly(POSList, -1, NormalPos);
        // Leaving before the increment keeps currentIndex_ on the last pose, inside the list.
        if (currentIndex_ >= static_cast<int>(posCountList_.size()) - 1) break;
        ++currentIndex_;
        co_await Wait(POSE_SECONDS);
    }
    StartAnswering();
}

void WuShiZiSetOrder::StartAnswering() {
    phase_ = Phase::Answering;
    SetShown(Buttons, true);
    Image* bar = JDT.Get();
    // Without a bar there is no tween and so no time limit: only a press can win or lose the
    // round.
    if (!bar) return;
    if (SceneObject* p = bar->Owner().Parent()) p->SetActive(true);
    bar->FillAmount = 1;
    // Saved on the first round only, because a lost round can leave the bar red and a retry must
    // not take that for the authored colour.
    if (!barColor_) barColor_ = bar->Tint;
    bar->Tint = *barColor_;
    Ref<WuShiZiSetOrder> self(this);
    Ref<Image> barRef(bar);
    dt_ = TweenFill(*bar, 0, leaveTime, Ease::Linear);
    // The last fifth of the time shows in the wrong colour.
    dt_.OnUpdate([barRef] {
        // With leaveTime at 30 the fill drops below 0.2 after 24 seconds. The bar's own alpha is
        // kept.
        if (Image* b = barRef.Get(); b && b->FillAmount < LOW_TIME) b->Tint = Color{232 / 255.0f, 72 / 255.0f, 85 / 255.0f, b->Tint.a};
    });
    dt_.OnComplete([self] {
        if (WuShiZiSetOrder* s = self.Get(); s && s->phase_ == Phase::Answering) s->Fail();
    });
}

void WuShiZiSetOrder::WuShi(int n) {
    if (phase_ != Phase::Answering || n < 0 || n >= POSE_COUNT) return;
    ShowOnly(HPOSList, n, HNormalPos);
    // currenNum_ stays inside the list, since the last right press returns below without raising
    // it.
    if (n != posCountList_[static_cast<size_t>(currenNum_)]) {
        Fail();
        return;
    }
    if (currenNum_ == static_cast<int>(posCountList_.size()) - 1) {
        phase_ = Phase::Won;
        if (dt_.IsValid()) dt_.Kill();  // the time bar stops: no time-up after a win
        SetShown(Buttons, false);
        Complete(WinNC);
        return;
    }
    Play(AudioTypeDefault::Audio_Bubble);
    // Every right press counts at once, however quick; the lion rests after the last one.
    ++currenNum_;
    // Each right press takes a new number, so an older rest wakes to find presses_ moved on and
    // leaves the newer pose alone. With presses at 0 and 0.5 seconds, the rest due at 0.7 does
    // nothing and the one at 1.2 puts the pose away.
    StartRoutine(*this, RestAfter(++presses_));
}

Routine WuShiZiSetOrder::RestAfter(int press) {
    co_await Wait(POSE_SECONDS);
    if (phase_ == Phase::Answering && press == presses_) ShowOnly(HPOSList, -1, HNormalPos);
}

// Reached by a wrong press or by time-up. After a wrong press that pose stays on show, as
// RestAfter acts only while answering; the next Demonstrate clears it.
void WuShiZiSetOrder::Fail() {
    phase_ = Phase::Failed;
    if (dt_.IsValid()) dt_.Kill();
    SetShown(Buttons, false);
    Complete(FailNC);
}

void WuShiZiSetOrder::Complete(const Ref<NodeController>& nc) {
    if (NodeController* n = nc.Get()) n->CheckCompletion();
}

// Routines stop with the component; a round cut off that way is over.
void WuShiZiSetOrder::OnDisable() {
    // A phase left at Demonstrating or Answering would refuse every new start. Won and Failed are
    // kept.
    if (phase_ == Phase::Demonstrating || phase_ == Phase::Answering) phase_ = Phase::Idle;
    if (dt_.IsValid()) dt_.Kill();
}

bool WuShiZiSetOrder::InvokeMethod(std::string_view method, const EventCall& call) {
    if (method == "RandomPOS") RandomPOS();
    else if (method == "WuShi") WuShi(call.Int);
    else return false;
    return true;
}

}  // namespace pelomir
