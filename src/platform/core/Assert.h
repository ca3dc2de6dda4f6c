#pragma once
// Programmer mistakes assert; the handler is replaceable so tests can catch it.
#include <functional>
#include <string>

#include "platform/core/Result.h"

namespace pelomir::platform {

using AssertHandler = std::function<void(const char* expr, const std::string& message, const char* file, int line)>;

// Returns the previous handler. The default logs and aborts.
AssertHandler SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(const char* expr, const std::string& message, const char* file, int line);

// Installs a handler that throws pelomir::Error for the lifetime of the scope (tests).
class ThrowingAssertScope {
public:
    ThrowingAssertScope();
    ~ThrowingAssertScope();
    ThrowingAssertScope(const ThrowingAssertScope&) = delete;
    ThrowingAssertScope& operator=(const ThrowingAssertScope&) = delete;

private:
    AssertHandler previous_;
};

}  // namespace pelomir::platform

#define PELOMIR_ASSERT(cond, msg)                                                      \
    do {                                                                               \
        if (!(cond)) ::pelomir::platform::AssertFailed(#cond, (msg), __FILE__, __LINE__); \
    } while (0)
