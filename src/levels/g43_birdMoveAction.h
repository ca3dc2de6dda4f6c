#pragma once
// One jump of the climbing bird toward `Lr`: it rises 160 and lands on the left
// (-98.5) or right (101.5) side. When the next branch of `Branch` is on that side the
// tree scrolls down so the bird stays in view; otherwise the bird misses and `FallNC`
// runs the fall.
#include <cstdint>

#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {
class NodeController;

class g43_birdMoveAction : public NodeCompleteAction {
public:
    enum class Side : int32_t { left = 0, right = 1 };
    static constexpr float JUMP_HEIGHT = 160;
    static constexpr float GROUND_Y = -282;  // the tree's and the bird's rest line
    static constexpr float LEFT_X = -98.5f, RIGHT_X = 101.5f;

    platform::Ref<platform::SceneObject> treeHeight;  // the tree that scrolls
    platform::Ref<platform::SceneObject> Branch;      // its branches, bottom up, named "L" or "R"
    platform::Ref<platform::SceneObject> birdHeight;  // the bird
    Side Lr = Side::left;
    platform::Ref<NodeController> FallNC;
    float moveY = 0;  // the bird's height after the last jump

    // Shared by every jump and fall of the level: the branch the bird stands on
    // (0 = the ground) and whether a jump or fall is under way.
    static int32_t& jumpCount();
    static bool& isJumping();

    void OnComplete() override;

protected:
    void OnCreate() override;
};

}  // namespace pelomir
