#pragma once
// The shortest text that reads back as the same float. The browser toolchain's library
// has no floating-point to_chars, so there the shortest round-tripping precision is searched.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelomir::platform {

inline std::string ShortestFloatText(float value) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
#else
    char buf[32];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
#endif
}

}  // namespace pelomir::platform
