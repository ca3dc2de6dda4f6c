#pragma once
// Pair removal by lifting: a tapped tile rises; a second tile with an equal value rises
// too and both vanish in smoke, one with a different value shows the wrong mark at both
// and both sink back. The selection is shared by the board's tiles; it is forgotten
// when a board is created and when its tile goes.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class g230_LLKAction;

class g230_LianLianKan : public platform::Component {
public:
    static constexpr float LIFT = 50;
    static constexpr float LIFT_SECONDS = 0.3f;
    static constexpr float SMOKE_SECONDS = 0.3f;
    static constexpr float MISMATCH_HOLD_SECONDS = 0.6f;  // both stay up this long

    static g230_LLKAction* NowSele();
    static void ClearSelection();
    // Does what a tap on `tile` does and returns the seconds its action waits.
    static float onClick(g230_LLKAction& tile);

protected:
    void OnCreate() override { ClearSelection(); }

private:
    static platform::Ref<g230_LLKAction>& nowSele();
};

}  // namespace pelomir
