// Clips drive the drawing components' colour, alpha and sprite.
#include <gtest/gtest.h>

#include "platform/animation/AnimationClip.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

TEST(AnimatedDrawing, ColourAlphaAndSpriteReachImagesGroupsAndSprites) {
    TestWorld w;
    auto& root = w.Create("Root");
    auto& panel = w.Create("Panel", &root);
    auto& group = panel.AddComponent<CanvasGroup>();  // first: takes the alpha
    auto& image = panel.AddComponent<Image>();
    auto& lamp = w.Create("Lamp", &root);
    auto& sprite = lamp.AddComponent<SpriteRenderer>();
    AnimationClip clip;
    // Builds a linear key without a sprite. Each track below has a single key at time 0, so
    // applying at 0 lands exactly on it.
    auto key = [](float t, std::vector<float> v) { return AnimKey{t, std::move(v), {}, AnimEase::Linear}; };
    // Panel's colour carries an alpha of 1 while its alpha track says 0.25; the values differ so
    // the checks can tell which component took which.
    clip.tracks = {
        {"Panel", AnimProperty::Color, {key(0, {1, 0, 0, 1})}},
        {"Panel", AnimProperty::Alpha, {key(0, {0.25f})}},
        {"Panel", AnimProperty::Sprite, {AnimKey{0, {}, {"art/panel"}, AnimEase::Step}}},
        {"Lamp", AnimProperty::Color, {key(0, {0, 1, 0})}},
        {"Lamp", AnimProperty::Alpha, {key(0, {0.5f})}},
        {"Lamp", AnimProperty::Sprite, {AnimKey{0, {}, {"art/lamp_on"}, AnimEase::Step}}},
    };
    clip.Apply(root, 0);
    EXPECT_EQ(image.Tint, (Color{1, 0, 0, 1})) << "the group took the alpha";
    EXPECT_FLOAT_EQ(group.Alpha, 0.25f);
    EXPECT_EQ(image.Sprite, "art/panel");
    // Lamp has no group, so 0.5 from the alpha track lands in the sprite's own tint, next to the
    // 0, 1, 0 of its three-number colour.
    EXPECT_EQ(sprite.Tint, (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(sprite.Sprite, "art/lamp_on");
}
