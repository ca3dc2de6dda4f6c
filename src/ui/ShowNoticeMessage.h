#pragma once
// The notice every part of the game shows the player through the message broker: a
// short text and an optional action run after the player confirms. The notice panel
// receives it.
#include <functional>
#include <string>

namespace pelomir {

struct ShowNoticeMessage {
    std::string Message;
    std::function<void()> ComfirmAction;  // may be empty
};

}  // namespace pelomir
