#include "blocks/touch/TouchFeedback.h"

#include "audio/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

namespace pelomir {
using namespace platform;

void TouchFeedback::PointerDown(PointerEvent&) {
    if (Sound)
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonSound();
    if (Squeeze <= 0 || GetComponent<Button>()) return;
    // A punch returns to where it started: finish the last one first so quick taps
    // never leave the object smaller.
    if (punch_.IsActive()) punch_.Kill(true);
    punch_ = tween::PunchScale(GetTransform(), {-Squeeze, -Squeeze, 0}, Seconds, 4, 0.5f);
}

void TouchFeedback::OnDestroy() {
    if (punch_.IsActive()) punch_.Kill();
}

}  // namespace pelomir
