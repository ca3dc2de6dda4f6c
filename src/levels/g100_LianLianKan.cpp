/*
 * Holds the one selected tile in a static shared by all boards and decides each tap against it:
 * select, deselect, turn a pair or report a mismatch. Only a pair returns a wait, as only then
 * does something have to play out.
 */
#include "levels/g100_LianLianKan.h"

#include "engine/InGameEventsHandler.h"
#include "levels/g100_LLKAction.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

Ref<g100_LLKAction>& g100_LianLianKan::nowSele() {
    static Ref<g100_LLKAction> sele;
    return sele;
}

g100_LLKAction* g100_LianLianKan::NowSele() { return nowSele().Get(); }
void g100_LianLianKan::ClearSelection() { nowSele() = nullptr; }

float g100_LianLianKan::onClick(g100_LLKAction& tile) {
    if (tile.TurnedToBack()) return 0;
    g100_LLKAction* sele = NowSele();
    if (!sele) {
        tile.ShowSelect(true);
        nowSele() = &tile;
        return 0;
    }
    if (sele == &tile) {
        tile.ShowSelect(false);
        ClearSelection();
        return 0;
    }
    if (sele->SameValue(tile)) {
        sele->Turn(true);
        tile.Turn(true);
        ClearSelection();
        return 2 * g100_LLKAction::HALF_TURN_SECONDS;
    }
    // The earlier selection is kept, so the next tap is compared with the same tile.
    InGameEventsHandler::OnShowLevelResult().OnNext({tile.GetTransform().Position(), false});
    return 0;
}

}  // namespace pelomir
