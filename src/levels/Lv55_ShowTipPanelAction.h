#pragma once
// Opens the hint panel from inside the level, as the bar's hint button does.
#include "engine/NodeCompleteAction.h"

namespace pelomir {

class Lv55_ShowTipPanelAction : public NodeCompleteAction {
public:
    void OnComplete() override;
};

}  // namespace pelomir
