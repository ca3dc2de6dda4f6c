/*
 * Supplies the device's identity and clock, picks the player's data folder, and reads and writes
 * whole files there. LoadOrCreate ties these together: it takes device.json through ReadFile and,
 * when that yields no usable id, makes one and stores it through WriteFileAtomic. A successful
 * write ends in SyncBrowserStorage, which does nothing outside an Emscripten build. Failed reads
 * and writes come back as a Result whose text names the path.
 */
#include "platform/device/DeviceInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/log/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pelomir::platform {

// IndexedDB commits the copy in one transaction, so the stored generation stays whole
// until the new one is in; one copy runs at a time and a write during it asks for one more.
void SyncBrowserStorage() {
#ifdef __EMSCRIPTEN__
    // The flags sit on Module because the script's own variables are gone after each call. Three
    // writes during one copy set `again` three times but cause a single further copy, which picks
    // up all of them.
    EM_ASM({
        var s = Module.saveSync || (Module.saveSync = {busy : false, again : false});
        function run() {
            s.busy = true;
            FS.syncfs(false, function(err) {
                s.busy = false;
                if (err) console.error('pelomir: the save could not be stored in the browser', err);
                if (s.again) {
                    s.again = false;
                    run();
                }
            });
        }
        if (s.busy) s.again = true;
        else run();
    });
#endif
}

DeviceInfo& DeviceInfo::Current() { return Context::Current().Service<DeviceInfo>(); }

// A fixed time wins over the system clock. AdvanceUtcMs also sets it, so after an advance the
// clock stands still until SetUtcNowMs(nullopt).
int64_t DeviceInfo::UtcNowMs() const {
    if (fixedNow_) return *fixedNow_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the result is
// /data/pelomir.
std::filesystem::path DefaultDataDir() {
#ifdef __EMSCRIPTEN__
    return "/save";  // the page's shell mounts the browser's storage here
#else
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "pelomir";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/pelomir";
    return std::filesystem::current_path() / "pelomir-data";
#endif
}

Result<std::string> ReadFile(const std::filesystem::path& path) {
    // Non-blocking: a FIFO in the player's folder must not hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Fail(path.string() + ": cannot open for reading: " + std::strerror(errno));
    struct stat st{};
    std::string problem;
    // The checks use the open descriptor, not the path, so the file checked is the one read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) problem = std::string("stat: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) problem = "not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > MAX_READ_FILE_BYTES)
        problem = std::to_string(st.st_size) + " bytes, more than " + std::to_string(MAX_READ_FILE_BYTES >> 20) + " MiB";
    std::string out;
    if (problem.empty()) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // Reads to end of file rather than trusting st_size, which only sizes the reservation. The
    // limit is tested again after each chunk because the file may grow, so `out` passes it by at
    // most one buffer.
    while (problem.empty()) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = std::string("read: ") + std::strerror(errno);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > MAX_READ_FILE_BYTES) problem = "grew past the limit while read";
    }
    ::close(fd);
    if (!problem.empty()) return Fail(path.string() + ": " + problem);
    return out;
}

Result<void> WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    // A bare file name has an empty parent; "." gives the folder sync below something to open.
    std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    // An error here is not reported on its own: if the folder is missing, opening the temp file
    // fails and returns the reason.
    std::filesystem::create_directories(dir, ec);
    // The temp file sits beside the target because rename replaces a file in one step only within
    // one file system.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(tmp.string() + ": " + std::strerror(errno));
    // A failed write leaves no temp file behind.
    auto abandon = [&](const std::string& what) {
        // Takes errno before close and unlink can overwrite it.
        std::string err = what + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(err);
    };
    size_t off = 0;
    while (off < bytes.size()) {
        // write may accept only part of the data, so `off` moves by what was taken and the loop
        // sends the rest.
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(tmp.string());
        }
        off += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content.
    if (::fsync(fd) != 0) return abandon(tmp.string());
    int closed = ::close(fd);
    // Marks the descriptor as gone, so that abandon does not close it a second time.
    fd = -1;
    if (closed != 0) return abandon(tmp.string());
    if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(path.string() + ": rename");
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a folder that cannot be opened does not fail the write.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    SyncBrowserStorage();
    return {};
}

Result<void> DeviceInfo::LoadOrCreate(const std::filesystem::path& dataDir) {
    auto path = dataDir / "device.json";
    if (std::filesystem::exists(path)) {
        auto text = ReadFile(path);
        // A failed read gives a null value, which is not an object, so it takes the same path as a
        // damaged file.
        auto j = text ? ParseJsonOrDiscarded(*text) : nlohmann::json();
        if (!text) LogError("device", "{}", text.error());
        if (!j.is_discarded() && j.is_object() && j.value("uniqueId", "").size() > 0) {
            facts_.uniqueId = j.value("uniqueId", facts_.uniqueId);
            facts_.model = j.value("model", facts_.model);
            return {};
        }
        // Keep the damaged file for a look; a new id is made below.
        auto aside = path;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        LogError("device", "{} was damaged; kept as {}", path.string(), aside.string());
    }
    std::random_device rd;
    std::ostringstream id;
    for (int i = 0; i < 4; ++i) id << std::hex << rd();
    // The id is in memory before the write, so if storing it fails the caller gets the error but
    // this run still has an id.
    facts_.uniqueId = id.str();
    nlohmann::json j = {{"uniqueId", facts_.uniqueId}, {"model", facts_.model}};
    return WriteFileAtomic(path, DumpJson(j, 2));
}

}  // namespace pelomir::platform
