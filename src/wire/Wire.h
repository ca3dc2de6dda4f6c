#pragma once
// The key-code server's wire format, shared by the game's client and our server:
// compact JSON objects ended by "<EOF>", signed with HMAC-SHA256 under a key that is
// the MD5 of the device id followed by the greeting's time stamp. docs/protocol.md
// shows a whole exchange byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace pelomir {

struct MySocketRequest {
    int32_t REQUEST_ID = 0;
    std::string REQUEST_CONTENT;
    std::string NOISE;
    std::string SIGN;
};

struct MySocketResponse {
    int32_t RESPONSE_ID = 0;
    std::string RESPONSE_CONTENT;
    std::string NOISE;
    std::string SIGN;
};

namespace wire {

inline constexpr std::string_view TERMINATOR = "<EOF>";
inline constexpr int32_t GREETING_ID = 2147483647;
inline constexpr int32_t HANDSHAKE_ID = 0;
inline constexpr int32_t REDEMPTION_ID = -5;
// A peer that sends more than this without a terminator is cut off.
inline constexpr size_t MAX_FRAME_BYTES = 64 * 1024;

// Compact JSON, members in the fixed order. Invalid UTF-8 is replaced, never thrown.
std::string WriteRequest(const MySocketRequest& r);
std::string WriteResponse(const MySocketResponse& r);
// Members read by name; a missing one reads as 0 or empty. Fails on anything that is
// not a JSON object, an id that is not a 32-bit integer or a member of the wrong kind.
Result<MySocketRequest> ReadRequest(std::string_view text);
Result<MySocketResponse> ReadResponse(std::string_view text);

// 32 upper-case hex digits of MD5(deviceId + timeStamp). Fails on empty input.
Result<std::string> ComputeKey(std::string_view deviceId, std::string_view timeStamp);
// 64 upper-case hex digits of HMAC-SHA256(key, data). Fails on empty data or key.
Result<std::string> ComputeSign(std::string_view data, std::string_view key);
// A fresh random 128-bit value as 32 lower-case hex digits.
std::string NewNoise();

// Sign over the message written with SIGN empty.
std::string SignRequest(const MySocketRequest& r, std::string_view key);
std::string SignResponse(const MySocketResponse& r, std::string_view key);
// Exact, case-sensitive comparison (in constant time).
bool VerifyRequest(const MySocketRequest& r, std::string_view key);
bool VerifyResponse(const MySocketResponse& r, std::string_view key);

// Splits a byte stream at each terminator. Bytes after a terminator are kept for the
// next message; a partial terminator across two reads is found.
class FrameParser {
public:
    explicit FrameParser(size_t maxFrameBytes = MAX_FRAME_BYTES) : max_(maxFrameBytes) {}

    // Appends received bytes. Returns false once the frame in progress is too long;
    // the parser then stays failed (the connection must be dropped).
    bool Feed(std::string_view bytes);
    // The next whole message without its terminator, if one has arrived.
    std::optional<std::string> Next();
    bool Failed() const { return failed_; }
    // Bytes held for the message in progress.
    size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    size_t start_ = 0;  // where the unread part begins
    size_t scanned_ = 0;  // bytes after start_ known to hold no terminator
    size_t tail_ = 0;     // bytes after the last terminator received
    size_t max_;
    bool failed_ = false;
};

}  // namespace wire
}  // namespace pelomir
