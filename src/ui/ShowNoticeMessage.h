#pragma once
// A short notice for the player, published on the message broker and shown by the one
// notice panel (CommonMessagePanelScript). ComfirmAction, when set, runs after the
// player has confirmed that very notice.
#include <functional>
#include <string>

#include "platform/rx/MessageBroker.h"

namespace pelomir {

struct ShowNoticeMessage {
    std::string Message;
    std::function<void()> ComfirmAction;
};

inline void ShowNotice(std::string text, std::function<void()> confirm = {}) {
    platform::rx::MessageBroker::Current().Publish(ShowNoticeMessage{std::move(text), std::move(confirm)});
}

}  // namespace pelomir
