#pragma once
// Completion actions that move, turn or fill through tweens, and that play authored
// animations. Tweened actions finish when the movement ends, so child nodes start
// after it.
#include <cstdint>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/rx/Disposable.h"
#include "engine/TweenGlue.h"

namespace pelomir::platform {
class ClipPlayer;
class Image;
}  // namespace pelomir::platform

namespace pelomir {

using ObjectRef = platform::Ref<platform::SceneObject>;

class DoLocalMoveAction : public NodeCompleteAction {
public:
    ObjectRef transTarget;
    float fDuration = 0;
    platform::Vec3 vecTo;
    Ease ease = Ease::Unset;
    bool isRelative = false;
    bool rebound = false;  // out and back; the node waits for both legs
    EditorEvent onComplted;
    void OnComplete() override;

private:
    platform::rx::Disposable wait_;
};

class localMoveXOrYAction : public NodeCompleteAction {
public:
    ObjectRef transTarget;
    bool moveY = false;
    float fDuration = 0;
    float moveTo = 0;
    Ease ease = Ease::Unset;
    bool isRelative = false;
    EditorEvent onComplted;
    void OnComplete() override;
};

class DoMoveToTargetAction : public NodeCompleteAction {
public:
    ObjectRef mover, target;
    float fDuration = 0;
    bool bLookAtTarget = false;
    Ease ease = Ease::Unset;
    EditorEvent OnCompleteEvent;
    void OnComplete() override;
};

class RotateAction : public NodeCompleteAction {
public:
    ObjectRef Tr;
    float angle = 0;  // degrees
    float Time = 0;   // seconds
    Ease ease = Ease::Unset;
    int32_t loops = 1;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    void OnComplete() override;
};

// Starts the fill tween and finishes at once.
class PlayImageFillAction : public NodeCompleteAction {
public:
    platform::Ref<platform::Image> img;
    float fEndFillAmount = 1;
    float fDuration = 0;
    Ease ease = Ease::OutQuad;
    void OnComplete() override;
};

// Gates and starts a relative move: complete only while no such move runs.
class RelativeMoveAniCheck : public platform::Component, public INodeCompletionCheck {
public:
    ObjectRef t;
    bool isUpDown = true;
    float moveDis = 0;
    float time_ = 0;
    static bool& isPlay();
    bool Check() override;
};

class RelativeMoveAniControl : public platform::Component, public IEventReceiver {
public:
    ObjectRef t;
    bool isUpDown = true;
    float moveDis = 0;
    float time_ = 0;
    static bool& isPlay();
    void DoAni();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
};

// Plays a clip player's default clip; with bPlayOnce the player is switched off after
// one length of the clip.
class PlayVelkAnimationAction : public NodeCompleteAction {
public:
    bool bPlayOnce = false;
    platform::Ref<platform::ClipPlayer> anim;
    void OnComplete() override;

private:
    platform::rx::Disposable timer_;
};

}  // namespace pelomir
