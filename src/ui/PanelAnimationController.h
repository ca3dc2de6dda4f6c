#pragma once
// The open and close motion of a pop-up panel and its one closing protocol: whoever
// wants the panel closed sends an action on OnClose; every closing motion plays and
// the action runs when the longest has ended (T seconds after it was sent). Opening
// is switching the panel on; fades and slides replay from their start values.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/rx/Subjects.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform {
class Button;
class CanvasGroup;
class SceneObject;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

// Every button gets the same press motion whatever the value.
enum class AnimationType : int32_t { Shake = 0 };

struct ButtonAnimationSetting {
    platform::Ref<platform::Button> button;
    AnimationType animationType = AnimationType::Shake;
    platform::Vec3 OriginScale{1, 1, 1};  // recorded when the panel is created
    platform::tween::Tween Tweener;
};

struct CanvasGroupAnimationSetting {
    platform::Ref<platform::CanvasGroup> canvasGroup;
    float startDuration = 0.4f;
    float startDelay = 0;
    float endDuration = 0.25f;
    float endDelay = 0;
    platform::tween::Ease startEase = platform::tween::Ease::Linear;
    platform::tween::Ease endEase = platform::tween::Ease::Linear;
    platform::tween::Tween Tweener;
};

struct TransformMovementAnimationSetting {
    platform::Ref<platform::SceneObject> transform;  // the part that moves (local position)
    platform::Vec3 startLocalPos{};
    platform::Vec3 endLocalPos{};
    float startDuration = 0.4f;
    float startDelay = 0;
    float endDuration = 0.25f;
    float endDelay = 0;
    platform::tween::Ease startEase = platform::tween::Ease::Linear;
    platform::tween::Ease endEase = platform::tween::Ease::Linear;
    platform::Vec3 OriginPos{};  // where it rests while the panel is open
    platform::tween::Tween Tweener;
};

// A part that grows in when the panel opens and shrinks away when it closes (the
// house look: 0.8 -> 1 with out-back). Its scale rests at OriginScale while open.
struct TransformScaleAnimationSetting {
    platform::Ref<platform::SceneObject> transform;
    float startScale = 0.8f;  // times OriginScale
    float endScale = 0.8f;
    float startDuration = 0.25f;
    float startDelay = 0;
    float endDuration = 0.2f;
    float endDelay = 0;
    platform::tween::Ease startEase = platform::tween::Ease::OutBack;
    platform::tween::Ease endEase = platform::tween::Ease::InQuad;
    platform::Vec3 OriginScale{1, 1, 1};
    platform::tween::Tween Tweener;
};

class PanelAnimationController : public platform::Component {
public:
    using CloseAction = std::function<void()>;

    platform::Ref<platform::Button> CloseButton;  // optional
    std::vector<ButtonAnimationSetting> buttonAnimations;
    std::vector<CanvasGroupAnimationSetting> canvasGroupAnimations;
    std::vector<TransformMovementAnimationSetting> transformMovementAnimation;
    std::vector<TransformScaleAnimationSetting> transformScaleAnimation;

    // Send an action (or an empty one) to close the panel.
    platform::rx::Subject<CloseAction>& OnClose() { return onClose_; }
    void Close(CloseAction action = {}) { onClose_.OnNext(std::move(action)); }

    // The largest endDelay + endDuration over the fades, slides and scales (0 without any).
    float ClosingTime() const { return closingTime_; }
    // The largest startDelay + startDuration: how long the panel takes to open.
    float OpeningTime() const { return openingTime_; }
    // From the first close sent until the panel is switched on again.
    bool IsClosing() const { return closing_; }
    // Switched on, not closing, and its opening motions have had their time. Clicks
    // that act on what the panel shows are taken only then.
    bool IsSettled() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OpenFade(CanvasGroupAnimationSetting& s);
    void OpenSlide(TransformMovementAnimationSetting& s);
    void OpenScale(TransformScaleAnimationSetting& s);
    void PlayClosing();
    void Pressed(ButtonAnimationSetting& s, bool down);

    platform::rx::Subject<CloseAction> onClose_;
    float closingTime_ = 0;
    float openingTime_ = 0;
    bool closing_ = false;
    double openedAt_ = -1e9;  // unscaled seconds
};

// Added at run time to the objects a panel animates: tells the panel when they are
// switched on and when a button is pressed or released.
class PanelPartWatcher;

void RegisterPanelAnimationTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
