#pragma once
// The text of a caught exception, for log lines.
#include <exception>
#include <string>

namespace pelomir::platform {

// what() of a std::exception, "unknown error" for anything else, "no exception" for null.
std::string Describe(const std::exception_ptr& error);

}  // namespace pelomir::platform
