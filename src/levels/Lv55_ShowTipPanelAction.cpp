/*
 * Raises the hint button's own event and finishes in the same call, waiting for nothing.
 */
#include "levels/Lv55_ShowTipPanelAction.h"

#include "engine/InGameEventsHandler.h"

namespace pelomir {

void Lv55_ShowTipPanelAction::OnComplete() {
    InGameEventsHandler::OnTipButtonClick().OnNext(platform::rx::Unit{});
    FinishActing = true;
}

}  // namespace pelomir
