/*
 * Hands each message to the live captures first and then, unless a capture is there and the level
 * is below Warn, to a console logger on stderr. The level set here is checked by LogAt before
 * formatting, not by LogWrite. A capture lowers that level to Trace while it lives, so that the
 * full stream reaches it.
 */
#include "platform/log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace pelomir::platform {
namespace {
std::atomic<LogLevel> g_level{LogLevel::Info};
std::mutex g_captureMutex;
// Pointers not owned here, guarded by g_captureMutex; a capture adds itself when built and removes
// itself when destroyed.
std::vector<LogCapture*> g_captures;

spdlog::logger& Console() {
    // Built on first use, once even when threads race, since spdlog throws if a logger name is
    // registered twice.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("pelomir");
        l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        // LogAt has already filtered, and spdlog's default level would drop Trace and Debug.
        l->set_level(spdlog::level::trace);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Trace: return spdlog::level::trace;
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warn: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
        case LogLevel::Off: return spdlog::level::off;
    }
    return spdlog::level::info;
}
}  // namespace

void LogWrite(LogLevel level, std::string_view category, std::string_view message) {
    bool captured = false;
    {
        // Held during Add, so a capture can't be destroyed while it is being written to.
        std::lock_guard lock(g_captureMutex);
        for (LogCapture* c : g_captures) c->Add(LogEntry{level, std::string(category), std::string(message)});
        captured = !g_captures.empty();
    }
    if (captured && level < LogLevel::Warn) return;
    // The message is an argument, not the format, so braces in it print as they are.
    Console().log(ToSpd(level), "[{}] {}", category, message);
}

void SetLogLevel(LogLevel level) { g_level = level; }
LogLevel GetLogLevel() { return g_level; }

// Matches exact lower-case names; on failure `out` is left alone.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
        {"warn", LogLevel::Warn},   {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [n, l] : names)
        if (n == text) {
            out = l;
            return true;
        }
    return false;
}

// The old level is saved before the body changes it. Nested captures must end in reverse order, or
// an older level comes back too early.
LogCapture::LogCapture() : previousLevel_(GetLogLevel()) {
    SetLogLevel(LogLevel::Trace);
    std::lock_guard lock(g_captureMutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    {
        std::lock_guard lock(g_captureMutex);
        g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
    }
    SetLogLevel(previousLevel_);
}

void LogCapture::Add(LogEntry e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(e));
}

std::vector<LogEntry> LogCapture::Entries() const {
    // Copies under the lock, so callers can walk the result while other threads log.
    std::lock_guard lock(mutex_);
    return entries_;
}

size_t LogCapture::Count(std::string_view needle, LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level >= level && e.message.find(needle) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace pelomir::platform
