// Known answers from the published vectors of each algorithm; the PBKDF1 extension
// past 20 bytes is pinned by values computed separately with the openssl command.
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Crypto.h"

using namespace pelomir::platform::crypto;

namespace {

// Meant for literals known to be valid hex, since the result is unwrapped without checking it
// first.
Bytes Hex(std::string_view h) { return FromHex(h).value(); }
// Takes any byte value, not just letters, which the HMAC keys and data below rely on.
std::string Rep(char c, size_t n) { return std::string(n, c); }

// A null digest means there is no expected value for that algorithm, and its check is skipped.
struct DigestCase {
    std::string input;
    const char* md5;
    const char* sha1;
};

// The input lengths matter. Both hashes work on 64-byte blocks and append a marker byte and an
// 8-byte length, so the 56-byte text no longer fits in one block with its padding and needs a
// second. The 80-byte text spreads its data over two blocks, and the million letters fill exactly
// 15,625 blocks, leaving the padding a block of its own.
TEST(Crypto, DigestsMatchPublishedVectors) {
    // MD5 from its RFC's test suite; SHA-1 from the FIPS examples where they exist.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", nullptr},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", nullptr},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
         nullptr},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", nullptr,
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {Rep('a', 1000000), nullptr, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters so that a failure does not print the million-letter input.
        SCOPED_TRACE(c.input.substr(0, 40));
        if (c.md5) {
            EXPECT_EQ(ToHex(Md5(c.input)), c.md5);
        }
        if (c.sha1) {
            EXPECT_EQ(ToHex(Sha1(c.input)), c.sha1);
        }
    }
    // The only direct check of SHA-256; the HMAC and PBKDF2 tests exercise it further.
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// HMAC pads a key shorter than the 64-byte block with zeros and hashes a longer one first. The
// keys of 4, 20 and 25 bytes take the first path, those of 131 bytes the second.
TEST(Crypto, HmacSha256MatchesRfcVectors) {
    struct Case {
        std::string key, data;
        const char* mac;
    };
    // Holds the 25 bytes 0x01 to 0x19, converted to a string below because the table stores keys
    // as text.
    Bytes key4 = Hex("0102030405060708090a0b0c0d0e0f10111213141516171819");
    const Case cases[] = {
        {Rep('\x0b', 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Rep('\xaa', 20), Rep('\xdd', 50), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {ToString(key4), Rep('\xcd', 50), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Rep('\xaa', 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Rep('\xaa', 131),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(HmacSha256(c.key, c.data)), c.mac) << c.data;
    // The truncated case: only the first 128 bits are specified.
    EXPECT_EQ(ToHex(HmacSha256(Rep('\x0c', 20), "Test With Truncation")).substr(0, 32),
              "a3b6167473100ee06e0c796c2955552b");
}

TEST(Crypto, AesCbcMatchesSp800Vectors) {
    // Four blocks of 16 bytes, so chaining from one block to the next is covered as well as the
    // use of the IV in the first.
    const std::string plain = ToString(Hex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"));
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    struct Case {
        // The key length selects the AES variant: 32 hex digits are 16 bytes for AES-128, 48 are
        // 24 bytes for AES-192, and 64 are 32 bytes for AES-256.
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
         "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Bytes cipher = AesCbcEncrypt(Hex(c.key), iv, plain).value();
        // The vectors have no padding; PKCS #7 adds one whole block after them.
        ASSERT_EQ(cipher.size(), 80u);
        // The size check above must stop the test on a mismatch, since this slice would run past
        // the end of a shorter result. The 16 bytes after the first 64 are the padding block,
        // which the vectors do not list.
        EXPECT_EQ(ToHex(Bytes(cipher.begin(), cipher.begin() + 64)), c.cipher);
        EXPECT_EQ(AesCbcDecrypt(Hex(c.key), iv, cipher).value(), plain);
    }
}

TEST(Crypto, AesCbcPaddingAndBadInputs) {
    const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c"), iv(16, 7);
    // Lengths on both sides of the 16-byte block boundary, plus the empty text.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 33u}) {
        std::string plain(n, 'x');
        Bytes c = AesCbcEncrypt(key, iv, plain).value();
        // Padding adds between 1 and 16 bytes, so the result is longer than the text: 0 and 15
        // give 16, 16 gives 32, and 33 gives 48.
        EXPECT_EQ(c.size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(AesCbcDecrypt(key, iv, c).value(), plain) << n;
    }
    // Each of these calls has a single fault. AES keys are 16, 24 or 32 bytes, so 15 is refused,
    // and the IV has to be one full block, so 8 is refused.
    EXPECT_FALSE(AesCbcEncrypt(Bytes(15, 1), iv, "x").ok());
    EXPECT_FALSE(AesCbcEncrypt(key, Bytes(8, 1), "x").ok());
    // Even an empty text encrypts to one block, so empty input cannot be valid ciphertext; nor can
    // 17 bytes, which is not a whole number of blocks.
    EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes{}).ok());
    EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes(17, 0)).ok());
    // A flipped last byte breaks the padding of the final block.
    Bytes c = AesCbcEncrypt(key, iv, "sixteen byte txt").value();
    // The text fills one block exactly, so the last block holds nothing but padding, and changing
    // one ciphertext byte scrambles that block when it is decrypted. A scrambled block could by
    // chance end in valid padding, but the key and IV are constants, so the outcome is the same on
    // each run.
    c.back() ^= 0x01;
    EXPECT_FALSE(AesCbcDecrypt(key, iv, c).ok());
}

TEST(Crypto, Base64MatchesRfcVectorsAndRejectsMalformedText) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, text] : vectors) {
        EXPECT_EQ(Base64Encode(std::string_view(plain)), text);
        EXPECT_EQ(ToString(Base64Decode(text).value()), plain);
    }
    // Contains a zero byte and bytes above 0x7f, which would expose code that stops at a
    // terminator or treats bytes as signed.
    const Bytes binary = {0x00, 0xff, 0xfe, 0x80, 0x7f};
    EXPECT_EQ(Base64Decode(Base64Encode(binary)).value(), binary);
    // Covers missing or misplaced padding, whitespace and a character outside the alphabet. Zh==
    // looks well formed but is refused for its leftover bits: one byte uses only the top two bits
    // of the second character, and h is 33, binary 100001, whose low four bits are not zero as
    // they are in g, 32.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zh==", "Zm9=Zm9v", "====", "Zm9*"})
        EXPECT_FALSE(Base64Decode(bad).ok()) << bad;
}

TEST(Crypto, HexRoundTripAndErrors) {
    // The leading zero byte and the low nibble of 0xa0 check that zeros are written out.
    const Bytes b = {0x00, 0x4f, 0xa0, 0xff};
    EXPECT_EQ(ToHex(b), "004fa0ff");
    EXPECT_EQ(ToHex(b, true), "004FA0FF");
    // Decoding accepts upper and lower case mixed in one string.
    EXPECT_EQ(FromHex("004FA0ff").value(), b);
    // Three digits do not make whole bytes, and z is not a hex digit.
    EXPECT_FALSE(FromHex("abc").ok());
    EXPECT_FALSE(FromHex("zz").ok());
}

// SHA-1 yields 20 bytes at a time, so 45 bytes take three blocks, the last cut to 5. The expected
// text is split at the same points.
TEST(Crypto, Pbkdf1KnownAnswers) {
    // Within 20 bytes it is plain PBKDF1 (the widely published SHA-1 vector).
    const Bytes salt = Hex("78578E5A5D63CB06");
    // The 16 bytes are the start of the first 20-byte block, so the longer answer below begins
    // with the same digits.
    EXPECT_EQ(ToHex(Pbkdf1Sha1("password", salt, 1000, 16)), "dc7fc17de96b3e3737e60afd334b0580");
    // Past 20 bytes: E0 = Tc, Ek = SHA1(Ek-1 || password || salt), computed with the
    // openssl command step by step.
    EXPECT_EQ(ToHex(Pbkdf1Sha1("password", salt, 1000, 45)),
              "dc7fc17de96b3e3737e60afd334b0580b4e35efe"
              "ecbb119d691baca9b28c2dbb4e5ffe29a4da6990"
              "cb918840b8");
    // The save file's per-value key of "KC": no salt, 100 iterations, 32 bytes.
    EXPECT_EQ(ToHex(Pbkdf1Sha1("KC", {}, 100, 32)),
              "6c6932ff712496d5ede0db5228ed25ec5bc9356a306b8247a0ab15ce5a1ca17d");
    // A prefix of a longer output is the shorter output.
    EXPECT_EQ(ToHex(Pbkdf1Sha1("KC", {}, 100, 20)), "6c6932ff712496d5ede0db5228ed25ec5bc9356a");
}

// An output of 64 bytes needs two 32-byte HMAC blocks, so the block counter is tested along with
// the iteration.
TEST(Crypto, Pbkdf2MatchesPublishedVectors) {
    // The PBKDF2-HMAC-SHA256 vectors published with the scrypt RFC.
    EXPECT_EQ(ToHex(Pbkdf2HmacSha256("passwd", ToBytes("salt"), 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // The iterations run separately for each of the two blocks, about 160,000 HMAC computations in
    // total, so this call takes far longer than the one above.
    EXPECT_EQ(ToHex(Pbkdf2HmacSha256("Password", ToBytes("NaCl"), 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(Crypto, RandomBytesAndConstantTimeEqual) {
    Bytes a = RandomBytes(32), b = RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);  // 2^-256 chance of a false failure
    EXPECT_TRUE(RandomBytes(0).empty());
    EXPECT_TRUE(ConstantTimeEqual(a, a));
    EXPECT_FALSE(ConstantTimeEqual(a, b));
    // A matching 31-byte prefix is not equality; the lengths have to agree too.
    EXPECT_FALSE(ConstantTimeEqual(a, Bytes(a.begin(), a.begin() + 31)));
}

}  // namespace
