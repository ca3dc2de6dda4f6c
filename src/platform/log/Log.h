#pragma once
// The game's log: levels and categories over spdlog, plus a capture sink for tests.
#include <fmt/core.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pelomir::platform {

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

// Thread-safe; the message is already formatted.
void LogWrite(LogLevel level, std::string_view category, std::string_view message);
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
// Parses "trace", "debug", "info", "warn", "error", "off".
bool ParseLogLevel(std::string_view text, LogLevel& out);

template <class... A>
void LogAt(LogLevel level, std::string_view category, fmt::format_string<A...> f, A&&... args) {
    if (level < GetLogLevel()) return;
    LogWrite(level, category, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void LogDebug(std::string_view c, fmt::format_string<A...> f, A&&... a) { LogAt(LogLevel::Debug, c, f, std::forward<A>(a)...); }
template <class... A>
void LogInfo(std::string_view c, fmt::format_string<A...> f, A&&... a) { LogAt(LogLevel::Info, c, f, std::forward<A>(a)...); }
template <class... A>
void LogWarn(std::string_view c, fmt::format_string<A...> f, A&&... a) { LogAt(LogLevel::Warn, c, f, std::forward<A>(a)...); }
template <class... A>
void LogError(std::string_view c, fmt::format_string<A...> f, A&&... a) { LogAt(LogLevel::Error, c, f, std::forward<A>(a)...); }

struct LogEntry {
    LogLevel level;
    std::string category;
    std::string message;
};

// Records every entry written while it lives (tests); entries still go to the console
// only at Warn and above, so a test run stays readable.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // Entries at or above `level` whose message contains `needle`.
    size_t Count(std::string_view needle, LogLevel level = LogLevel::Trace) const;
    bool Contains(std::string_view needle, LogLevel level = LogLevel::Trace) const { return Count(needle, level) > 0; }
    void Clear();

    void Add(LogEntry e);

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    LogLevel previousLevel_;
};

}  // namespace pelomir::platform
