#include "platform/device/DeviceInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/core/Context.h"
#include "platform/log/Log.h"

namespace pelomir::platform {

DeviceInfo& DeviceInfo::Current() { return Context::Current().Service<DeviceInfo>(); }

int64_t DeviceInfo::UtcNowMs() const {
    if (fixedNow_) return *fixedNow_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::filesystem::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "pelomir";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/pelomir";
    return std::filesystem::current_path() / "pelomir-data";
}

Result<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path.string() + ": cannot open for reading");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Fail(path.string() + ": read error");
    return ss.str();
}

Result<void> WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path dir = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(tmp.string() + ": " + std::strerror(errno));
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string err = std::strerror(errno);
            ::close(fd);
            return Fail(tmp.string() + ": " + err);
        }
        off += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return Fail(tmp.string() + ": " + std::strerror(errno));
    if (::rename(tmp.c_str(), path.c_str()) != 0) return Fail(path.string() + ": rename: " + std::strerror(errno));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

Result<void> DeviceInfo::LoadOrCreate(const std::filesystem::path& dataDir) {
    auto path = dataDir / "device.json";
    if (std::filesystem::exists(path)) {
        auto text = ReadFile(path);
        if (!text) return text.failure();
        auto j = nlohmann::json::parse(*text, nullptr, false);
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
    facts_.uniqueId = id.str();
    nlohmann::json j = {{"uniqueId", facts_.uniqueId}, {"model", facts_.model}};
    return WriteFileAtomic(path, j.dump(2));
}

}  // namespace pelomir::platform
