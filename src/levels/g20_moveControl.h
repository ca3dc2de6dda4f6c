#pragma once
// The board of a route walk: the walker and, for every spot, its neighbours. The
// direction buttons (g20_moveCheck) move the walker along it.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pelomir {

class g20_moveControl : public platform::Component {
public:
    struct MoveRoute {
        platform::Ref<platform::SceneObject> Current;
        platform::Ref<platform::SceneObject> Left, Right, Up, Down;
    };
    platform::Ref<platform::SceneObject> Item;  // the walker; its parent is the spot it stands on
    std::vector<MoveRoute> moveRoute;           // entry 0 is the start

    // The walker is under way (a step or the way back); a press then moves nothing.
    bool Moving() const { return moving_; }
    // Puts the walker under `spot` and walks it to the spot's centre; with `sendBack`
    // it then walks back to the start.
    void Walk(platform::SceneObject& spot, bool sendBack);
    // No way on in `toward` (a unit step on screen): the walker nudges that way and back,
    // so the press is seen to be refused. It never locks the board.
    void Bump(platform::Vec2 toward);

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    bool moving_ = false;
    uint64_t leg_ = 0;  // the leg of the walk under way
};

}  // namespace pelomir
