// Our key-code server over loopback, spoken to by hand: the protocol, and peers that
// misbehave. Each bad peer must end in a defined reply or a closed connection, and a
// good client must still be served afterwards.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "wire/KeyGenRequsetFormat.h"
#include "platform/log/Log.h"
#include "support/LocalKeycodeServer.h"
#include "support/RawKeycodeClient.h"

using namespace pelomir;
using pelomir::server::ServerOptions;
using pelomir::testing::LocalKeycodeServer;
using pelomir::testing::RawKeycodeClient;
using pelomir::testing::Transport;

namespace {

constexpr const char* DEVICE = "device-under-test";

// Builds the body of a redemption request. The default game is the one the tests' minted codes are
// granted under; the same code sent with "another-game" must come back as NOT_FOUND.
std::string RedeemContent(const std::string& code, const std::string& game = "pelomir") {
    KeyGenHandler::KeyGenRequsetFormat f;
    f.REQUEST_CODE = code;
    f.GAME_ID = game;
    return f.ToJson();
}

// A client that has been greeted and has proved itself.
std::unique_ptr<RawKeycodeClient> Ready(uint16_t port, const std::string& device = DEVICE,
                                        Transport transport = Transport::Tcp) {
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only stand in functions
    // that return void. A failed connect or handshake therefore marks the test as failed but still
    // hands back a client, and the caller runs on with it.
    auto c = std::make_unique<RawKeycodeClient>(transport);
    EXPECT_TRUE(c->Connect(port));
    EXPECT_TRUE(c->Handshake(device));
    return c;
}

uint16_t PortFor(const LocalKeycodeServer& server, Transport t) {
    return t == Transport::Tcp ? server.Port() : server.WebSocketPort();
}

// The epilogue of the tests with bad peers. It mints a new code for each transport, so "B2" comes
// from a first grant and not from a repeat. The ASSERT leaves this helper only; the calling test
// continues.
void ExpectGoodClientServed(LocalKeycodeServer& server) {
    for (Transport t : {Transport::Tcp, Transport::WebSocket}) {
        auto code = server.Mint("B2", 1).front();
        auto c = Ready(PortFor(server, t), "good-client", t);
        auto r = c->Request(wire::REDEMPTION_ID, RedeemContent(code));
        ASSERT_TRUE(r.has_value()) << Name(t);
        EXPECT_EQ(r->RESPONSE_ID, 1) << Name(t);
        EXPECT_EQ(r->RESPONSE_CONTENT, "B2") << Name(t);
    }
}

// A masked client frame made by hand: the library would not write the broken ones.
std::string ClientFrame(uint8_t first, std::string_view payload, uint64_t announced) {
    // `announced` is kept apart from the payload's real size so that a frame can claim more than
    // it carries. `first` holds the FIN bit and the opcode: 0x81 is a final text frame, 0x82 a
    // final binary one.
    std::string f(1, static_cast<char>(first));
    // The three length forms of WebSocket, with the top bit of the length byte set to say
    // "masked". A length of 7 fits in the byte itself and gives 0x87; up to 65535 the marker 126
    // and two bytes follow; 65542 needs the marker 127 and eight bytes.
    if (announced < 126) {
        f += static_cast<char>(0x80 | announced);
    } else if (announced <= 0xffff) {
        f += static_cast<char>(0x80 | 126);
        f += static_cast<char>(announced >> 8);
        f += static_cast<char>(announced & 0xff);
    } else {
        f += static_cast<char>(0x80 | 127);
        // Big-endian, highest byte first: 65542 is written as 00 00 00 00 00 01 00 06, and 2^63 as
        // 80 followed by seven zero bytes.
        for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((announced >> shift) & 0xff);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    // The mask repeats every four bytes and the receiver undoes it with the same XOR: '{' (0x7b)
    // under 0x11 travels as 0x6a. Only the payload is masked, not the header.
    for (size_t i = 0; i < payload.size(); ++i) f += static_cast<char>(payload[i] ^ mask[i % 4]);
    return f;
}

// The parameter is the transport, so every TEST_P on this fixture runs once over plain TCP and
// once over WebSocket and must see the same behaviour on both.
class KeycodeServerOver : public ::testing::TestWithParam<Transport> {};

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char above 0x7f can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST_P(KeycodeServerOver, GreetsWithTheTimeThenAnswersSignedRepliesToVerifiedRequests) {
    ServerOptions o;
    // Ten requests go over this one connection, the handshake and the nine cases below. The burst
    // is set well above that so that none of them is answered with RATE_LIMITED.
    o.connectionBurst = 100;
    LocalKeycodeServer server(o);
    auto codes = server.Mint("B4", 1);
    // The handshake is done step by step here instead of through Ready(), so that the greeting
    // itself can be checked.
    RawKeycodeClient c(GetParam());
    ASSERT_TRUE(c.Connect(PortFor(server, GetParam())));
    auto greeting = c.ReadResponse();
    ASSERT_TRUE(greeting.has_value());
    EXPECT_EQ(greeting->RESPONSE_ID, 2147483647);
    // A time in seconds would have only ten digits and fail this bound, so the unit is checked
    // along with the clock.
    EXPECT_GT(std::stoll(greeting->RESPONSE_CONTENT), 1700000000000LL);  // Unix milliseconds
    // The stamp has to be in place before the key is computed, since the key is derived from the
    // device id and this connection's greeting. Request() then signs and verifies with that key.
    c.stamp = greeting->RESPONSE_CONTENT;
    c.key = *wire::ComputeKey(DEVICE, c.stamp);
    auto hello = c.Request(0, DEVICE);
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->RESPONSE_CONTENT, "OK");

    // The cases run in order on one connection, and the first has to come first: it redeems the
    // code, and the second relies on that to see a repeat. Reply id 1 marks delivered goods; id 0
    // covers both refusals and the plain "OK". After the handshake even a nonsensical request gets
    // a signed answer, not a disconnect.
    struct Case {
        int32_t id;
        std::string content;
        int32_t replyId;
        std::string reply;
    } cases[] = {
        {-5, RedeemContent(codes[0]), 1, "B4"},
        {-5, RedeemContent(codes[0]), 1, "B4"},  // the same device again: its first reply may have been lost
        {-5, RedeemContent("NOPE2345NOPE2345"), 0, "NOT_FOUND"},
        {-5, RedeemContent(Lower(codes[0])), 0, "NOT_FOUND"},  // codes are exact
        {-5, RedeemContent(codes[0], "another-game"), 0, "NOT_FOUND"},
        {-5, "not json", 0, "NOT_FOUND"},
        {-5, RedeemContent(std::string(200, 'A')), 0, "NOT_FOUND"},
        {0, DEVICE, 0, "OK"},
        {17, "", 0, "UNKNOWN_REQUEST"},
    };
    for (auto& k : cases) {
        auto r = c.Request(k.id, k.content);
        ASSERT_TRUE(r.has_value()) << k.content;  // Request() checks the signature
        EXPECT_EQ(r->RESPONSE_ID, k.replyId) << k.content;
        EXPECT_EQ(r->RESPONSE_CONTENT, k.reply) << k.content;
        EXPECT_EQ(r->NOISE.size(), 32u);
    }
    // Over the other transport, the code is just as used.
    auto t = GetParam() == Transport::Tcp ? Transport::WebSocket : Transport::Tcp;
    // The code was redeemed through the other port by another device. "USED" here shows that both
    // listeners work on one store, and that the repeat allowed above is tied to the device.
    auto other = Ready(PortFor(server, t), "another-device", t);
    EXPECT_EQ(other->Request(-5, RedeemContent(codes[0]))->RESPONSE_CONTENT, "USED");
}

TEST_P(KeycodeServerOver, HostilePeersAreCutOffWithoutAReplyAndOthersAreStillServed) {
    ServerOptions o;
    // Short limits let the silent cases finish quickly. The client waits of 3000 and 5000 ms below
    // are far longer, so a slow machine does not turn a time-out into a failure.
    o.handshakeTimeoutMs = 300;
    o.idleTimeoutMs = 300;
    LocalKeycodeServer server(o);
    // `act` runs once the greeting has been read and `stamp` set. An action that signs something
    // must first set `key` itself.
    struct Case {
        const char* name;
        std::function<void(RawKeycodeClient&)> act;
    } cases[] = {
        {"64 KiB without a terminator", [](RawKeycodeClient& c) { c.SendRaw(std::string(64 * 1024 + 1, 'a')); }},
        {"bad JSON", [](RawKeycodeClient& c) { c.SendRaw("{\"REQUEST_ID\":<EOF>"); }},
        {"JSON that is not an object", [](RawKeycodeClient& c) { c.SendRaw("[0]<EOF>"); }},
        {"redemption before the handshake",
         [](RawKeycodeClient& c) {
             // Key and signature are both right here, so the missing handshake is the only reason
             // left to refuse the message.
             c.key = *wire::ComputeKey(DEVICE, c.stamp);
             c.SendRaw(c.Signed(-5, RedeemContent("X")));
         }},
        {"handshake in lower-case hex",
         [](RawKeycodeClient& c) {
             c.key = *wire::ComputeKey(DEVICE, c.stamp);
             // The signature is computed while SIGN is still empty and filled in afterwards. Only
             // the case of its hex digits differs from a valid one, which shows that the
             // comparison is exact.
             MySocketRequest r{0, DEVICE, wire::NewNoise(), ""};
             r.SIGN = Lower(wire::SignRequest(r, c.key));
             c.SendRaw(wire::WriteRequest(r) + "<EOF>");
         }},
        {"handshake under another key",
         [](RawKeycodeClient& c) {
             // The key is derived from the stamp "1" instead of the greeting's, so a signature
             // made for one greeting is of no use under another.
             c.key = *wire::ComputeKey(DEVICE, "1");
             c.SendRaw(c.Signed(0, DEVICE));
         }},
        {"device id with a control character",
         [](RawKeycodeClient& c) {
             std::string device = std::string("dev") + '\x01';
             // The key and the signature are computed from the same odd device id and agree with
             // it; only the control character can be the reason to refuse.
             c.key = *wire::ComputeKey(device, c.stamp);
             c.SendRaw(c.Signed(0, device));
         }},
        {"a request unsigned after the handshake",
         [](RawKeycodeClient& c) {
             c.key = *wire::ComputeKey(DEVICE, c.stamp);
             c.SendRaw(c.Signed(0, DEVICE));
             // Takes the "OK" of the valid handshake off the connection. The unsigned request that
             // follows has empty NOISE and SIGN fields, so having proved itself once does not
             // excuse a peer from signing later messages.
             c.ReadFrame();
             c.SendRaw(wire::WriteRequest({-5, RedeemContent("X"), "", ""}) + "<EOF>");
         }},
        {"half a message, then silence", [](RawKeycodeClient& c) { c.SendRaw("{\"REQUEST_ID\":0"); }},
        {"a byte at a time, never a whole message",
         [](RawKeycodeClient& c) {
             // Thirty bytes at 25 ms apart take about 750 ms, well past the 300 ms limit, so the
             // cut can come while bytes are still arriving. SendRaw then returns false and ends
             // the loop early.
             for (int i = 0; i < 30 && c.SendRaw("{"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
         }},
    };
    for (auto& k : cases) {
        RawKeycodeClient c(GetParam());
        ASSERT_TRUE(c.Connect(PortFor(server, GetParam()))) << k.name;
        auto greeting = c.ReadResponse();
        ASSERT_TRUE(greeting.has_value()) << k.name;
        c.stamp = greeting->RESPONSE_CONTENT;
        k.act(c);
        bool sawReply = false;
        // ReadFrame comes back empty both when the connection closes and when the wait runs out;
        // WaitClosed below tells the two apart. The unsigned case has already read its handshake
        // reply and is judged by the close alone.
        if (std::string(k.name) != "a request unsigned after the handshake") sawReply = c.ReadFrame(3000).has_value();
        EXPECT_FALSE(sawReply) << k.name;
        EXPECT_TRUE(c.WaitClosed(5000)) << k.name;
    }
    // Read before ExpectGoodClientServed, whose two redemptions would raise `granted`. The drop
    // counts are lower bounds because cases such as the redemption before the handshake may be
    // booked under either reason.
    auto& n = server.Counters();
    EXPECT_GE(n.droppedBadFrame.load(), 3u);
    EXPECT_GE(n.droppedBadSignature.load(), 3u);
    EXPECT_GE(n.droppedIdle.load(), 2u);
    EXPECT_EQ(n.granted.load(), 0u);
    ExpectGoodClientServed(server);
}

// What only a WebSocket peer can get wrong: the upgrade and the framing. `upgraded`
// cases break the protocol after a proper upgrade and greeting.
TEST(KeycodeServer, WebSocketPeersThatBreakTheProtocolAreCutOff) {
    ServerOptions o;
    o.handshakeTimeoutMs = 300;
    o.idleTimeoutMs = 300;
    LocalKeycodeServer server(o);
    // The blank line that ends an HTTP header is left out on purpose: cases append further headers
    // and then the blank line, and the string sent as it stands is the upgrade that never ends.
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    struct Case {
        const char* name;
        bool upgraded;
        // The oversized frames carry a single payload byte, so the server has to refuse on the
        // announced length without waiting for the data. 64 * 1024 + 6 is 65542, one more than 64
        // KiB plus the five characters of the terminator. In the unmasked frame the second byte,
        // 0x02, lacks the mask bit; 0x83 is the reserved opcode 3 and 0x80 a continuation.
        std::string bytes;
        bool idle;  // ends by the time-out rather than at once
    } cases[] = {
        {"plain TCP talk to the WebSocket port", false, "{\"REQUEST_ID\":0}<EOF>", true},
        {"an HTTP request that is no upgrade", false, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false},
        {"an upgrade with a body", false, upgrade + "Content-Length: 1000000\r\n\r\n" + std::string(4096, 'x'), false},
        {"upgrade headers over 16 kB", false, upgrade + "X-Fill: " + std::string(20000, 'a') + "\r\n\r\n", false},
        {"an upgrade that never ends", false, upgrade, true},
        {"a frame announcing 2^63 bytes", true, ClientFrame(0x81, "{", uint64_t(1) << 63), false},
        {"a frame just over the message limit", true, ClientFrame(0x82, "{", 64 * 1024 + 6), false},
        {"an unmasked frame", true, std::string("\x81\x02{}", 4), false},
        {"text that is not UTF-8", true, ClientFrame(0x81, "\xff\xfe<EOF>", 7), false},
        {"a reserved opcode", true, ClientFrame(0x83, "x", 1), false},
        {"a continuation with nothing to continue", true, ClientFrame(0x80, "x", 1), false},
    };
    for (auto& k : cases) {
        // Cases that fail before the upgrade use a plain TCP client on the WebSocket port, so
        // their bytes are the first thing the server hears.
        RawKeycodeClient c(k.upgraded ? Transport::WebSocket : Transport::Tcp);
        ASSERT_TRUE(c.Connect(server.WebSocketPort())) << k.name;
        if (k.upgraded) {
            // Once the greeting is out of the way, any frame read further down could only be an
            // answer to the bad bytes.
            ASSERT_TRUE(c.ReadResponse().has_value()) << k.name;  // the greeting
        }
        // The counter separates the two endings: a peer that should be refused at once but merely
        // runs into the time-out raises droppedIdle instead and fails the case.
        auto& counter = k.idle ? server.Counters().droppedIdle : server.Counters().droppedBadFrame;
        auto before = counter.load();
        c.SendBytes(k.bytes);
        EXPECT_FALSE(c.ReadFrame(k.idle ? 2000 : 1000).has_value()) << k.name;
        EXPECT_TRUE(c.WaitClosed(5000)) << k.name;
        // Exactly one more, so a drop is booked once and under the expected reason. The value is
        // read after the close was seen, which relies on the server counting a drop before it
        // closes the connection.
        EXPECT_EQ(counter.load(), before + 1) << k.name;
    }
    EXPECT_EQ(server.Counters().handshakes.load(), 0u);
    ExpectGoodClientServed(server);
}

TEST(KeycodeServer, FloodsOfWrongCodesAreRateLimitedAndDelayed) {
    ServerOptions o;
    // At this rate practically nothing flows back during the test, so the replies depend on the
    // bursts alone: 6 for a connection, 9 for the address. Handshakes take nothing from either, or
    // fewer than six wrong codes would be answered NOT_FOUND.
    o.connectionRate = 0.001;  // the burst only
    o.connectionBurst = 6;
    o.addressRate = 0.001;
    o.addressBurst = 9;
    o.failuresBeforeDelay = 2;
    o.failureDelayMs = 20;
    o.maxFailureDelayMs = 40;
    LocalKeycodeServer server(o);
    auto a = Ready(server.Port());
    std::vector<std::string> replies;
    for (int i = 0; i < 8; ++i) replies.push_back(a->Request(-5, RedeemContent("WRONG" + std::to_string(i)))->RESPONSE_CONTENT);
    EXPECT_EQ(replies, (std::vector<std::string>{"NOT_FOUND", "NOT_FOUND", "NOT_FOUND", "NOT_FOUND", "NOT_FOUND",
                                                 "NOT_FOUND", "RATE_LIMITED", "RATE_LIMITED"}));
    // Six of the eight requests reached the store and failed; the third to the sixth were delayed,
    // which makes four. Rate-limited requests do not add to the count. It has to be read before
    // `b` produces failures of its own.
    EXPECT_EQ(server.Counters().delayed.load(), 4u);  // every failure past the second

    // A second connection from the same address has its own bucket but shares the address's.
    auto b = Ready(server.Port());
    replies.clear();
    for (int i = 0; i < 5; ++i) replies.push_back(b->Request(-5, RedeemContent("AGAIN" + std::to_string(i)))->RESPONSE_CONTENT);
    // The address started with 9 and `a` used 6, which leaves 3 for `b` although its own bucket
    // holds 6. The two requests refused to `a` took nothing from the address, or fewer than three
    // would be left.
    EXPECT_EQ(replies, (std::vector<std::string>{"NOT_FOUND", "NOT_FOUND", "NOT_FOUND", "RATE_LIMITED", "RATE_LIMITED"}));
    // Two refusals on each connection.
    EXPECT_EQ(server.Counters().rateLimited.load(), 4u);
}

// When slots run short the longest-idle connection of the address holding most makes
// room: a host holding every slot cannot lock others out, nor the newcomers of its own
// address; a connection waiting for its redemption is never the one to go.
TEST(KeycodeServer, FullSlotsMakeRoomFromTheLongestIdleConnectionOfTheBiggestHolder) {
    // Only the limit of 4 can be reached in each case; the 100 keeps the other limit out of play.
    struct Case {
        const char* name;
        size_t maxConnections, perAddress;
        const char* newcomer;
    } cases[] = {
        {"server full, another address comes", 4, 100, "127.0.0.3"},
        {"address full, the same address comes", 100, 4, "127.0.0.2"},
    };
    for (auto& k : cases) {
        ServerOptions o;
        o.maxConnections = k.maxConnections;
        o.maxConnectionsPerAddress = k.perAddress;
        o.connectionBurst = 100;
        LocalKeycodeServer server(o);
        auto code = server.Mint("B3", 1).front();
        RawKeycodeClient small;  // one more address with one connection, never the victim
        if (k.maxConnections == 4) {
            // Connected first and silent after its handshake, this client is idle longer than any
            // of the hog's. It must survive all the same, because the victim is looked for at the
            // address with the most connections. The separate 127.0.0.x addresses all belong to
            // loopback on Linux.
            ASSERT_TRUE(small.Connect(server.Port(), "127.0.0.4")) << k.name;
            ASSERT_TRUE(small.Handshake(DEVICE)) << k.name;
        }
        std::vector<std::unique_ptr<RawKeycodeClient>> hog;
        // Fills the server exactly. With the whole server limited to 4, `small` has one slot and
        // the hog takes 3; with the address limited to 4, the hog takes all 4.
        size_t hogSize = std::min(k.maxConnections, k.perAddress) - (k.maxConnections == 4 ? 1 : 0);
        for (size_t i = 0; i < hogSize; ++i) {
            hog.push_back(std::make_unique<RawKeycodeClient>());
            ASSERT_TRUE(hog.back()->Connect(server.Port(), "127.0.0.2")) << k.name;
            ASSERT_TRUE(hog.back()->Handshake(DEVICE)) << k.name;
        }
        // All but the second have spoken since: the second is the longest idle.
        for (size_t i = 0; i < hog.size(); ++i)
            if (i != 1) {
                // A repeated handshake request is a harmless way to be active: it is answered "OK"
                // and uses up no code.
                ASSERT_EQ(hog[i]->Request(0, DEVICE)->RESPONSE_CONTENT, "OK") << k.name;
            }
        RawKeycodeClient newcomer;
        ASSERT_TRUE(newcomer.Connect(server.Port(), k.newcomer)) << k.name;
        ASSERT_TRUE(newcomer.Handshake("newcomer")) << k.name;
        EXPECT_TRUE(hog[1]->WaitClosed()) << k.name;
        EXPECT_EQ(newcomer.Request(-5, RedeemContent(code))->RESPONSE_CONTENT, "B3") << k.name;
        // Room was made by one eviction and nobody was turned away. A second eviction would show
        // here as well as in the checks on the remaining connections below.
        EXPECT_EQ(server.Counters().refused.load(), 0u) << k.name;
        EXPECT_EQ(server.Counters().evicted.load(), 1u) << k.name;
        if (k.maxConnections == 4) {
            EXPECT_EQ(small.Request(0, DEVICE)->RESPONSE_CONTENT, "OK") << k.name;
        }
        for (size_t i = 0; i < hog.size(); ++i) {
            if (i == 1) continue;
            EXPECT_EQ(hog[i]->Request(0, DEVICE)->RESPONSE_CONTENT, "OK") << k.name << " " << i;
        }
    }
}

TEST(KeycodeServer, OfManySimultaneousRedemptionsOfOneCodeExactlyOneGetsTheGoods) {
    ServerOptions o;
    // All 24 clients come from the same loopback address and share its bucket, so it is made large
    // enough to keep RATE_LIMITED out of the replies.
    o.addressBurst = 1000;
    LocalKeycodeServer server(o, {}, 2);
    auto code = server.Mint("B5", 1).front();
    constexpr int CLIENTS = 24;
    std::vector<std::unique_ptr<RawKeycodeClient>> clients;
    // The handshakes are finished before any thread starts, so the redemptions arrive close
    // together. Each client needs its own device id: a second request from the winning device
    // would be given the goods again as a repeat.
    for (int i = 0; i < CLIENTS; ++i) clients.push_back(Ready(server.Port(), "device-" + std::to_string(i)));
    // Sized in advance, with each thread writing its own element, so no lock is needed until the
    // threads are joined.
    std::vector<std::string> got(CLIENTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; ++i)
        threads.emplace_back([&, i] {
            auto r = clients[i]->Request(-5, RedeemContent(code));
            got[i] = r ? r->RESPONSE_CONTENT : "no reply";
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::count(got.begin(), got.end(), "B5"), 1);
    // One "B5" and 23 "USED" account for all 24 clients; a missing reply or any other answer
    // breaks one of the two counts.
    EXPECT_EQ(std::count(got.begin(), got.end(), "USED"), CLIENTS - 1);
}

// Bounded fuzzing of the server's parser and handlers: valid messages mutated at
// random, over many connections. The server must live and keep serving.
TEST_P(KeycodeServerOver, SurvivesMutatedAndRandomMessages) {
    ServerOptions o;
    o.handshakeTimeoutMs = 200;
    o.idleTimeoutMs = 200;
    // With rate limits and failure delays out of the way, the messages reach the parser and the
    // handlers instead of being turned away or slowed down.
    o.addressBurst = 100000;
    o.connectionBurst = 100000;
    o.failuresBeforeDelay = 1000000;
    LocalKeycodeServer server(o);
    // A fixed seed repeats the same sequence of random numbers, which helps to reproduce a
    // failure. Timing still has a say, since a failed send ends a round early and shifts the later
    // draws.
    std::mt19937 rng(7);
    auto mutate = [&](std::string s) {
        int edits = std::uniform_int_distribution<int>(1, 4)(rng);
        // The check for an empty string has to come first: an erase may have removed everything,
        // and s.size() - 1 would then wrap round to a huge index.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
            switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
                case 0: s[at] = static_cast<char>(rng()); break;
                case 1: s.erase(at, std::uniform_int_distribution<size_t>(1, 8)(rng)); break;
                case 2: s.insert(at, std::string(std::uniform_int_distribution<size_t>(1, 8)(rng), static_cast<char>(rng()))); break;
                // Cuts one message into two for the server's framing, so that broken halves are
                // tried too. The erase above may ask for more characters than are left;
                // std::string stops at the end.
                case 3: s.insert(at, "<EOF>"); break;
            }
        }
        return s;
    };
    for (int round = 0; round < 150; ++round) {
        RawKeycodeClient c(GetParam());
        ASSERT_TRUE(c.Connect(PortFor(server, GetParam())));
        // Even rounds fuzz a connection that has proved itself, odd rounds one that has not. The
        // second kind reads the greeting itself, because Handshake(), which otherwise does so, is
        // not called.
        bool proved = round % 2 == 0 && c.Handshake(DEVICE);
        if (!proved) {
            auto g = c.ReadResponse();
            if (g) c.stamp = g->RESPONSE_CONTENT;
            c.key = *wire::ComputeKey(DEVICE, c.stamp.empty() ? "0" : c.stamp);
        }
        for (int m = 0; m < 4; ++m) {
            // On an unproved connection the first message is a mutated handshake and the rest are
            // redemptions. The message is signed before it is mutated, so most of it is valid and
            // gets further than pure noise would.
            std::string msg = proved || m > 0 ? c.Signed(-5, RedeemContent("FUZZ" + std::to_string(m))) : c.Signed(0, DEVICE);
            if (!c.SendRaw(mutate(msg))) break;
        }
        // About half the clients leave at once, possibly while the server is still working on
        // their messages. The others wait up to a second, long enough for the 200 ms time-outs to
        // close the connection.
        c.WaitClosed(std::uniform_int_distribution<int>(0, 1)(rng) ? 0 : 1000);
    }
    ExpectGoodClientServed(server);
}

TEST(KeycodeServerCommand, MintPrintsOnlyTheCodesAndTheAdminCommandsWork) {
    pelomir::testing::TempDir dir;
    std::string db = (dir.Path() / "codes.sqlite").string();
    // Runs the real server program through the shell on the test's own database. Standard error is
    // thrown away, so the result holds standard output alone; `rc` becomes -1 if the program could
    // not be started or did not exit normally.
    auto run = [&](const std::string& args, int* rc = nullptr) {
        std::string out;
        std::string cmd = std::string(KEYCODE_SERVER) + " " + args + " --db " + db + " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        int status = p ? ::pclose(p) : -1;
        if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    };
    int rc = -1;
    std::string minted = run("mint --goods B4 --count 5", &rc);
    EXPECT_EQ(rc, 0);
    std::vector<std::string> codes;
    // Each line counts as one code. A log line or heading on standard output would become an extra
    // entry and fail the size check, which is what keeps the output usable in scripts.
    for (size_t at = 0, nl; (nl = minted.find('\n', at)) != std::string::npos; at = nl + 1) codes.push_back(minted.substr(at, nl - at));
    ASSERT_EQ(codes.size(), 5u) << minted;
    for (auto& c : codes) EXPECT_EQ(c.find_first_not_of(server::CODE_ALPHABET), std::string::npos) << c;
    EXPECT_EQ(run("revoke " + codes[0], &rc), "");
    EXPECT_EQ(rc, 0);
    run("revoke NOSUCHCODE", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(run("list").find(codes[0] + "\tB4\trevoked"), std::string::npos);
    // Five codes minted and one revoked leave 4 fresh, 0 used and 1 revoked. The failed revoke of
    // an unknown code has changed nothing.
    EXPECT_EQ(run("stats"), "goods\tfresh\tused\trevoked\nB4\t4\t0\t1\nredemptions\t0\n");
    run("mint --goods B9 --count 1", &rc);
    EXPECT_EQ(rc, 1);
}

// Stopping while peers are still connecting: every connection accepted before the
// listener closed is closed by the stop itself, none is left to run into its time-out.
TEST(KeycodeServer, StopClosesConnectionsAcceptedWhileStopping) {
    // The test hunts for a race between accepting and stopping, so it is repeated; a single round
    // could easily miss the moment.
    for (int round = 0; round < 20; ++round) {
        ServerOptions o;
        // A connection forgotten by the stop would end through this time-out and be counted in
        // droppedIdle. The high connection limits below rule out refusals and evictions as other
        // ways to end.
        o.handshakeTimeoutMs = 1500;
        o.maxConnectionsPerAddress = 100000;
        o.maxConnections = 100000;
        LocalKeycodeServer server(o);
        std::atomic<bool> go{true};
        std::vector<std::thread> connectors;
        // One list for each thread, so they can fill them without a lock. The cap of 200 each
        // bounds the sockets open in this process, which holds both ends of every connection.
        std::vector<std::vector<int>> fds(4);
        for (int t = 0; t < 4; ++t)
            connectors.emplace_back([&, t] {
                while (go && fds[t].size() < 200) {
                    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                    sockaddr_in a{};
                    a.sin_family = AF_INET;
                    a.sin_port = htons(server.Port());
                    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    // A refused connect is the normal end of a thread here: it means that the
                    // listener has closed.
                    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                        ::close(fd);
                        break;
                    }
                    fds[t].push_back(fd);
                }
            });
        while (server.Counters().accepted.load() < 50) std::this_thread::yield();
        server.Stop();
        go = false;
        for (auto& t : connectors) t.join();
        // Closed only after Stop() has returned. Closing earlier would let a connection end
        // because its peer left, and hide one that the stop had overlooked.
        for (auto& list : fds)
            for (int fd : list) ::close(fd);
        ASSERT_EQ(server.Counters().droppedIdle.load(), 0u) << "round " << round;
    }
}

// Out of file descriptors, the listener waits a moment before it accepts again instead
// of spinning on the same refusal (and filling the log with it): each failed accept is
// followed by one pause and one log line, counted by the server, not by the clock.
TEST(KeycodeServer, RunningOutOfFileDescriptorsPausesTheListener) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own for its checks";
#endif
    LocalKeycodeServer server;
    platform::LogCapture log;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number, a good measure of how many are in use. The
    // limit applies to the numbers themselves, so setting it 40 higher leaves room for about 40
    // more, enough to connect and soon exhausted.
    int highest = ::dup(0);
    ::close(highest);
    rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    low.rlim_cur = static_cast<rlim_t>(highest + 40);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fds;
    for (;;) {  // every descriptor goes; connections wait in the backlog
        // Client and server share this process's descriptor table, so this loop and the listener
        // use it up together. Connects succeed without an accept because the kernel completes them
        // in the backlog.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) break;
        fds.push_back(fd);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server.Port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
    }
    auto& n = server.Counters();
    // Waits for the first pause while descriptors are still scarce, for roughly ten seconds at
    // most.
    for (int i = 0; i < 10000 && n.acceptPaused.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Descriptors and limit are given back before the good client comes, since both it and the
    // server need new ones.
    for (int fd : fds) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ExpectGoodClientServed(server);  // accepted after the last pause: the counts stand still
    EXPECT_GE(n.acceptFailed.load(), 1u);
    EXPECT_EQ(n.acceptPaused.load(), n.acceptFailed.load());
    EXPECT_EQ(log.Count("out of file descriptors"), n.acceptFailed.load());
}

namespace {

// A store whose commits wait until the test opens the gate: a redemption is then
// certainly on its way while the server stops.
struct Gate {
    // Guards `open` and `entered`. The one condition variable serves both directions: the store
    // reports that a batch has arrived, and the test reports that the gate is open.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int entered = 0;
};

// Passes everything on to the inner store and holds back redemptions alone. The gate is only
// referenced, so it must outlive the store; the test declares it before the queue that uses the
// store.
class GatedStore final : public server::CodeStore {
public:
    GatedStore(std::unique_ptr<server::CodeStore> inner, Gate& gate) : inner_(std::move(inner)), gate_(gate) {}
    std::string Kind() const override { return inner_->Kind(); }
    Result<std::vector<std::string>> Insert(const std::vector<std::string>& c, const std::string& g, int64_t t) override {
        return inner_->Insert(c, g, t);
    }
    Result<std::vector<server::RedeemResult>> RedeemBatch(const std::vector<server::RedeemAttempt>& a) override {
        std::unique_lock lock(gate_.m);
        // Counted and announced before the wait, so the test can tell that a batch is held here.
        // Waiting releases the mutex, which lets the test take it to open the gate. A batch that
        // comes later finds `open` set and passes straight through.
        ++gate_.entered;
        gate_.cv.notify_all();
        gate_.cv.wait(lock, [&] { return gate_.open; });
        return inner_->RedeemBatch(a);
    }
    Result<std::vector<server::CodeRow>> List() override { return inner_->List(); }
    Result<bool> Revoke(const std::string& code) override { return inner_->Revoke(code); }
    Result<std::vector<server::GoodsStats>> Stats() override { return inner_->Stats(); }
    Result<int64_t> RedemptionCount() override { return inner_->RedemptionCount(); }

private:
    std::unique_ptr<server::CodeStore> inner_;
    Gate& gate_;
};

}  // namespace

// A stop lets the redemption being committed answer before its connection closes; the
// request queued behind it is not taken (its code stays fresh), idle peers go at once.
TEST_P(KeycodeServerOver, StopAnswersTheRedemptionOnItsWayAndTakesNoNewOne) {
    pelomir::testing::TempDir dir;
    std::string db = (dir.Path() / "codes.sqlite").string();
    // The store used for minting is a temporary and is closed at the end of this statement, before
    // the queue opens the same database.
    std::vector<std::string> codes = *server::MintCodes(**server::OpenStore(db), "B4", 2, 1);
    Gate gate;
    server::RedeemQueue queue;
    ASSERT_TRUE(queue
                    .Start(
                        [&]() -> Result<std::unique_ptr<server::CodeStore>> {
                            auto s = server::OpenStore(db);
                            if (!s) return s.failure();
                            return std::unique_ptr<server::CodeStore>(std::make_unique<GatedStore>(std::move(*s), gate));
                        },
                        1, 512)
                    .ok());
    ServerOptions o;
    // Port 0 lets the system choose a free port, so the real numbers have to be read back after
    // Start().
    o.port = 0;
    o.webSocketPort = 0;
    server::KeyCodeServer srv(o, queue);
    ASSERT_TRUE(srv.Start().ok());
    uint16_t port = GetParam() == Transport::Tcp ? srv.Port() : srv.WebSocketPort();
    auto busy = Ready(port, "busy-device", GetParam());
    auto idle = Ready(port, "idle-device", GetParam());
    // Both requests go out in one send, so the second follows right behind the first while that
    // one is held at the gate.
    ASSERT_TRUE(busy->SendRaw(busy->Signed(-5, RedeemContent(codes[0])) + busy->Signed(-5, RedeemContent(codes[1]))));
    {
        std::unique_lock lock(gate.m);
        // From here on the first redemption is certainly inside the store. The count must be
        // exactly 1: the connection's second request may not be handed over while the first is
        // unanswered.
        ASSERT_TRUE(gate.cv.wait_for(lock, std::chrono::seconds(5), [&] { return gate.entered == 1; }));
    }
    // Stop() needs its own thread because it has to wait for the held redemption, which this
    // thread releases further down.
    std::thread stopper([&] { srv.Stop(); });
    // The idle connection closes while the gate is still shut. That proves the stop is under way
    // before the redemption can finish.
    EXPECT_TRUE(idle->WaitClosed());
    {
        std::lock_guard lock(gate.m);
        // Changed under the mutex, so that the store cannot check the flag, find it false and then
        // miss the notification just before it goes to sleep.
        gate.open = true;
    }
    gate.cv.notify_all();
    auto reply = busy->ReadResponse();
    ASSERT_TRUE(reply.has_value());
    // The reply was read without Request(), so its signature has to be checked by hand.
    EXPECT_TRUE(wire::VerifyResponse(*reply, busy->key));
    EXPECT_EQ(reply->RESPONSE_CONTENT, "B4");
    EXPECT_TRUE(busy->WaitClosed());
    stopper.join();
    queue.Stop();
    EXPECT_EQ(srv.Counters().droppedAtStop.load(), 0u);
    // Opens the database afresh after server and queue have stopped. Only the first code may carry
    // a redemption time; the second must still be fresh for its owner to use later.
    auto rows = *(*server::OpenStore(db))->List();
    for (auto& r : rows) EXPECT_EQ(r.redeemedMs.has_value(), r.code == codes[0]) << r.code;
}

// The transport's name becomes part of the test name, so a failure shows at once over which
// transport it happened.
INSTANTIATE_TEST_SUITE_P(Transports, KeycodeServerOver, ::testing::Values(Transport::Tcp, Transport::WebSocket),
                         [](const ::testing::TestParamInfo<Transport>& info) { return std::string(Name(info.param)); });
