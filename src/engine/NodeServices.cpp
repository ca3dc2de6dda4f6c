/*
 * Holds one replaceable callback in a Context service; the setter overwrites the previous
 * function, and an empty one is tested for before the call.
 */
#include "engine/NodeServices.h"

#include "platform/core/Context.h"

namespace pelomir {

namespace {
struct Services {
    std::function<void()> playClick;
};
Services& Get() { return platform::Context::Current().Service<Services>(); }
}  // namespace

void NodeServices::PlayClickSound() {
    if (auto& f = Get().playClick) f();
}
void NodeServices::SetPlayClickSound(std::function<void()> fn) { Get().playClick = std::move(fn); }

}  // namespace pelomir
