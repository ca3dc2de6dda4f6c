#pragma once
// A grid of cells, 8 to a row: a dropped piece snaps onto the nearest cell when it is
// close enough and all its cells are free and inside the grid; the check passes when
// every cell is taken.
#include <string>
#include <vector>

#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g90_Item;

class g90_grid : public platform::Component, public INodeCompletionCheck {
public:
    static constexpr int COLUMNS = 8;

    std::vector<platform::Ref<platform::SceneObject>> Pos;  // the cells, row by row
    std::vector<std::string> posItem;                       // the piece on each cell, "" when free
    float distance = 30;  // snap radius in canvas pixels (0.3 units of 100 px)

    // Places `piece` or leaves it where it was dropped; true when placed.
    bool Adsorbent(g90_Item& piece);
    bool Check() override;

protected:
    void OnCreate() override;
};

}  // namespace pelomir
