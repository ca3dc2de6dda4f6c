#pragma once
#include "platform/compat/FloatChars.h"
// How stored values become JSON texts and back, and the definitions of SaveHandler's
// typed templates. Include this only to store a type of your own (give it to_json /
// from_json); the common types are already instantiated.
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "platform/core/JsonText.h"
#include "platform/core/Result.h"
#include "save/SaveHandler.h"

namespace nlohmann {
template <>
struct adl_serializer<pelomir::SaveDateTime> {
    static void to_json(json& j, const pelomir::SaveDateTime& t);
    static void from_json(const json& j, pelomir::SaveDateTime& t);
};
}  // namespace nlohmann

namespace pelomir {

namespace save_detail {
template <class T>
std::string ToJson(const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        // Single precision in its own shortest form: 0.1f is written 0.1, not 0.100000001.
        return platform::DumpJson(nlohmann::json(std::strtod(platform::ShortestFloatText(value).c_str(), nullptr)));
    } else {
        return platform::DumpJson(nlohmann::json(value));
    }
}

template <class T>
T FromJson(const std::string& text, std::string_view key) {
    try {
        return platform::ParseJson(text).get<T>();
    } catch (const std::exception& e) {
        throw Error("stored value \"" + std::string(key) + "\" cannot be read: " + e.what());
    }
}
}  // namespace save_detail

template <class T>
T SaveHandler::GetSystemData(std::string_view ID, const T& defaultValue) {
    auto json = GetSystemJson(ID);
    return json ? save_detail::FromJson<T>(*json, ID) : defaultValue;
}

template <class T>
void SaveHandler::SetSystemData(std::string_view ID, const T& value, bool SaveImmediately) {
    SetSystemJson(ID, save_detail::ToJson(value), SaveImmediately);
}

template <class T>
T SaveHandler::GetTempData(std::string_view ID, const T& defaultValue, int32_t GroupId) {
    auto json = GetTempJson(ID, GroupId);
    return json ? save_detail::FromJson<T>(*json, ID) : defaultValue;
}

template <class T>
void SaveHandler::SetTempData(std::string_view ID, const T& value, int32_t GroupID, bool SaveImmediately) {
    SetTempJson(ID, save_detail::ToJson(value), GroupID, SaveImmediately);
}

}  // namespace pelomir
