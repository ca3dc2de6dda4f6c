/*
 * Keeps the granted codes as a JSON array in system data and turns a repeated goods reply into the
 * "used" notice. The check and the grant both read the array afresh through Load, so no second
 * copy has to be kept in step.
 */
#include "MyServerClient/redeem/GrantedCodes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/core/JsonText.h"
#include "platform/core/Result.h"
#include "platform/log/Log.h"
#include "save/SaveHandler.h"

namespace pelomir {

namespace {

// A missing or unreadable record gives an empty list, so no code counts as granted and the next
// grant writes a new array. Entries that are not strings are skipped and so vanish at that write.
std::vector<std::string> Load() {
    std::optional<std::string> text;
    try {
        text = SaveHandler::GetSystemJson(GRANTED_CODES_KEY);
    } catch (const Error& e) {
        platform::LogWarn("redeem", "granted codes record unreadable: {}", e.what());
    }
    if (!text) return {};
    auto j = platform::ParseJsonOrDiscarded(*text);
    std::vector<std::string> codes;
    if (!j.is_array()) {
        platform::LogWarn("redeem", "granted codes record unreadable; starting a new one");
        return codes;
    }
    for (auto& c : j)
        if (c.is_string()) codes.push_back(c.get<std::string>());
    return codes;
}

}  // namespace

bool WasCodeGranted(std::string_view sentCode) {
    auto codes = Load();
    return std::find(codes.begin(), codes.end(), sentCode) != codes.end();
}

RedemptionReply GrantRedemptionReply(std::string_view sentCode, const MySocketResponse& response) {
    RedemptionReply rule = ApplyRedemptionReply(response);
    // A reply without keys passes through unrecorded, so a code that was refused can be tried
    // again later.
    if (rule.keys <= 0) return rule;
    auto codes = Load();
    if (std::find(codes.begin(), codes.end(), sentCode) != codes.end()) {
        platform::LogInfo("redeem", "goods for a code granted before; nothing added");
        return {0, NOTICE_CODE_USED};
    }
    codes.emplace_back(sentCode);
    SaveHandler::SetSystemJson(GRANTED_CODES_KEY,
                               platform::DumpJsonReplacingInvalid(nlohmann::json(codes)),
                               false);
    return rule;
}

std::string RedemptionCodeOf(const MySocketRequest& request) {
    auto content = KeyGenHandler::KeyGenRequsetFormat::FromJson(request.REQUEST_CONTENT);
    return content ? content->REQUEST_CODE : std::string();
}

}  // namespace pelomir
