#pragma once
// Pair removal by flipping: tap a tile to select it, tap one with an equal value and both
// turn to their backs. The selection is shared by the board's tiles; it is forgotten
// when a board is created and when its tile goes, so a new play never points at a tile
// of the last one.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g100_LLKAction;

class g100_LianLianKan : public platform::Component {
public:
    static g100_LLKAction* NowSele();
    static void ClearSelection();
    // Decides what a tap on `tile` does, does it, and returns the seconds its action
    // waits before the board takes the next tap.
    static float onClick(g100_LLKAction& tile);

protected:
    void OnCreate() override { ClearSelection(); }

private:
    friend class g100_LLKAction;
    static platform::Ref<g100_LLKAction>& nowSele();
};

}  // namespace pelomir
