#pragma once
// A headless UI world: software renderer, a 720x1280 canvas, the event system, the
// registered types, and helpers to press and drag with a finger.
#include <gtest/gtest.h>

#include "../render/RenderFixture.h"
#include "platform/core/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"

namespace pelomir::testing {

class UiFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        platform::RegisterUiTypes(platform::TypeRegistry::Global());
        platform::EventSystem::Current();
        canvas = &world.Create("Canvas");
        canvas->AddComponent<platform::RectTransform>();
        canvas->AddComponent<platform::Canvas>();
    }
    // A rectangle child with an image; position is the centre in canvas pixels from the
    // canvas centre (y up), like a template's "rect".
    platform::SceneObject& Box(const char* name, platform::Vec2 pos, platform::Vec2 size,
                               platform::SceneObject* parent = nullptr) {
        auto& o = world.Create(name, parent ? parent : canvas);
        o.AddComponent<platform::RectTransform>().SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        o.AddComponent<platform::Image>();
        return o;
    }
    // Canvas centre-relative (y up) -> screen (y down).
    static platform::Vec2 Screen(platform::Vec2 canvasPos) { return {360 + canvasPos.x, 640 - canvasPos.y}; }

    platform::Input& In() { return platform::Input::Current(); }
    void Tap(platform::Vec2 screen, int finger = 0) {
        In().BeginTouch(finger, screen);
        world.Step();
        In().EndTouch(finger, screen);
        world.Step();
    }
    void DragPath(platform::Vec2 from, platform::Vec2 to, int steps, int finger = 0) {
        In().BeginTouch(finger, from);
        world.Step();
        for (int i = 1; i <= steps; ++i) {
            In().MoveTouch(finger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            world.Step();
        }
        In().EndTouch(finger, to);
        world.Step();
    }

    platform::SceneObject* canvas = nullptr;
};

}  // namespace pelomir::testing
