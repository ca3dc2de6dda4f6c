#pragma once
// Completion actions and a check over authored tween animations (TweenAnimation
// components on an object).
#include <cstdint>

#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"
#include "platform/rx/Disposable.h"

namespace pelomir::platform::tween {
class TweenAnimation;
}

namespace pelomir {

// Drives every authored tween animation on Go, then finishes after the longest one
// (delay + duration, real time, whole milliseconds). An object without any fails.
class PlayGlideAnimationAction : public NodeCompleteAction {
public:
    enum class Type : int32_t { Forward = 0, Backword = 1, Reset = 2, Restart = 3, Kill = 4 };
    platform::Ref<platform::SceneObject> Go;
    Type PlayType = Type::Forward;
    void OnComplete() override;

private:
    platform::rx::Disposable wait_;
};

// Pauses one authored tween; finishes at once.
class PauseGlideAction : public NodeCompleteAction {
public:
    platform::Ref<platform::tween::TweenAnimation> animation;
    void OnComplete() override;
};

// Complete while the authored tween is playing.
class GlideIsPlayingCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<platform::tween::TweenAnimation> glide;
    bool Check() override;
};

}  // namespace pelomir
