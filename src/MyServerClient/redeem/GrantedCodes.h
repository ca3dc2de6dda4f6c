#pragma once
// The game's memory of the codes it has granted. The server answers a retry from the
// device that redeemed a code with its goods again (the first reply may have been lost
// on the way), so the same goods can arrive twice; this layer grants them once.
#include <string>
#include <string_view>

#include "wire/KeyGenRequsetFormat.h"

namespace pelomir {

// System-data key of the granted codes (a JSON array of the codes as sent).
inline constexpr std::string_view GRANTED_CODES_KEY = "RCG";

// The reply rule for a verified reply to the request for `sentCode` (the code as
// MakeRedemptionRequest wrote it, upper case). Goods for a code granted before give
// no keys and the "used" notice. When keys are returned the code is recorded in
// system data without a write of its own: add the keys in the same frame
// (ChangeKeyCount), and the next save holds both or, after a crash before it, neither,
// in which case the server's repeated reply grants them then.
RedemptionReply GrantRedemptionReply(std::string_view sentCode, const MySocketResponse& response);

// True once GrantRedemptionReply returned keys for this code.
bool WasCodeGranted(std::string_view sentCode);

// The code inside a redemption request's content; empty when unreadable.
std::string RedemptionCodeOf(const MySocketRequest& request);

}  // namespace pelomir
