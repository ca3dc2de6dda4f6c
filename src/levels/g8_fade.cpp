/*
 * Turns the number of active objects into the image's opacity and finishes at once.
 */
#include "levels/g8_fade.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

float g8_fade::ShownShare() const {
    if (trs.empty()) return 0;
    int shown = 0;
    // ActiveSelf reads the object's own flag, whatever its parents' state.
    for (const auto& t : trs)
        if (const SceneObject* o = t.Get(); o && o->ActiveSelf()) ++shown;
    return static_cast<float>(shown) / static_cast<float>(trs.size());
}

void g8_fade::OnComplete() {
    if (Image* i = img.Get()) i->Tint = Color{1, 1, 1, ShownShare()};
    FinishActing = true;
}

}  // namespace pelomir
