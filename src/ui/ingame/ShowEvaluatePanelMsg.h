#pragma once
// Opens the rating panel; OnClose runs when the player closes it.
#include <functional>

namespace pelomir {

class ShowEvaluatePanelMsg {
public:
    std::function<void()> OnClose;  // may be empty
};

}  // namespace pelomir
