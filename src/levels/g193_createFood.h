#pragma once
// Burger building: a model burger of 3 to 5 random layers under a top bun; ingredients
// fall from above and the catcher (the object this sits on, with its trigger) stacks what
// it touches. Catching the top bun ends the round: the stack and the model slide side
// by side and `win` or `fail` runs.
#include <cstdint>
#include <vector>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/time/Routine.h"

namespace pelomir {
class NodeController;

class g193_createFood : public platform::Component, public platform::ContactListener2D, public IEventReceiver {
public:
    static constexpr const char* TOP_BUN = "汉堡上";

    float time = 1.2f;  // seconds between two ingredients, and before the final comparison
    // Prototypes (kept hidden in the level): falling ingredients and their stacked look,
    // entry by entry; the last entry of each is the top bun.
    std::vector<platform::Ref<platform::SceneObject>> fallFoods, getFoods;
    platform::Ref<platform::SceneObject> fallParent;      // where ingredients fall
    platform::Ref<platform::SceneObject> getParent;       // the catcher's stack: a base, a top marker
    platform::Ref<platform::SceneObject> startHamburger;  // the model
    platform::Ref<NodeController> win, fail;
    platform::Vec2 layerMinMax{3, 6};  // layers of the model: x up to (not including) y
    float layerHeight = 34;            // canvas pixels between two stacked layers
    float dropOutY = -1500;            // an ingredient below this (local to fallParent) is gone

    std::vector<int32_t> answer;  // fallFoods indexes of the model's layers, bottom up

    void create();
    void stopCreate();
    void getFood(platform::SceneObject& tr);
    bool Creating() const { return creating_ != 0; }

    void OnTriggerEnter2D(platform::Collider2D& other) override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
    // The model's layer names against the stack's, bottom up: the round's verdict.
    bool StackMatches() const;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void Update() override;

private:
    void DropOne();
    void FinalCheck();
    platform::Routine Repeat();
    platform::Routine Compare();
    platform::RoutineId creating_ = 0;
    bool finished_ = false;
};

}  // namespace pelomir
