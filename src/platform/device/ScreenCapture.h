#pragma once
// Screen capture to a PNG file. The renderer installs the provider when it starts;
// without one (no renderer) a capture fails with an error, never silently.
#include <filesystem>
#include <functional>

#include "platform/core/Result.h"

namespace pelomir::platform {

class ScreenCapture {
public:
    using Provider = std::function<Result<void>(const std::filesystem::path&)>;
    static void SetProvider(Provider provider);
    // Writes the last drawn frame.
    static Result<void> CaptureToFile(const std::filesystem::path& path);
};

}  // namespace pelomir::platform
