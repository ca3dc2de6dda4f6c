/*
 * Gets the broker from the current Context and hands out slot indexes for message types.
 */
#include "platform/rx/MessageBroker.h"

#include "platform/core/Context.h"

namespace pelomir::platform::rx {

MessageBroker& MessageBroker::Current() { return Context::Current().Service<MessageBroker>(); }

size_t MessageBroker::NextTypeId() {
    static size_t next = 0;
    return next++;
}

}  // namespace pelomir::platform::rx
