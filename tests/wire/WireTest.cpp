/*
 * Pins the wire protocol from key to frame. A key is computed from the device and the time stamp,
 * a message is written as JSON with an empty SIGN, and the signature is taken over that text with
 * the key. FrameParser cuts the incoming stream at each terminator, and the readers turn the
 * pieces back into messages. Known answers, tables of edge cases and random streams each cover
 * part of that path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "wire/Wire.h"
#include "wire/KeyGenRequsetFormat.h"

using namespace pelomir;
using namespace pelomir::wire;

namespace {

// The worked example of docs/protocol.md.
constexpr const char* DEVICE = "pelomir-device-0001";
constexpr const char* STAMP = "1766476800000";
// The upper-case hex MD5 of DEVICE followed directly by STAMP, with no separator.
constexpr const char* KEY = "49C16E3CA5C0CC8E7F33582AD005A8E5";

MySocketRequest ExampleRedemption() {
    MySocketRequest r = MakeRedemptionRequest("abcd2345efgh6789");
    // A fixed NOISE keeps the text, and so its signature, the same on every run.
    r.NOISE = "0123456789abcdef0123456789abcdef";
    return r;
}

// Runs the openssl command on `data`; an empty result when it is not installed.
std::string OpenSsl(const std::string& args, const std::string& data) {
    // The process id keeps test programs running at the same time from sharing one input file.
    auto path = std::filesystem::temp_directory_path() / ("pelomir-kat-" + std::to_string(::getpid()));
    // Binary mode keeps the bytes exactly as they will be hashed, and the unnamed stream closes
    // here, before the command reads the file.
    std::ofstream(path, std::ios::binary) << data;
    std::string cmd = "openssl dgst " + args + " -r " + path.string() + " 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    std::filesystem::remove(path);
    // With -r the digest comes first, followed by a space and the file name. Empty output has no
    // space, so find gives npos and the result stays empty.
    out = out.substr(0, out.find(' '));
    // The command prints lower case while the protocol's hex is upper case. The cast matters
    // because toupper is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TEST(WireKnownAnswers, KeyAndSignaturesMatchTheOpensslCommand) {
    std::string key = *ComputeKey(DEVICE, STAMP);
    EXPECT_EQ(key, KEY);

    MySocketRequest hello{HANDSHAKE_ID, DEVICE, "00112233445566778899aabbccddeeff", ""};
    MySocketRequest redeem = ExampleRedemption();
    MySocketResponse ok{0, "OK", "aaaabbbbccccddddeeeeffff00001111", ""};
    MySocketResponse reply{1, "B4", "fedcba9876543210fedcba9876543210", ""};
    struct Case {
        // The text is written while SIGN is still empty, which is the form that gets signed.
        std::string unsignedText, ours, documented;
    } cases[] = {
        {WriteRequest(hello), SignRequest(hello, key), "45A1392C312696F3033180FCDF2A9CCFD69AFFCF0DAE76EE3F6AC38FF5DFED1C"},
        {WriteResponse(ok), SignResponse(ok, key), "321454D414575D010DD27A31CC6623B5782CD9FD09CBDF2AF5F44CF2BC820D9F"},
        {WriteRequest(redeem), SignRequest(redeem, key), "94B5DE717D8ADA1386574396744FD23E2FF8C155C33835CDA58E5D0004755D69"},
        {WriteResponse(reply), SignResponse(reply, key), "0E9BF707ECB58E760776FD98D249E41DC2F1E6FE5658162B49E8A1568BD7ED89"},
    };
    std::string md5 = OpenSsl("-md5", std::string(DEVICE) + STAMP);
    if (md5.empty()) GTEST_SKIP() << "the openssl command is not installed; only the documented values were checked";
    EXPECT_EQ(md5, KEY);
    for (auto& c : cases) {
        EXPECT_EQ(c.ours, c.documented) << c.unsignedText;
        // The key's hex characters are themselves the HMAC key; they are not decoded to bytes
        // first.
        EXPECT_EQ(OpenSsl("-sha256 -hmac " + key, c.unsignedText), c.ours) << c.unsignedText;
    }
}

TEST(WireFormat, RequestIsCompactInFixedOrderAndEmbedsTheContentAsAString) {
    // The content is JSON carried inside a JSON string, so its quotes are escaped once more. Order
    // and spacing are part of the contract, since the signature covers the text and not the parsed
    // values.
    EXPECT_EQ(WriteRequest(ExampleRedemption()),
              R"({"REQUEST_ID":-5,"REQUEST_CONTENT":"{\"REQUEST_ID\":0,\"GAME_ID\":\"pelomir\",\"GOODS_ID\":null,)"
              R"(\"REQUEST_CODE\":\"ABCD2345EFGH6789\",\"COUNT\":0,\"LENGTH\":0}",)"
              R"("NOISE":"0123456789abcdef0123456789abcdef","SIGN":""})");
    MySocketRequest quoted{7, "a\"b\\c 中文", "", ""};
    EXPECT_EQ(WriteRequest(quoted), R"({"REQUEST_ID":7,"REQUEST_CONTENT":"a\"b\\c 中文","NOISE":"","SIGN":""})");
    MySocketResponse greeting{GREETING_ID, STAMP, "", ""};
    EXPECT_EQ(WriteResponse(greeting), R"({"RESPONSE_ID":2147483647,"RESPONSE_CONTENT":"1766476800000","NOISE":"","SIGN":""})");
}

// A missing id reads as 0 and missing content as empty, but a member of the wrong type is an error
// and is not converted. Ids one past either end of the 32-bit range are refused, not wrapped.
TEST(WireFormat, ResponsesAreReadByNameWithMissingMembersEmpty) {
    struct Case {
        const char* text;
        bool ok;
        int32_t id;
        const char* content;
    } cases[] = {
        {R"({"SIGN":"X","RESPONSE_CONTENT":"B4","RESPONSE_ID":1})", true, 1, "B4"},
        {R"({"RESPONSE_CONTENT":"USED"})", true, 0, "USED"},
        {R"({})", true, 0, ""},
        {R"({"RESPONSE_ID":2147483647})", true, 2147483647, ""},
        {R"({"RESPONSE_ID":2147483648})", false, 0, ""},
        {R"({"RESPONSE_ID":-2147483649})", false, 0, ""},
        {R"({"RESPONSE_ID":"1"})", false, 0, ""},
        {R"({"RESPONSE_ID":1.5})", false, 0, ""},
        {R"({"RESPONSE_CONTENT":5})", false, 0, ""},
        {R"([1,2])", false, 0, ""},
        {R"({"RESPONSE_ID":1)", false, 0, ""},
        {"\xff\xfe", false, 0, ""},
    };
    for (auto& c : cases) {
        auto r = ReadResponse(c.text);
        ASSERT_EQ(r.ok(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(r->RESPONSE_ID, c.id) << c.text;
        EXPECT_EQ(r->RESPONSE_CONTENT, c.content) << c.text;
    }
}

TEST(WireSigning, VerificationIsExactAndCaseSensitive) {
    std::string key = *ComputeKey(DEVICE, STAMP);
    // Fresh noise makes a different signature on each run, so the test relies on no fixed value.
    MySocketResponse r{1, "B4", NewNoise(), ""};
    r.SIGN = SignResponse(r, key);
    EXPECT_TRUE(VerifyResponse(r, key));

    auto lower = r;
    for (char& c : lower.SIGN) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto tampered = r;
    tampered.RESPONSE_CONTENT = "B6";
    // One digit more in the stamp already gives another key, so a signature from one session does
    // not pass in another.
    auto otherKey = *ComputeKey(DEVICE, "1766476800001");
    auto empty = r;
    empty.SIGN.clear();
    EXPECT_FALSE(VerifyResponse(lower, key));
    EXPECT_FALSE(VerifyResponse(tampered, key));
    EXPECT_FALSE(VerifyResponse(r, otherKey));
    EXPECT_FALSE(VerifyResponse(empty, key));
    EXPECT_FALSE(ComputeKey("", "").ok());
    EXPECT_FALSE(ComputeSign("data", "").ok());
    EXPECT_FALSE(ComputeSign("", "key").ok());
}

TEST(WireSigning, NoiseIsFresh128BitLowerHex) {
    std::string a = NewNoise(), b = NewNoise();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 32u);
    for (char c : a) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a;
}

// After a cut the search starts anew behind the terminator. In the lookalike case the first <EOF>
// is found inside "<EO<EOF>F>", giving "<EO" and then "F>"; the two halves are never joined into a
// terminator.
TEST(FrameParser, SplitsAtEveryTerminatorAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> messages;
        size_t buffered;
    } cases[] = {
        {"one read", {"{a}<EOF>"}, {"{a}"}, 0},
        {"two in one read", {"{a}<EOF>{b}<EOF>"}, {"{a}", "{b}"}, 0},
        {"remainder kept", {"{a}<EOF>{b"}, {"{a}"}, 2},
        {"terminator across reads", {"{a}<E", "OF>{b}<", "EOF>"}, {"{a}", "{b}"}, 0},
        {"byte by byte", {"{", "a", "}", "<", "E", "O", "F", ">"}, {"{a}"}, 0},
        {"empty message", {"<EOF><EOF>x"}, {"", ""}, 1},
        {"lookalike is content", {"<EO<EOF>F><EOF>"}, {"<EO", "F>"}, 0},
    };
    for (auto& c : cases) {
        FrameParser p;
        std::vector<std::string> got;
        for (auto& r : c.reads) {
            // Messages are taken out after every read, so the buffered count at the end is just
            // the unfinished rest, such as 2 for "{b".
            ASSERT_TRUE(p.Feed(r)) << c.name;
            while (auto m = p.Next()) got.push_back(*m);
        }
        EXPECT_EQ(got, c.messages) << c.name;
        EXPECT_EQ(p.Buffered(), c.buffered) << c.name;
    }
}

TEST(FrameParser, AMessageOverTheLimitFailsTheStreamWhateverTheReads) {
    FrameParser p(16);
    ASSERT_TRUE(p.Feed("0123456789<EOF>"));
    // 16 bytes of content plus 3 that may begin a terminator still pass. The x then turns those 3
    // into content, making 20 bytes against a limit of 16. Once the stream has failed, even the
    // complete first message, which was not yet taken, is no longer handed out.
    ASSERT_TRUE(p.Feed("0123456789abcdef<EO"));  // the limit and a partial terminator
    EXPECT_FALSE(p.Feed("x"));
    EXPECT_TRUE(p.Failed());
    EXPECT_EQ(p.Next(), std::nullopt);

    FrameParser whole(16);  // too long but delivered with its terminator in one read
    // Feed accepts this read; the 19-byte message is found too long only when Next reaches it.
    ASSERT_TRUE(whole.Feed("0123456789abcdefXYZ<EOF>"));
    EXPECT_EQ(whole.Next(), std::nullopt);
    EXPECT_TRUE(whole.Failed());

    FrameParser many(16);  // many short messages are fine however much arrives at once
    std::string burst;
    // 1500 bytes arrive at once against a limit of 16, which shows that the limit holds per
    // message and not for the buffer.
    for (int i = 0; i < 100; ++i) burst += "0123456789<EOF>";
    ASSERT_TRUE(many.Feed(burst));
    int n = 0;
    while (many.Next()) ++n;
    EXPECT_EQ(n, 100);
}

// Bounded fuzzing: random messages cut at random points must come out exactly as a
// plain reference split gives them, and random bytes never break the readers.
TEST(FrameParserFuzz, RandomStreamsMatchTheReferenceSplit) {
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(20261223);
    // The length is given because the alphabet contains a zero byte, where a plain C string would
    // end. The terminator's own characters are included so that near misses and chance terminators
    // turn up.
    const std::string alphabet("<EOF>{}\"\\ab\x00\xff", 13);
    for (int round = 0; round < 2000; ++round) {
        std::string stream;
        int count = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < count; ++i) {
            int len = std::uniform_int_distribution<int>(0, 40)(rng);
            for (int k = 0; k < len; ++k) stream += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
            // About one message in four gets no terminator and runs into the next one, or is left
            // as the unfinished tail.
            if (std::uniform_int_distribution<int>(0, 3)(rng)) stream += "<EOF>";
        }
        std::vector<std::string> expected;
        size_t at = 0;
        // Steps over the 5 bytes of the terminator, so at the end `at` marks where the unfinished
        // tail begins.
        for (size_t p; (p = stream.find("<EOF>", at)) != std::string::npos; at = p + 5) expected.push_back(stream.substr(at, p - at));
        size_t limit = std::uniform_int_distribution<size_t>(8, 300)(rng);
        size_t tail = stream.size() - at, partial = 0;  // a tail ending in "<EO" may still be whole
        // Tries the longest possible start of a terminator first and never looks back beyond the
        // tail. For a tail "ab<EO" partial is 3, so only 2 bytes count against the limit.
        for (size_t n = std::min<size_t>(tail, 4); n > 0 && !partial; --n)
            if (stream.compare(stream.size() - n, n, std::string("<EOF>", n)) == 0) partial = n;
        bool tooLong = tail - partial > limit;
        for (auto& e : expected) tooLong = tooLong || e.size() > limit;

        FrameParser parser(limit);
        std::vector<std::string> got;
        bool ok = true;
        for (size_t pos = 0; pos < stream.size() && ok;) {
            // Reads of 1 to 12 bytes often split the 5-byte terminator.
            size_t n = std::uniform_int_distribution<size_t>(1, 12)(rng);
            n = std::min(n, stream.size() - pos);
            ok = parser.Feed(std::string_view(stream).substr(pos, n));
            pos += n;
            while (auto m = parser.Next()) {
                got.push_back(*m);
                (void)ReadRequest(*m);
                (void)ReadResponse(*m);
                (void)KeyGenHandler::KeyGenRequsetFormat::FromJson(*m);
            }
        }
        if (tooLong) {
            EXPECT_TRUE(parser.Failed()) << "round " << round;
            // How many messages come out before the failure depends on the cuts, but those that do
            // must match the first expected ones. The size check also keeps the index below in
            // range.
            ASSERT_LE(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
        } else {
            EXPECT_FALSE(parser.Failed()) << "round " << round;
            EXPECT_EQ(got, expected) << "round " << round;
            EXPECT_EQ(parser.Buffered(), stream.size() - at);
        }
    }
}
