/*
 * Converts between text and nlohmann JSON values, with strict functions that throw on bad input
 * and variants that tolerate it.
 */
#include "platform/core/JsonText.h"

#include <nlohmann/json.hpp>

namespace pelomir::platform {

nlohmann::json ParseJson(std::string_view text) { return nlohmann::json::parse(text); }

// Malformed text yields a value whose is_discarded() is true.
nlohmann::json ParseJsonOrDiscarded(std::string_view text) { return nlohmann::json::parse(text, nullptr, false); }

std::string DumpJson(const nlohmann::json& j, int indent) { return j.dump(indent); }

std::string DumpJsonReplacingInvalid(const nlohmann::json& j) {
    // Invalid UTF-8 becomes U+FFFD; -1 keeps the output on one line.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DumpJsonReplacingInvalid(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace pelomir::platform
