/*
 * Builds the client's connection settings from JSON text. Load starts with the member defaults and
 * applies the shipped file, then the user's file, to the same object, so the later file overrides
 * just the members it names. Apply checks each value before storing it, and the first bad or
 * unknown member ends the load with an error that names the source and the member.
 */
#include "MyServerClient/ServerSettings.h"

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/device/DeviceInfo.h"

namespace pelomir {

namespace {
// The range test runs in 64 bits before the cast, so a port of 70000 is refused instead of
// wrapping to 4464 in a uint16_t.
template <class T>
bool ReadInt(const nlohmann::json& v, T& out, int64_t lo, int64_t hi) {
    if (!v.is_number_integer()) return false;
    auto x = v.get<int64_t>();
    if (x < lo || x > hi) return false;
    out = static_cast<T>(x);
    return true;
}
}  // namespace

// Members are stored as they are met, so a failure can leave earlier ones changed; Load then
// returns the failure and drops the half-filled object.
Result<void> ServerSettings::Apply(std::string_view text, const std::string& source) {
    auto j = platform::ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) return Fail(source + ": not a JSON object");
    for (auto& [name, v] : j.items()) {
        bool ok = true;
        if (name == "format") {
            ok = v == SERVER_SETTINGS_FORMAT;
        } else if (name == "address") {
            ok = v.is_string() && !v.get<std::string>().empty();
            if (ok) address = v.get<std::string>();
        } else if (name == "port") {
            ok = ReadInt(v, port, 1, 65535);
        } else if (name == "webSocketPort") {
            ok = ReadInt(v, webSocketPort, 1, 65535);
        } else if (name == "connectWaitMs") {
            ok = ReadInt(v, connectWaitMs, 1, 600000);
        } else if (name == "requestWaitMs") {
            ok = ReadInt(v, requestWaitMs, 1, 600000);
        } else if (name == "responseTimeoutMs") {
            ok = ReadInt(v, responseTimeoutMs, 1, 600000);
        } else if (name == "sendTimeoutMs") {
            ok = ReadInt(v, sendTimeoutMs, 1, 600000);
        } else {
            return Fail(source + ": /" + name + ": unknown setting");
        }
        if (!ok) return Fail(source + ": /" + name + ": bad value");
    }
    return {};
}

Result<ServerSettings> ServerSettings::Load(const std::filesystem::path& shipped, const std::filesystem::path& user) {
    ServerSettings s;
    auto text = platform::ReadFile(shipped);
    if (!text) return text.failure();
    PELOMIR_TRY(s.Apply(*text, shipped.string()));
    std::error_code ec;
    // With the error_code overload a failed check does not throw and counts as no user file.
    if (!user.empty() && std::filesystem::exists(user, ec)) {
        auto mine = platform::ReadFile(user);
        if (!mine) return mine.failure();
        PELOMIR_TRY(s.Apply(*mine, user.string()));
    }
    return s;
}

}  // namespace pelomir
