#pragma once
// The climbing bird itself: after each jump it snaps onto a branch it reached, or,
// when it stands on nothing and is not at the nest, falls (`ncFall`).
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class NodeController;

class g43_bird : public platform::Component, public IEventReceiver {
public:
    // Reach of a branch and of the nest: 0.9 and 0.8 units of 100 canvas pixels.
    static constexpr float BRANCH_REACH = 90, FINISH_REACH = 80;

    platform::Ref<platform::SceneObject> bird;
    platform::Ref<platform::SceneObject> branch;  // parent of the branches
    platform::Ref<platform::SceneObject> tree;
    platform::Ref<platform::SceneObject> finishPoint;
    platform::Ref<NodeController> ncFall;
    float startX = 0, startY = 0;  // the bird's local place on the ground

    void FallOrAdsorb();
    void Adsorb(platform::SceneObject& onBranch);
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace pelomir
