/*
 * Keeps one process-wide assertion handler behind a mutex. AssertFailed calls it and, unless it
 * throws, logs and aborts. ThrowingAssertScope relies on that: its handler throws Error, and its
 * destructor puts the earlier handler back, so nested scopes must end in reverse order. Describe
 * turns a caught exception into text.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/core/Describe.h"
#include "platform/core/Result.h"
#include "platform/log/Log.h"

namespace pelomir::platform {
namespace {
std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}
AssertHandler& Handler() {
    static AssertHandler h;
    return h;
}
}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    std::lock_guard lock(HandlerMutex());
    AssertHandler prev = std::move(Handler());
    Handler() = std::move(handler);
    return prev;
}

void AssertFailed(const char* expr, const std::string& message, const char* file, int line) {
    AssertHandler h;
    {
        std::lock_guard lock(HandlerMutex());
        // Called from a copy after the lock is released, since a handler that calls
        // SetAssertHandler would otherwise deadlock.
        h = Handler();
    }
    if (h) h(expr, message, file, line);
    // A handler that returns, or none at all: this is a programmer mistake, stop here.
    LogError("core", "assertion failed: {} ({}) at {}:{}", expr, message, file, line);
    std::fprintf(stderr, "assertion failed: %s (%s) at %s:%d\n", expr, message.c_str(), file, line);
    std::abort();
}

ThrowingAssertScope::ThrowingAssertScope() {
    previous_ = SetAssertHandler([](const char* expr, const std::string& message, const char*, int) {
        // A failed x > 0 with message "bad" reads "assertion failed: x > 0: bad".
        throw Error(std::string("assertion failed: ") + expr + ": " + message);
    });
}

ThrowingAssertScope::~ThrowingAssertScope() { SetAssertHandler(std::move(previous_)); }

std::string Describe(const std::exception_ptr& error) {
    if (!error) return "no exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace pelomir::platform
