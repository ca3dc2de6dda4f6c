/*
 * Converts key requests to and from JSON and handles the redemption of typed codes.
 * MakeRedemptionRequest packs a code into a request whose content is itself JSON text;
 * ApplyRedemptionReply turns the answer into a number of keys and a notice, and leaves granting
 * them to the caller.
 */
#include "wire/KeyGenRequsetFormat.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"

namespace pelomir {

namespace KeyGenHandler {

std::string KeyGenRequsetFormat::ToJson() const {
    // The ordered type writes the members in the order they are assigned here.
    nlohmann::ordered_json j;
    j["REQUEST_ID"] = REQUEST_ID;
    j["GAME_ID"] = GAME_ID;
    // Unset goods are written as an explicit null, so the member is present either way.
    j["GOODS_ID"] = GOODS_ID ? nlohmann::ordered_json(*GOODS_ID) : nlohmann::ordered_json(nullptr);
    j["REQUEST_CODE"] = REQUEST_CODE;
    j["COUNT"] = COUNT;
    j["LENGTH"] = LENGTH;
    return platform::DumpJsonReplacingInvalid(j);
}

namespace {
// A missing or null member succeeds and leaves out at its previous value; 1.5 or "1" fails.
bool Int32(const nlohmann::json& j, const char* name, int32_t& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_number_integer()) return false;
    // Read as 64 bits first, so 2147483648 is refused and not wrapped to a negative number.
    auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}
bool Text(const nlohmann::json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}
}  // namespace

Result<KeyGenRequsetFormat> KeyGenRequsetFormat::FromJson(std::string_view text) {
    auto j = platform::ParseJsonOrDiscarded(text);
    if (j.is_discarded() || !j.is_object()) return Fail("not a JSON object");
    KeyGenRequsetFormat r;
    // An absent GAME_ID must read as empty, not as whatever a new record starts with.
    r.GAME_ID.clear();
    std::string goods;
    if (!Int32(j, "REQUEST_ID", r.REQUEST_ID) || !Int32(j, "COUNT", r.COUNT) || !Int32(j, "LENGTH", r.LENGTH) ||
        !Text(j, "GAME_ID", r.GAME_ID) || !Text(j, "REQUEST_CODE", r.REQUEST_CODE) || !Text(j, "GOODS_ID", goods))
        return Fail("a member has the wrong kind");
    // Tells an empty string from no goods: "" sets GOODS_ID to an empty text, null or absence
    // leaves it alone.
    if (j.contains("GOODS_ID") && !j["GOODS_ID"].is_null()) r.GOODS_ID = goods;
    return r;
}

}  // namespace KeyGenHandler

std::string_view RedemptionName(RedemptionType t) {
    // Indexed by the enum's value, as is the table in RedemptionKeys, so both must follow the
    // enum's order: value 3 is "B4" and brings 22 keys.
    static constexpr std::string_view names[] = {"B1", "B2", "B3", "B4", "B5", "B6"};
    return names[static_cast<int>(t)];
}

int RedemptionKeys(RedemptionType t) {
    static constexpr int keys[] = {5, 10, 3, 22, 36, 70};
    return keys[static_cast<int>(t)];
}

std::optional<RedemptionType> RedemptionFromName(std::string_view name) {
    for (auto t : ALL_REDEMPTION_TYPES)
        if (RedemptionName(t) == name) return t;
    return std::nullopt;
}

MySocketRequest MakeRedemptionRequest(std::string_view typedCode) {
    KeyGenHandler::KeyGenRequsetFormat content;
    content.REQUEST_CODE.assign(typedCode);
    // Only ASCII letters change: "ab-12" becomes "AB-12", and other bytes stay as typed.
    for (char& c : content.REQUEST_CODE)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    MySocketRequest r;
    r.REQUEST_ID = wire::REDEMPTION_ID;
    r.REQUEST_CONTENT = content.ToJson();
    return r;
}

RedemptionReply ApplyRedemptionReply(const MySocketResponse& response) {
    // Any other id counts as an unknown code, whatever the content says.
    if (response.RESPONSE_ID != 1) return {0, NOTICE_CODE_NOT_FOUND};
    if (response.RESPONSE_CONTENT == "USED") return {0, NOTICE_CODE_USED};
    // Goods the game does not know give nothing, so the redemption did not happen:
    // telling the player "success" with no keys would be a lie.
    auto goods = RedemptionFromName(response.RESPONSE_CONTENT);
    if (!goods) return {0, NOTICE_CODE_NOT_FOUND};
    return {RedemptionKeys(*goods), NOTICE_REDEEMED};
}

}  // namespace pelomir
