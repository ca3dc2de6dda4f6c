/*
 * Wraps OpenSSL's digests, HMAC, AES-CBC, key derivation and random bytes in functions on byte
 * vectors, and adds hex and Base64 conversion. Bad input that a caller may pass on, such as a
 * wrong key length or malformed text, comes back as a failed Result, while an unexpected library
 * failure in a digest, HMAC, derivation or random call trips an assertion. Both AES functions
 * check key and IV first and then share one cipher routine. The functions keep no state between
 * calls.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

#include "platform/core/Assert.h"

namespace pelomir::platform::crypto {
namespace {

// OpenSSL wants a non-null pointer even for empty input.
const unsigned char kEmpty[1] = {0};
const unsigned char* Ptr(std::string_view s) {
    return s.empty() ? kEmpty : reinterpret_cast<const unsigned char*>(s.data());
}

// The buffer takes its size from the algorithm: 16 bytes for MD5, 20 for SHA-1, 32 for SHA-256.
// The reported length is compared with it, so a short result cannot go unnoticed.
Bytes Digest(const EVP_MD* md, std::string_view data) {
    Bytes out(static_cast<size_t>(EVP_MD_get_size(md)));
    unsigned int len = 0;
    int ok = EVP_Digest(Ptr(data), data.size(), out.data(), &len, md, nullptr);
    PELOMIR_ASSERT(ok == 1 && len == out.size(), "digest failed");
    return out;
}

// The key length alone selects the AES variant. Null means an unsupported length, which CheckKeyIv
// uses as its test.
const EVP_CIPHER* CbcFor(size_t keySize) {
    switch (keySize) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

// Frees the context on each early return of RunCbc.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// One pass of AES-CBC over `in`; returns false on any library refusal (bad padding).
bool RunCbc(bool encrypt, const Bytes& key, const Bytes& iv, const unsigned char* in, size_t inLen,
            Bytes& out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    if (EVP_CipherInit_ex(ctx.get(), CbcFor(key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return false;
    // Leaves room for one extra block, since padding adds 1 to 16 bytes when encrypting: 5 bytes
    // become 16, and 16 become 32.
    out.resize(inLen + 16);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, in, static_cast<int>(inLen)) != 1) return false;
    // The final step writes behind the n1 bytes already produced. When decrypting it also checks
    // and strips the padding, so a 32-byte input with 12 padding bytes ends with n1 + n2 = 20. On
    // failure the output may be partly filled, and the callers discard it.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) return false;
    out.resize(static_cast<size_t>(n1 + n2));
    return true;
}

// Has to pass before RunCbc, which hands the raw pointers to the library without their lengths; a
// short key or IV would be read past its end.
Result<void> CheckKeyIv(const Bytes& key, const Bytes& iv) {
    if (!CbcFor(key.size()))
        return Fail("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key.size()));
    if (iv.size() != 16) return Fail("AES-CBC IV must be 16 bytes, got " + std::to_string(iv.size()));
    return {};
}

// Maps a character of the standard alphabet to its 6-bit value. '=' gives -1 like any other
// foreign character, so Base64Decode has to set the padding aside before it checks.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes Md5(std::string_view data) { return Digest(EVP_md5(), data); }
Bytes Sha1(std::string_view data) { return Digest(EVP_sha1(), data); }
Bytes Sha256(std::string_view data) { return Digest(EVP_sha256(), data); }

Bytes HmacSha256(std::string_view key, std::string_view data) {
    Bytes out(32);
    unsigned int len = 0;
    unsigned char* r = HMAC(EVP_sha256(), Ptr(key), static_cast<int>(key.size()), Ptr(data), data.size(),
                            out.data(), &len);
    PELOMIR_ASSERT(r != nullptr && len == 32, "HMAC-SHA256 failed");
    return out;
}

// The time taken does not depend on where the contents differ. A difference in length returns at
// once, so the length itself is not hidden.
bool ConstantTimeEqual(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return false;
    // Two empty vectors are equal without a call, because their data pointers may be null.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ToHex(const Bytes& b, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    s.reserve(b.size() * 2);
    for (uint8_t v : b) {
        s.push_back(digits[v >> 4]);
        s.push_back(digits[v & 15]);
    }
    return s;
}

// Accepts both cases and no separators or prefix. The failure names the first bad character: for
// "1g" the high digit is fine and the offset is 1.
Result<Bytes> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return Fail("hex text has odd length " + std::to_string(hex.size()));
    Bytes out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return Fail("not a hex digit at offset " + std::to_string(hi < 0 ? 2 * i : 2 * i + 1));
        // The shift binds tighter than the or, so "3c" gives 3 * 16 + 12 = 60.
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return out;
}

std::string Base64Encode(std::string_view data) {
    // Each started group of 3 bytes becomes 4 characters: 1 byte gives 4, 4 bytes give 8.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    if (data.empty()) return out;
    // The library also writes a terminating zero after the text, which falls on the string's own
    // terminator. The returned count leaves it out and so must match the string's size.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), Ptr(data), static_cast<int>(data.size()));
    PELOMIR_ASSERT(n == static_cast<int>(out.size()), "Base64 encoding failed");
    return out;
}

std::string Base64Encode(const Bytes& data) { return Base64Encode(AsText(data)); }

Result<Bytes> Base64Decode(std::string_view text) {
    // EVP_DecodeBlock skips whitespace and ignores what padding means, so the strict
    // checks are ours and the library only does the arithmetic.
    if (text.size() % 4 != 0) return Fail("Base64 length " + std::to_string(text.size()) + " is not a multiple of 4");
    size_t pad = 0;
    // The length is a multiple of 4 and not zero here, so the second to last character exists.
    if (!text.empty() && text.back() == '=') pad = (text[text.size() - 2] == '=') ? 2 : 1;
    // Stops before the padding, so an '=' anywhere else is refused, as are whitespace and line
    // breaks.
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (Base64Value(text[i]) < 0) return Fail("invalid Base64 character at offset " + std::to_string(i));
    if (pad > 0) {
        // The bits the padding hides must be zero, or two texts would decode the same.
        int last = Base64Value(text[text.size() - pad - 1]);
        // With one '=' the last character has 2 unused bits, with two it has 4. "TQ==" passes
        // because Q is 16, whose low four bits are zero; "TR==" fails because R is 17.
        if ((pad == 1 && (last & 0x3)) || (pad == 2 && (last & 0xF)))
            return Fail("Base64 text has non-zero bits before its padding");
    }
    if (text.empty()) return Bytes{};
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), Ptr(text), static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) != out.size()) return Fail("invalid Base64 text");
    // The library decodes padding as zero bytes and counts them, so they are cut off here: "TQ=="
    // yields 3 bytes, of which 1 is kept.
    out.resize(out.size() - pad);
    return out;
}

// The result is always longer than the plain text, because text that already fills its last block
// gets a whole block of padding. Empty text gives 16 bytes.
Result<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, std::string_view plain) {
    PELOMIR_TRY(CheckKeyIv(key, iv));
    Bytes out;
    if (!RunCbc(true, key, iv, Ptr(plain), plain.size(), out)) return Fail("AES-CBC encryption failed");
    return out;
}

Result<std::string> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher) {
    PELOMIR_TRY(CheckKeyIv(key, iv));
    // Padding guarantees at least one whole block, so an empty or uneven length is refused before
    // the cipher runs.
    if (cipher.empty() || cipher.size() % 16 != 0)
        return Fail("AES-CBC ciphertext length " + std::to_string(cipher.size()) + " is not a positive multiple of 16");
    Bytes out;
    if (!RunCbc(false, key, iv, cipher.data(), cipher.size(), out))
        return Fail("AES-CBC decryption failed (wrong key or damaged data)");
    return ToString(out);
}

// Hashes password and salt together, then rehashes the result until the iteration count is
// reached; a count of 1 or less means a single hash. Up to 20 bytes the output is a prefix of that
// hash.
Bytes Pbkdf1Sha1(std::string_view password, const Bytes& salt, int iterations, size_t length) {
    std::string seed(password);
    seed.append(AsText(salt));
    Bytes t = Sha1(seed);
    for (int i = 1; i < iterations; ++i) t = Sha1(AsText(t));
    Bytes out = t;
    // Longer output is extended by hashing the previous block followed by password and salt, once
    // per block without the iterations. For 48 bytes the buffer grows from 20 to 40 to 60 and is
    // then cut.
    while (out.size() < length) {
        std::string next(AsText(t));
        next += seed;
        t = Sha1(next);
        out.insert(out.end(), t.begin(), t.end());
    }
    out.resize(length);
    return out;
}

// An iteration count below 1 is raised to 1, and empty password or salt is replaced by a non-null
// pointer with length 0.
Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, int iterations, size_t length) {
    Bytes out(length);
    int ok = PKCS5_PBKDF2_HMAC(password.empty() ? "" : password.data(), static_cast<int>(password.size()),
                               salt.empty() ? kEmpty : salt.data(), static_cast<int>(salt.size()),
                               iterations < 1 ? 1 : iterations, EVP_sha256(), static_cast<int>(length), out.data());
    PELOMIR_ASSERT(ok == 1, "PBKDF2 failed");
    return out;
}

// Uses OpenSSL's cryptographic generator. A failure trips the assertion, so the zero-filled buffer
// is not handed out as random data.
Bytes RandomBytes(size_t n) {
    Bytes out(n);
    if (n == 0) return out;
    PELOMIR_ASSERT(RAND_bytes(out.data(), static_cast<int>(n)) == 1, "secure random generator failed");
    return out;
}

}  // namespace pelomir::platform::crypto
