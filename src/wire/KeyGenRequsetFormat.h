#pragma once
// The wire side of code redemption: the request's content record, the goods a code
// gives and the rule that turns the server's reply into keys and a notice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wire/Wire.h"
#include "platform/core/Result.h"

namespace pelomir {

namespace KeyGenHandler {

struct KeyGenRequsetFormat {
    int32_t REQUEST_ID = 0;
    std::string GAME_ID = "pelomir";
    std::optional<std::string> GOODS_ID;  // written as null when absent
    std::string REQUEST_CODE;
    int32_t COUNT = 0;
    int32_t LENGTH = 0;

    // Compact JSON, members in the order above.
    std::string ToJson() const;
    // What the server reads: a JSON object; missing members keep their defaults.
    static Result<KeyGenRequsetFormat> FromJson(std::string_view text);
};

}  // namespace KeyGenHandler

enum class RedemptionType : int32_t { B1 = 0, B2 = 1, B3 = 2, B4 = 3, B5 = 4, B6 = 5 };

inline constexpr RedemptionType ALL_REDEMPTION_TYPES[] = {RedemptionType::B1, RedemptionType::B2, RedemptionType::B3,
                                                         RedemptionType::B4, RedemptionType::B5, RedemptionType::B6};
inline constexpr std::string_view REDEMPTION_GAME_ID = "pelomir";
// The analytics location of keys granted by a code.
inline constexpr std::string_view REDEMPTION_KEY_LOCATION = "商店购买";
inline constexpr std::string_view NOTICE_CODE_EMPTY = "兑换码不能为空！";
inline constexpr std::string_view NOTICE_CODE_NOT_FOUND = "此兑换码不存在！";
inline constexpr std::string_view NOTICE_CODE_USED = "此兑换码已经被使用！";
inline constexpr std::string_view NOTICE_REDEEMED = "兑换成功！";
inline constexpr std::string_view NOTICE_NETWORK_FAILED = "兑换失败，请检查网络！";

std::string_view RedemptionName(RedemptionType t);
int RedemptionKeys(RedemptionType t);
// Exact, case-sensitive name match ("B1" .. "B6").
std::optional<RedemptionType> RedemptionFromName(std::string_view name);

// Request -5 for a typed code: letters upper-cased, nothing trimmed.
MySocketRequest MakeRedemptionRequest(std::string_view typedCode);

struct RedemptionReply {
    int keys = 0;            // to add with ChangeKeyCount(REDEMPTION_KEY_LOCATION, keys); 0 = none
    std::string_view notice;  // the notice to show
};
// The reply rule for a verified reply.
RedemptionReply ApplyRedemptionReply(const MySocketResponse& response);

}  // namespace pelomir
