#pragma once
// A file written in whole generations that a crash can never leave half-written.
// A write goes to `<name>.tmp`, is fsynced, the current file becomes `<name>.bak`, the
// temp file takes its name, and the folder is fsynced: at every instant one complete
// generation (the new or the previous) is on disk under the name or as `.bak`.
// A file that fails to read or verify is moved aside as `<name>.damaged-<UTC time>` and
// kept; nothing here deletes a generation except DeleteAll().
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace pelomir::platform::storage {

// fsync calls made by generation writes, process-wide (benchmarks and tests count them).
struct SyncCounters {
    static uint64_t FileSyncs();
    static uint64_t FolderSyncs();
};

enum class Generation { None, Current, Backup };

// No generation is larger (a profile is kilobytes): a bigger file, or anything that is
// not a regular file, is refused unread and moved aside like a damaged one.
inline constexpr uint64_t MAX_GENERATION_BYTES = 64ull << 20;

struct ReadOutcome {
    Generation used = Generation::None;
    // Files moved aside because they could not be read; the caller logs or shows them.
    std::vector<std::filesystem::path> keptAside;
    // One line per generation that failed, naming the file and the reason.
    std::vector<std::string> problems;
};

class GenerationFile {
public:
    explicit GenerationFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path BackupPath() const;
    std::filesystem::path TempPath() const;

    // Offers the current file, then the backup, to `accept` until one is accepted.
    // A present file that fails (I/O error or refused by `accept`) is moved aside.
    // A missing file is not a problem: a crash between the two renames of a write leaves
    // only the backup, and a first start has neither.
    ReadOutcome Read(const std::function<Result<void>(std::string_view bytes)>& accept);

    // Writes one new generation. The current file becomes the backup only when it is a
    // generation known to be sound (read or written by us), so a damaged file that could
    // not be moved aside never pushes a good backup out.
    Result<void> Write(std::string_view bytes);

    // Removes the current file, the backup and a stale temp file (never damaged copies).
    Result<void> DeleteAll();

private:
    std::filesystem::path MoveAside(const std::filesystem::path& file, std::vector<std::string>& problems);

    std::filesystem::path path_;
    bool currentIsSound_ = false;
};

}  // namespace pelomir::platform::storage
