#pragma once
// A tween authored in a template: a component that animates its own object's
// transform. Levels drive it (play forward or backwards, rewind, restart, kill, pause)
// and read its delay and duration to know how long it runs.
#include <string>

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir::platform::tween {

class TweenAnimation : public Component {
public:
    enum class Type : int {
        Move = 0,
        LocalMove = 1,
        Rotate = 2,
        LocalRotate = 3,
        Scale = 4,
        PunchPosition = 5,
        PunchScale = 6,
        PunchRotation = 7,
        ShakePosition = 8,
        ShakeScale = 9,
        ShakeRotation = 10,
    };

    // ---- editor fields ----
    Type animationType = Type::LocalMove;
    Vec3 endValue{};  // target position/angles/scale, or punch/shake strength
    float duration = 1;
    float delay = 0;
    Ease ease = DEFAULT_EASE;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    bool isRelative = false;
    bool isFrom = false;
    bool autoPlay = true;
    bool autoKill = false;  // kept after completion so it can play again
    bool ignoreTimeScale = false;
    int vibrato = 10;
    float elasticity = 1;
    std::string id;

    // ---- control (the tween is made on first use or on the first frame) ----
    void PlayForward();
    void PlayBackwards();
    void Play();
    void Pause();
    void Rewind();
    void Restart();
    void Kill(bool complete = false);
    bool IsPlaying() const { return tween_.IsPlaying(); }
    // Delay plus every loop (infinite loops: the duration of one).
    float TotalTime() const;
    Tween& GetTween();

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Make(bool play);
    Tween tween_;
    bool made_ = false;
};

void RegisterTweenTypes(TypeRegistry& registry);

}  // namespace pelomir::platform::tween
