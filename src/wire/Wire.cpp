/*
 * Turns request and response records into JSON text and back, signs and checks them, and cuts a
 * received byte stream into messages. A signature covers the text the writer produces with SIGN
 * blank, so verifying means rebuilding that text from the parsed record and signing it again. The
 * key comes from ComputeKey and must be the same on both sides. FrameParser works on raw bytes
 * before any parsing: received bytes go in through Feed, then Next is called until it returns
 * nothing.
 */
#include "wire/Wire.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/crypto/Crypto.h"

namespace pelomir::wire {

namespace crypto = platform::crypto;
using ojson = nlohmann::ordered_json;

namespace {

std::string Dump(const ojson& j) {
    return platform::DumpJsonReplacingInvalid(j);
}

// Reads a member that must be a string when present.
bool TextMember(const nlohmann::json& j, const char* name, std::string& out) {
    auto it = j.find(name);
    // A missing or null member leaves out untouched, so the record's default stands.
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Non-negative numbers are tested as unsigned first, because reading a huge one as int64_t could
// wrap into range. 2147483647 passes and 2147483648 fails. A fraction such as 1.0 is neither
// integer kind and is refused.
bool IdMember(const nlohmann::json& j, const char* name, int32_t& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;
    if (it->is_number_unsigned()) {
        auto v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (it->is_number_integer()) {
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

Result<nlohmann::json> ParseObject(std::string_view text) {
    auto j = platform::ParseJsonOrDiscarded(text);
    if (j.is_discarded()) return Fail("not JSON");
    if (!j.is_object()) return Fail("not a JSON object");
    return j;
}

}  // namespace

std::string WriteRequest(const MySocketRequest& r) {
    // The ordered type keeps insertion order. Signatures are computed over this text, so
    // reordering or renaming a member changes each signature.
    ojson j;
    j["REQUEST_ID"] = r.REQUEST_ID;
    j["REQUEST_CONTENT"] = r.REQUEST_CONTENT;
    j["NOISE"] = r.NOISE;
    j["SIGN"] = r.SIGN;
    return Dump(j);
}

std::string WriteResponse(const MySocketResponse& r) {
    ojson j;
    j["RESPONSE_ID"] = r.RESPONSE_ID;
    j["RESPONSE_CONTENT"] = r.RESPONSE_CONTENT;
    j["NOISE"] = r.NOISE;
    j["SIGN"] = r.SIGN;
    return Dump(j);
}

Result<MySocketRequest> ReadRequest(std::string_view text) {
    auto j = ParseObject(text);
    if (!j) return j.failure();
    MySocketRequest r;
    if (!IdMember(*j, "REQUEST_ID", r.REQUEST_ID)) return Fail("REQUEST_ID is not a 32-bit integer");
    if (!TextMember(*j, "REQUEST_CONTENT", r.REQUEST_CONTENT) || !TextMember(*j, "NOISE", r.NOISE) ||
        !TextMember(*j, "SIGN", r.SIGN))
        return Fail("a text member is not a string");
    return r;
}

Result<MySocketResponse> ReadResponse(std::string_view text) {
    auto j = ParseObject(text);
    if (!j) return j.failure();
    MySocketResponse r;
    if (!IdMember(*j, "RESPONSE_ID", r.RESPONSE_ID)) return Fail("RESPONSE_ID is not a 32-bit integer");
    if (!TextMember(*j, "RESPONSE_CONTENT", r.RESPONSE_CONTENT) || !TextMember(*j, "NOISE", r.NOISE) ||
        !TextMember(*j, "SIGN", r.SIGN))
        return Fail("a text member is not a string");
    return r;
}

Result<std::string> ComputeKey(std::string_view deviceId, std::string_view timeStamp) {
    std::string data;
    data.reserve(deviceId.size() + timeStamp.size());
    data.append(deviceId).append(timeStamp);
    // Fails only when both parts are empty; one empty part still gives a key.
    if (data.empty()) return Fail("key material is empty");
    return crypto::ToHex(crypto::Md5(data), true);
}

Result<std::string> ComputeSign(std::string_view data, std::string_view key) {
    if (data.empty()) return Fail("data to sign is empty");
    if (key.empty()) return Fail("signing key is empty");
    return crypto::ToHex(crypto::HmacSha256(key, data), true);
}

std::string NewNoise() { return crypto::ToHex(crypto::RandomBytes(16), false); }

// Works on a copy, so the caller's SIGN survives. An empty key makes ComputeSign fail, which is
// reported as an empty string.
std::string SignRequest(const MySocketRequest& r, std::string_view key) {
    MySocketRequest unsigned_ = r;
    unsigned_.SIGN.clear();
    auto s = ComputeSign(WriteRequest(unsigned_), key);
    return s ? *s : std::string();
}

std::string SignResponse(const MySocketResponse& r, std::string_view key) {
    MySocketResponse unsigned_ = r;
    unsigned_.SIGN.clear();
    auto s = ComputeSign(WriteResponse(unsigned_), key);
    return s ? *s : std::string();
}

namespace {
bool SameText(std::string_view expected, std::string_view got) {
    // An empty expected sign means signing failed. Without this check a message with an empty SIGN
    // would match it.
    if (expected.empty()) return false;
    return crypto::ConstantTimeEqual(crypto::ToBytes(expected), crypto::ToBytes(got));
}
}  // namespace

bool VerifyRequest(const MySocketRequest& r, std::string_view key) { return SameText(SignRequest(r, key), r.SIGN); }

bool VerifyResponse(const MySocketResponse& r, std::string_view key) {
    return SameText(SignResponse(r, key), r.SIGN);
}

namespace {
// How many of the last bytes (within the tail) are the start of a terminator.
size_t PartialTerminator(const std::string& b, size_t tail) {
    // Tries the longest prefix first, at most 4 of the 5 bytes: a tail of "abc<EO" gives 3.
    for (size_t n = std::min(tail, TERMINATOR.size() - 1); n > 0; --n)
        if (b.compare(b.size() - n, n, TERMINATOR.substr(0, n)) == 0) return n;
    return 0;
}
}  // namespace

bool FrameParser::Feed(std::string_view bytes) {
    if (failed_) return false;
    // Drop what was read already before growing the buffer.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    size_t oldSize = buffer_.size();
    // The search begins up to 4 bytes back to catch a terminator split across reads, but not
    // before the current tail.
    buffer_.append(bytes);
    // Only the message in progress (after the last terminator) can grow past the limit.
    size_t from = oldSize - std::min(tail_, TERMINATOR.size() - 1);
    size_t last = std::string::npos;
    for (size_t p = buffer_.find(TERMINATOR, from); p != std::string::npos;
         p = buffer_.find(TERMINATOR, p + TERMINATOR.size()))
        last = p;
    tail_ = last == std::string::npos ? tail_ + bytes.size() : buffer_.size() - (last + TERMINATOR.size());
    // Bytes that may be a terminator's start don't count yet. With a limit of 10, ten bytes plus
    // "<EO" give 13 - 3 = 10, which is still allowed.
    if (tail_ - PartialTerminator(buffer_, tail_) > max_) failed_ = true;
    return !failed_;
}

std::optional<std::string> FrameParser::Next() {
    if (failed_) return std::nullopt;
    // Resumes 4 bytes before the scanned end: with 10 bytes scanned, the search starts at offset
    // 6, where a split terminator could begin.
    size_t from = start_ + (scanned_ >= TERMINATOR.size() - 1 ? scanned_ - (TERMINATOR.size() - 1) : 0);
    size_t p = buffer_.find(TERMINATOR, from);
    if (p == std::string::npos) {
        scanned_ = buffer_.size() - start_;
        return std::nullopt;
    }
    // Feed measures only the unfinished tail, so an overlong message that arrived together with
    // its terminator is caught here.
    if (p - start_ > max_) {
        failed_ = true;
        return std::nullopt;
    }
    std::string message = buffer_.substr(start_, p - start_);
    start_ = p + TERMINATOR.size();
    scanned_ = 0;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return message;
}

}  // namespace wire
