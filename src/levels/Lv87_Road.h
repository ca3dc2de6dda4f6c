#pragma once
// The old woman and her watermelon crossing the road: the melon can be left behind on
// the road, and the cars only hit things once the level turns their colliders on.
#include <vector>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {

class Lv87_Road : public platform::Component, public IEventReceiver {
public:
    platform::Ref<platform::SceneObject> transWatermelon;
    platform::Ref<platform::SceneObject> oldWoman;
    std::vector<platform::Ref<platform::SceneObject>> listCars;

    // The melon stays where it is on screen and stops walking with her.
    void UnlinkWatermelon();
    void EnableBoxColliders();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
};

}  // namespace pelomir
