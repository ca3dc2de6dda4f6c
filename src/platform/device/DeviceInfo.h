#pragma once
// Facts about the device. The unique id and model are made once and persisted in the
// data folder, so values keyed to them stay readable across runs. Tests set them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Result.h"

namespace pelomir::platform {

struct DeviceFacts {
    std::string uniqueId = "desktop-0000000000000000";
    std::string model = "Desktop";
    std::string productName = "pelomir";
    std::string systemLanguage = "ChineseSimplified";
};

class DeviceInfo {
public:
    static DeviceInfo& Current();

    const std::string& UniqueId() const { return facts_.uniqueId; }
    const std::string& Model() const { return facts_.model; }
    const std::string& ProductName() const { return facts_.productName; }
    const std::string& SystemLanguage() const { return facts_.systemLanguage; }
    // Milliseconds since the Unix epoch, UTC.
    int64_t UtcNowMs() const;

    void Set(DeviceFacts facts) { facts_ = std::move(facts); }
    const DeviceFacts& Facts() const { return facts_; }
    // A fixed UTC time for tests and replays; nullopt returns to the system clock.
    void SetUtcNowMs(std::optional<int64_t> ms) { fixedNow_ = ms; }
    void AdvanceUtcMs(int64_t ms) { fixedNow_ = UtcNowMs() + ms; }

    // Reads device.json in `dataDir`, or makes a fresh id and writes it atomically.
    Result<void> LoadOrCreate(const std::filesystem::path& dataDir);

private:
    DeviceFacts facts_;
    std::optional<int64_t> fixedNow_;
};

// The folder for the player's data: $XDG_DATA_HOME/pelomir, else ~/.local/share/pelomir.
std::filesystem::path DefaultDataDir();
// Writes a file atomically: temp file, fsync, rename, fsync of the folder.
Result<void> WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);

// After a committed write: in the browser, copies the data folder to the page's
// persistent storage (in the background, whole or not at all); on a disk, nothing is left
// to do.
void SyncBrowserStorage();
// A whole regular file of at most MAX_READ_FILE_BYTES; anything else (a FIFO, a folder,
// a device, a huge file) is refused without blocking or reading it.
inline constexpr uint64_t MAX_READ_FILE_BYTES = 256ull << 20;
Result<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace pelomir::platform
