#pragma once
// Rubbing: strokes of the finger across the object, in one direction, each one entering
// and leaving it. `countTarget` strokes without lifting the finger complete `nc`;
// lifting it starts the count again. `progress` shows one object per stroke counted (the
// smoke thickening), all hidden again when the count starts over.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir {
class NodeController;

class GouHuoLevelRemake : public platform::Component, public platform::PointerEnterHandler, public platform::PointerExitHandler {
public:
    enum class SlideDir : int32_t { X = 0, Y = 1 };
    SlideDir dir = SlideDir::X;
    float minDistance = 100;  // screen pixels from entry to exit
    float Xlimit = 60;        // for Y strokes: how far the finger may drift sideways
    float Ylimit = 60;        // for X strokes: how far it may drift up or down
    platform::Ref<NodeController> nc;
    int32_t countTarget = 5;
    bool isDebug = false;
    std::vector<platform::Ref<platform::SceneObject>> progress;

    platform::Vec2 enterPos, exitPos;  // screen positions of the stroke
    bool isFirst = true;
    int32_t count = 0;
    bool isCheck = true;

    void PointerEnter(platform::PointerEvent& e) override;
    void PointerExit(platform::PointerEvent& e) override;
    // The strokes so far start again (the finger was lifted).
    void Release();

protected:
    void OnCreate() override;
    void Update() override;
};

}  // namespace pelomir
