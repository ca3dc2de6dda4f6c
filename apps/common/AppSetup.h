#pragma once
// Start-up shared by the game, content-check and tests that load real content.
#include <filesystem>

namespace pelomir::platform {
class TypeRegistry;
}

namespace pelomir::app {

// Registers every module's component, asset, record and enum types (idempotent).
void RegisterAllTypes(platform::TypeRegistry& registry);

// The game's side of the phone on the desktop, on the main thread before the first
// frame: the data folder, the analytics service (analytics.jsonl in `dataDir`), the
// main-loop dispatcher, the simulated Java SDK (settings from content, user
// overrides and the analytics agent's lines in `dataDir`), and sound (silent when
// headless or when no device opens).
void StartDesktopPlatform(const std::filesystem::path& dataDir, bool headless);

}  // namespace pelomir::app
