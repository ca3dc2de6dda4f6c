/*
 * Keeps the renderer's capture callback as state of the current Context and forwards capture
 * requests to it, turning a missing context, state or callback into an error.
 */
#include "platform/device/ScreenCapture.h"

#include "platform/core/Context.h"

namespace pelomir::platform {

namespace {
struct CaptureState {
    ScreenCapture::Provider provider;
};
}  // namespace

void ScreenCapture::SetProvider(Provider provider) {
    Context* c = Context::CurrentOrNull();
    if (!c) return;
    // Clearing must not create the state: it runs while services are torn down.
    if (!provider) {
        if (auto* s = c->Find<CaptureState>()) s->provider = nullptr;
        return;
    }
    c->Service<CaptureState>().provider = std::move(provider);
}

Result<void> ScreenCapture::CaptureToFile(const std::filesystem::path& path) {
    Context* c = Context::CurrentOrNull();
    // Looks the state up without creating it, so a request made before a provider is installed
    // leaves nothing behind.
    CaptureState* s = c ? c->Find<CaptureState>() : nullptr;
    if (!s || !s->provider) return Fail("screen capture " + path.string() + ": nothing is being drawn");
    return s->provider(path);
}

}  // namespace pelomir::platform
