#pragma once
// Thin wrappers over OpenSSL's EVP layer: digests, HMAC, AES-CBC, PBKDF1, Base64, hex
// and secure random. Inputs that can be wrong (hex, Base64, ciphertext, key sizes)
// return Result; digests cannot fail short of a broken library, which asserts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace pelomir::platform::crypto {

using Bytes = std::vector<uint8_t>;

// Views of the same memory as text or bytes; no copy of meaning, only of storage.
inline std::string_view AsText(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}
inline Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(AsText(b)); }

Bytes Md5(std::string_view data);
Bytes Sha1(std::string_view data);
Bytes Sha256(std::string_view data);
Bytes HmacSha256(std::string_view key, std::string_view data);
// Compares in time independent of where the inputs differ (MAC checks).
bool ConstantTimeEqual(const Bytes& a, const Bytes& b);

std::string ToHex(const Bytes& b, bool upper = false);
// Accepts either case; fails on odd length or a non-hex character.
Result<Bytes> FromHex(std::string_view hex);

// Standard alphabet with padding. Decoding is strict: no whitespace, padding only at
// the end, length a multiple of 4, unused bits of the last character zero.
std::string Base64Encode(std::string_view data);
std::string Base64Encode(const Bytes& data);
Result<Bytes> Base64Decode(std::string_view text);

// AES in CBC mode with PKCS #7 padding; AES-128/192/256 chosen by the key size
// (16/24/32 bytes). The IV is one block (16 bytes).
Result<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, std::string_view plain);
Result<std::string> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);

// PBKDF1 (PKCS #5) with SHA-1: T1 = SHA1(password || salt), Ti = SHA1(Ti-1), and the
// first `length` bytes of Tc. PKCS #5 stops at 20 bytes; past that we go on
// deterministically with
//   E0 = Tc,  Ek = SHA1(Ek-1 || password || salt)  (k >= 1)
// and return the first `length` bytes of E0 || E1 || E2 ... . For length <= 20 this is
// exactly PBKDF1. The save file's per-value keys (32 bytes) depend on this rule; never
// change it without a migration. `iterations` below 1 is taken as 1.
Bytes Pbkdf1Sha1(std::string_view password, const Bytes& salt, int iterations, size_t length);

// PBKDF2 (PKCS #5 v2) with HMAC-SHA256: key stretching for passwords of files we own.
Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, int iterations, size_t length);

// Cryptographically secure random bytes (RAND_bytes); asserts if the generator fails.
Bytes RandomBytes(size_t n);

}  // namespace pelomir::platform::crypto
