#pragma once
// JSON text in and out through one unit. nlohmann's parser and printer are large
// templates: every unit that called parse() or dump() compiled and optimised them
// again. The documents themselves stay nlohmann::json.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace pelomir::platform {

// The document; throws nlohmann::json::parse_error when the text is not JSON.
nlohmann::json ParseJson(std::string_view text);
// The document, or a discarded value (is_discarded()) when the text is not JSON.
nlohmann::json ParseJsonOrDiscarded(std::string_view text);
// As dump(indent): -1 compact; a string that is not UTF-8 throws (type_error).
std::string DumpJson(const nlohmann::json& j, int indent = -1);
// Compact; bytes that are not UTF-8 become U+FFFD instead of throwing.
std::string DumpJsonReplacingInvalid(const nlohmann::json& j);
std::string DumpJsonReplacingInvalid(const nlohmann::ordered_json& j);

}  // namespace pelomir::platform
