#pragma once
// The notice every part of the game shows the player through the message broker: a
// short text and an optional action run after the player confirms. Any floor may
// publish it; the notice panel (gameui's CommonMessagePanelScript) receives it.
#include <functional>
#include <string>

#include "platform/rx/MessageBroker.h"

namespace pelomir {

struct ShowNoticeMessage {
    std::string Message;
    std::function<void()> ComfirmAction;  // may be empty
};

inline void ShowNotice(std::string text, std::function<void()> confirm = {}) {
    platform::rx::MessageBroker::Current().Publish(ShowNoticeMessage{std::move(text), std::move(confirm)});
}

}  // namespace pelomir
