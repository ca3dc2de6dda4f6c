#pragma once
// The lion-dance pose memory game: the start button demonstrates a sequence of poses
// (0..4, pose 4 always among them); then the player repeats it on the input buttons
// against the time bar. A wrong pose or the end of the time fails; the last right pose
// wins. Once a round is decided no input counts, and a round under demonstration
// cannot be restarted.
#include <optional>
#include <vector>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform {
class Image;
}

namespace pelomir {
class NodeController;

class WuShiZiSetOrder : public platform::Component, public IEventReceiver {
public:
    static constexpr int POSE_COUNT = 5;
    static constexpr float POSE_SECONDS = 0.7f;
    static constexpr float LOW_TIME = 0.2f;  // share of the time bar from which it turns red

    enum class Phase { Idle, Demonstrating, Answering, Won, Failed };

    std::vector<platform::Ref<platform::SceneObject>> POSList;   // demonstration poses
    std::vector<platform::Ref<platform::SceneObject>> HPOSList;  // the player's poses
    int32_t POSCount = 7;
    platform::Ref<platform::SceneObject> NormalPos;
    platform::Ref<platform::SceneObject> HNormalPos;
    platform::Ref<platform::Image> JDT;  // the time bar; its parent is shown with it
    float leaveTime = 30;
    platform::Ref<platform::SceneObject> Buttons;  // holds the input buttons
    platform::Ref<platform::SceneObject> StartButton;
    platform::Ref<NodeController> FailNC;
    platform::Ref<NodeController> WinNC;

    // A sequence of poses must show pose 4: when it does not, its last entry becomes 4.
    static std::vector<int> WithPoseFour(std::vector<int> poses);

    void RandomPOS();
    // Starts a round with this sequence (RandomPOS draws one).
    void Demonstrate(std::vector<int> sequence);
    void WuShi(int n);

    Phase GetPhase() const { return phase_; }
    const std::vector<int>& PosCountList() const { return posCountList_; }
    int currentIndex() const { return currentIndex_; }
    int currenNum() const { return currenNum_; }
    bool TimeBarRunning() const { return dt_.IsValid() && dt_.IsActive(); }

    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnDisable() override;

private:
    platform::Routine Show();
    platform::Routine RestAfter(int press);
    void StartAnswering();
    void Fail();
    void Complete(const platform::Ref<NodeController>& nc);
    void ShowOnly(const std::vector<platform::Ref<platform::SceneObject>>& poses, int shown,
                  const platform::Ref<platform::SceneObject>& idle);

    Phase phase_ = Phase::Idle;
    std::vector<int> posCountList_;
    int currentIndex_ = 0;
    int currenNum_ = 0;
    int presses_ = 0;  // right presses so far; only the latest one's rest puts the pose away
    platform::tween::Tween dt_;
    std::optional<platform::Color> barColor_;  // the bar's authored colour, for a retry
};

}  // namespace pelomir
