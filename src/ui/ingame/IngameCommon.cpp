/*
 * Helpers that accept unset references, so callers can pass optional widgets unchecked, and that
 * end a click handler with its component.
 */
#include "ui/ingame/IngameCommon.h"

#include <memory>

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

void OnClick(Button* button, Component& owner, std::function<void()> fn) {
    if (!button) return;
    Ref<Component> self(&owner);
    // The connection is shared so the destroy callback can cut it later; the self test covers a
    // click arriving once the owner is gone.
    auto connection = std::make_shared<Connection>(button->Clicked().Connect([self, fn = std::move(fn)] {
        if (self.Get()) fn();
    }));
    owner.OnDestroyed([connection] { connection->Disconnect(); });
}

bool ClickWindow::Take() {
    double now = Time::Current().UnscaledTime();
    // With a one-second window, clicks at 5.0, 5.6 and 6.0 give true, false, true: a refused click
    // does not restart the window.
    if (now - last_ < seconds_ - TIME_EPSILON) return false;
    last_ = now;
    return true;
}

void SetNativeSize(Image& image) {
    if (image.Sprite.empty()) return;
    // Point-anchored images: the size delta is the size.
    if (auto* rt = image.Owner().GetComponent<RectTransform>()) rt->SizeDelta = SpriteNativeSize(image.Sprite);
}

void ShowPicture(Image& image, const std::string& sprite) {
    image.Sprite = sprite;
    image.Owner().SetActive(!sprite.empty());
}

void SetActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* live = o.Get()) live->SetActive(active);
}

}  // namespace pelomir
