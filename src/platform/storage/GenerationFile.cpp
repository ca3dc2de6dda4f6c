/*
 * Stores a byte string as a current file with one backup, and brings back the first of the two
 * that the caller accepts. Read tries both in that order and moves a failing one aside; Write
 * fills a temp file and then swaps names by rename. They are joined by currentIsSound_, which an
 * accepted current file or a finished swap sets and which decides whether the next Write may turn
 * the current file into the backup. Error texts are built from errno, so they must be made before
 * another system call such as close can change it.
 */
#include "platform/storage/GenerationFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/device/DeviceInfo.h"

namespace pelomir::platform::storage {
namespace {

std::atomic<uint64_t> fileSyncs{0};
std::atomic<uint64_t> folderSyncs{0};

std::string Errno(const std::filesystem::path& p, const char* what) {
    return p.string() + ": " + what + ": " + std::strerror(errno);
}

// A bare file name has an empty parent path, which cannot be opened as a folder, so "prefs.json"
// gives "." while "a/prefs.json" gives "a".
std::filesystem::path Folder(const std::filesystem::path& p) {
    return p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
}

// Reads a whole file; distinguishes "missing" (nullopt-like via flag) from I/O failure.
// Anything but a regular file (a FIFO would block the open for ever, a device or a
// folder is no profile) and anything larger than a profile can be is refused unread.
Result<std::string> ReadAll(const std::filesystem::path& p, bool& missing) {
    missing = false;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return std::string();
        }
        return Fail(Errno(p, "open"));
    }
    struct stat st{};
    // Asks the open descriptor, not the path, so type and size belong to the very file that is
    // read below.
    if (::fstat(fd, &st) != 0) {
        std::string e = Errno(p, "stat");
        ::close(fd);
        return Fail(e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail(p.string() + ": not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > MAX_GENERATION_BYTES) {
        ::close(fd);
        return Fail(p.string() + ": " + std::to_string(st.st_size) + " bytes, larger than any save can be");
    }
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string e = Errno(p, "read");
            ::close(fd);
            return Fail(e);
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > MAX_GENERATION_BYTES) {  // it grew while we read
            ::close(fd);
            return Fail(p.string() + ": larger than any save can be");
        }
    }
    ::close(fd);
    return out;
}

std::string UtcStamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char s[32];
    std::strftime(s, sizeof s, "%Y%m%dT%H%M%SZ", &tm);
    return s;
}

}  // namespace

uint64_t SyncCounters::FileSyncs() { return fileSyncs.load(); }
uint64_t SyncCounters::FolderSyncs() { return folderSyncs.load(); }

GenerationFile::GenerationFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path GenerationFile::BackupPath() const {
    auto p = path_;
    p += ".bak";
    return p;
}

std::filesystem::path GenerationFile::TempPath() const {
    auto p = path_;
    p += ".tmp";
    return p;
}

std::filesystem::path GenerationFile::MoveAside(const std::filesystem::path& file, std::vector<std::string>& problems) {
    std::string base = file.string() + ".damaged-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code ec;
    // The stamp counts whole seconds, so a second damaged copy within one second gets the suffix
    // -2 and the next -3; rename would otherwise replace the earlier copy.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0) {
        problems.push_back(Errno(file, "could not move the damaged file aside"));
        return {};
    }
    return target;
}

ReadOutcome GenerationFile::Read(const std::function<Result<void>(std::string_view)>& accept) {
    ReadOutcome out;
    // Cleared first, so that a missing or refused current file is not taken for a good one by the
    // next Write. With only the backup left, Read reports Backup and the flag stays false; Write
    // then leaves .bak alone and just renames the temp file into place.
    currentIsSound_ = false;
    const std::pair<std::filesystem::path, Generation> order[] = {{path_, Generation::Current},
                                                                   {BackupPath(), Generation::Backup}};
    for (const auto& [file, which] : order) {
        bool missing = false;
        auto bytes = ReadAll(file, missing);
        if (missing) continue;
        // An I/O failure skips accept but is then handled like a refusal: a problem line, the move
        // aside, and on to the next file.
        Result<void> verdict = bytes.ok() ? accept(*bytes) : Result<void>(bytes.failure());
        if (verdict.ok()) {
            out.used = which;
            currentIsSound_ = which == Generation::Current;
            return out;
        }
        out.problems.push_back(file.string() + ": " + verdict.error());
        if (auto kept = MoveAside(file, out.problems); !kept.empty()) out.keptAside.push_back(kept);
    }
    return out;
}

Result<void> GenerationFile::Write(std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(Folder(path_), ec);
    if (ec) return Fail(Folder(path_).string() + ": cannot create folder: " + ec.message());
    auto tmp = TempPath();
    // The temp file lies in the target's own folder because rename cannot cross file systems.
    // O_TRUNC overwrites what a crash left there, and 0600 gives access to the owner alone.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(Errno(tmp, "open"));
    // A failed write leaves no temp file behind (a full disk stays no fuller).
    auto abandon = [&](const char* what) {
        std::string e = Errno(tmp, what);
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(e);
    };
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("write");
        }
        // write may take fewer bytes than asked: of 10000 bytes, a return of 4096 leaves 5904 for
        // the next turn.
        off += static_cast<size_t>(n);
    }
    fileSyncs.fetch_add(1);
    // The data must reach the disk before the renames, or a power cut could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0) return abandon("fsync");
    int closed = ::close(fd);
    // Keeps abandon from closing this number again, which another thread may have been given
    // since.
    fd = -1;
    if (closed != 0) return abandon("close");
    // ENOENT is accepted because an earlier Write may have made the current file the backup and
    // then failed at the second rename; the backup still holds that generation.
    if (currentIsSound_ && ::rename(path_.c_str(), BackupPath().c_str()) != 0 && errno != ENOENT)
        return abandon("rename the current file to the backup");
    if (::rename(tmp.c_str(), path_.c_str()) != 0) return abandon("rename");
    currentIsSound_ = true;
    SyncBrowserStorage();  // the new file and its backup go over together
    int dfd = ::open(Folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return Fail(Errno(Folder(path_), "open folder"));
    folderSyncs.fetch_add(1);
    int rc = ::fsync(dfd);
    ::close(dfd);
    if (rc != 0) return Fail(Errno(Folder(path_), "fsync folder"));
    return {};
}

Result<void> GenerationFile::DeleteAll() {
    for (const auto& p : {path_, BackupPath(), TempPath()}) {
        // A file that is already gone counts as deleted; another error ends the loop with the
        // later files untouched.
        if (::unlink(p.c_str()) != 0 && errno != ENOENT) return Fail(Errno(p, "delete"));
    }
    currentIsSound_ = false;
    int dfd = ::open(Folder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        folderSyncs.fetch_add(1);
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

}  // namespace pelomir::platform::storage
