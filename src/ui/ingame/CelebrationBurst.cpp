/*
 * Records the children's authored places once, at creation, and replays the flight from the centre
 * on each enable. Places and children are matched by index, so the order of the children must not
 * change in between.
 */
#include "ui/ingame/CelebrationBurst.h"

#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

void CelebrationBurst::OnCreate() {
    for (SceneObject* c : Owner().Children()) {
        auto* rt = c->GetComponent<RectTransform>();
        // A child without a RectTransform still takes a slot, which keeps the later indexes in
        // step.
        homes_.push_back(rt ? rt->AnchoredPosition : Vec2{});
    }
}

void CelebrationBurst::OnEnable() {
    auto children = Owner().Children();
    for (size_t i = 0; i < children.size() && i < homes_.size(); ++i) {
        SceneObject& c = *children[i];
        // A burst restarted halfway would otherwise have old and new tweens pulling at the same
        // child.
        KillTweensOf(c);
        auto* rt = c.GetComponent<RectTransform>();
        if (!rt) continue;
        rt->AnchoredPosition = {0, 0};
        c.GetTransform().SetLocalScale({0.2f, 0.2f, 1});
        // Staggered a little so the pieces do not move as one.
        float delay = 0.03f * static_cast<float>(i % 5);
        Ref<RectTransform> r(rt);
        tween::To(&c, [r] { return r.Get() ? r.Get()->AnchoredPosition : Vec2{}; },
                  [r](Vec2 v) {
                      if (RectTransform* live = r.Get()) live->AnchoredPosition = v;
                  },
                  homes_[i], Seconds)
            .SetEase(Ease::OutCubic)
            .SetDelay(delay);
        TweenLocalScale(c, {1, 1, 1}, Seconds, Ease::OutBack).SetDelay(delay);
        if (auto* img = c.GetComponent<Image>()) {
            // The previous run ended at alpha 0. Child 7 has a delay of 2 * 0.03 = 0.06 s, so by
            // default it starts to fade at 1.36 s.
            img->Tint.a = 1;
            TweenAlphaTo(AlphaChannel::Of(*img), 0, FadeSeconds, Ease::InQuad).SetDelay(delay + Seconds + FadeDelay);
        }
    }
}

}  // namespace pelomir
