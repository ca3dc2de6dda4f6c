// The key-code client against our real server and against scripted peers over
// loopback. Real sockets and threads: waits are bounded; frames are stepped meanwhile.
#include <gtest/gtest.h>

#include <future>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>
#include <utility>

#include "MyServerClient/ClientController.h"
#include "MyServerClient/ClientDispatcher.h"
#include "wire/KeyGenRequsetFormat.h"
#include "platform/device/DeviceInfo.h"
#include "support/LocalKeycodeServer.h"
#include "support/RawKeycodeClient.h"
#include "testing/TestWorld.h"
#include "MyServerClient/redeem/GrantedCodes.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"

using namespace pelomir;
using pelomir::testing::LocalKeycodeServer;
using pelomir::testing::RawKeycodeClient;
using pelomir::testing::TestWorld;

namespace {

// Both sides derive the signing key from this id: the client through the device facts, the
// scripted peers through ComputeKey.
constexpr const char* DEVICE = "test-device-42";

// Records which callbacks ran for one request, and in what order. The callbacks hold it by
// reference, so it must stay alive until the request has ended.
struct Outcome {
    int success = 0, fail = 0, connectionFail = 0;
    int offMainThread = 0;  // callbacks that ran anywhere but the test's main thread
    std::vector<std::string> order;  // "S", "F", "C" as they ran
    MySocketResponse response;
    int Total() const { return success + fail + connectionFail; }
};

// One game world with the client started; settings point at `port`.
class Harness {
public:
    // The device id is set before the client starts, and the settings are replaced before a test
    // queues its first request. The three waits are in milliseconds, and tests shorten the one
    // they want to see expire.
    explicit Harness(uint16_t port, int requestWaitMs = 3000, int connectWaitMs = 3000, int responseTimeoutMs = 3000) {
        platform::DeviceFacts facts;
        facts.uniqueId = DEVICE;
        platform::DeviceInfo::Current().Set(facts);
        ClientController::ConnectToServerBeforeSceneLoad();
        ServerSettings s;
        s.address = "127.0.0.1";
        s.port = port;
        s.requestWaitMs = requestWaitMs;
        s.connectWaitMs = connectWaitMs;
        s.responseTimeoutMs = responseTimeoutMs;
        ClientController::SetSettings(s);
    }

    void Send(MySocketRequest r, Outcome& o, std::function<void(const MySocketResponse&)> onSuccess = nullptr) {
        // The calling thread is taken as the main one, so Send must be called from the thread that
        // steps the frames.
        auto main = std::this_thread::get_id();
        // The comparison adds 0 or 1, so the count stays 0 while callbacks run on the right
        // thread.
        auto check = [&o, main] { o.offMainThread += std::this_thread::get_id() != main; };
        ClientController::SendRequest(
            std::move(r),
            [&o, check] {
                check();
                ++o.fail;
                o.order.push_back("F");
            },
            [&o, onSuccess, check](const MySocketResponse& resp) {
                check();
                ++o.success;
                o.order.push_back("S");
                o.response = resp;
                // Runs after the success is recorded, so a handler that throws still leaves "S" in
                // the order.
                if (onSuccess) onSuccess(resp);
            },
            [&o, check] {
                check();
                ++o.connectionFail;
                o.order.push_back("C");
            });
    }
    void Redeem(const std::string& code, Outcome& o) { Send(MakeRedemptionRequest(code), o); }

    // Steps frames until `done` holds; false after 10 real seconds.
    bool RunUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before each step, so one that already holds costs no frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool RunUntilAnswered(std::initializer_list<const Outcome*> all) {
        // An answer alone is not enough: the client must also be idle with an empty queue, so that
        // a test does not go on while a request is still being wound up.
        return RunUntil([&] {
            for (auto* o : all)
                if (o->Total() == 0) return false;
            return !ClientController::Requesting() && ClientController::Queued() == 0;
        });
    }
    // A few more frames, so that a second (wrong) callback would have shown.
    void Settle() {
        for (int i = 0; i < 20; ++i) {
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Though declared last, this member is built before the constructor's body runs, so the world
    // exists when the client is started.
    TestWorld w;
};

// A peer that plays the server's side by script, one script per accepted connection.
class ScriptedServer {
public:
    using Script = std::function<void(RawKeycodeClient&)>;
    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once, even before the thread reaches accept. Scripts run one after another on that single
    // thread: a second connection is not served until the first script has returned.
    explicit ScriptedServer(std::vector<Script> scripts) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        // The address was bound with port 0, which lets the system pick a free port; getsockname
        // reads back which one it chose.
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, scripts = std::move(scripts)] {
            for (auto& script : scripts) {
                pollfd p{listen_, POLLIN, 0};
                // Gives up after 10 seconds without a connection, so a client that never connects
                // cannot leave the destructor's join waiting in accept.
                if (::poll(&p, 1, 10000) <= 0) return;
                RawKeycodeClient peer;
                peer.Adopt(::accept(listen_, nullptr, nullptr));
                ++accepted;
                script(peer);
            }
        });
    }
    ~ScriptedServer() {
        // Joined before the socket is closed, because the thread still polls it. A script that
        // waits for the client to close must therefore see that close, or its own time-out, before
        // this returns.
        thread_.join();
        ::close(listen_);
    }
    uint16_t Port() const { return port_; }
    std::atomic<int> accepted{0};

private:
    int listen_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

std::string Frame(const MySocketResponse& r) { return wire::WriteResponse(r) + std::string(wire::TERMINATOR); }

// Signs with the key the peer holds at the time of the call, so a test can produce a badly signed
// reply by changing peer.key first. SIGN is empty while the signature is computed and filled in
// afterwards.
std::string SignedFrame(const RawKeycodeClient& peer, int32_t id, const std::string& content) {
    MySocketResponse r{id, content, wire::NewNoise(), ""};
    r.SIGN = wire::SignResponse(r, peer.key);
    return Frame(r);
}

// The greeting goes out unsigned, since the client needs its time stamp to derive the key. The
// peer stores the same stamp and key for checking and signing what follows.
void SendGreeting(RawKeycodeClient& peer, const std::string& stamp) {
    peer.stamp = stamp;
    peer.key = *wire::ComputeKey(DEVICE, stamp);
    peer.SendRaw(Frame({wire::GREETING_ID, stamp, "", ""}));
}

// The next request, which must verify under the peer's key.
std::optional<MySocketRequest> ReadVerified(RawKeycodeClient& peer) {
    auto text = peer.ReadFrame();
    if (!text) return std::nullopt;
    auto r = wire::ReadRequest(*text);
    // EXPECT is used because the ASSERT macros return without a value and so work only in void
    // functions. The explicit return below does the stopping.
    EXPECT_TRUE(r.ok()) << *text;
    if (!r) return std::nullopt;
    EXPECT_TRUE(wire::VerifyRequest(*r, peer.key)) << *text;
    // HMAC-SHA256 gives 32 bytes, written as two hex digits each.
    EXPECT_EQ(r->SIGN.size(), 64u);
    return *r;
}

// Plays the whole opening: greeting, the client's signed request 0 carrying its device id, then a
// signed "OK". A failed ASSERT leaves only this helper; the calling script carries on.
void Greet(RawKeycodeClient& peer, const std::string& stamp = "1766476800000") {
    SendGreeting(peer, stamp);
    auto hello = ReadVerified(peer);
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->REQUEST_ID, 0);
    EXPECT_EQ(hello->REQUEST_CONTENT, DEVICE);
    peer.SendRaw(SignedFrame(peer, 0, "OK"));
}

void AnswerOne(RawKeycodeClient& peer, const std::string& content) {
    auto r = ReadVerified(peer);
    ASSERT_TRUE(r.has_value());
    peer.SendRaw(SignedFrame(peer, 1, content));
}

// The noise and sign are deliberate junk. The client has to replace the sign before sending, or
// ReadVerified would reject the request.
MySocketRequest Plain(const std::string& content) { return MySocketRequest{42, content, "caller noise", "caller sign"}; }

}  // namespace

TEST(KeycodeClient, RedeemsAMintedCodeEndToEndThenSeesItUsedAndUnknownCodesNotFound) {
    LocalKeycodeServer server;
    std::string code = server.Mint("B4", 1).front();
    std::string typed = code;
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    Harness h(server.Port());
    pelomir::testing::TempDir saves;
    platform::storage::DataFolder::Set(saves.Path());
    SaveHandler::Initialize();
    Outcome fresh, again, unknown;
    // The three requests are queued before a frame is stepped, so this also tests the queue: the
    // second ask for the code must reach the server after the first has used it up.
    h.Redeem(typed, fresh);  // typed in lower case: sent in upper case
    h.Redeem(code, again);   // queued in the same frame: sent after the first reply
    h.Redeem("NOSUCHCODE23456", unknown);
    ASSERT_TRUE(h.RunUntilAnswered({&fresh, &again, &unknown}));
    h.Settle();

    struct Case {
        const Outcome& o;
        int keys;
        std::string_view notice;
    } cases[] = {{fresh, 22, NOTICE_REDEEMED}, {again, 0, NOTICE_CODE_USED}, {unknown, 0, NOTICE_CODE_NOT_FOUND}};
    // The order of the cases matters. The first two replies both carry "B4", and only the earlier
    // grant of the same code turns the second into 0 keys and the used notice.
    for (auto& c : cases) {
        // A refused code still counts as a success here: the server's reply was received and
        // verified, and the notice carries the refusal.
        ASSERT_EQ(c.o.order, std::vector<std::string>{"S"});
        EXPECT_EQ(c.o.offMainThread, 0);
        auto rule = GrantRedemptionReply(code, c.o.response);
        EXPECT_EQ(rule.keys, c.keys);
        EXPECT_EQ(rule.notice, c.notice);
    }
    EXPECT_EQ(fresh.response.RESPONSE_CONTENT, "B4");
    EXPECT_EQ(again.response.RESPONSE_CONTENT, "B4");  // this device's second ask: the game grants once
    // Accepted connections and handshakes are counted separately, so neither a reconnect nor a
    // repeated handshake between requests can go unnoticed.
    EXPECT_EQ(server.Counters().accepted.load(), 1u);  // one connection carried all three
    EXPECT_EQ(server.Counters().handshakes.load(), 1u);
    EXPECT_FALSE(ClientController::TimeStamp().empty());

    // The log never holds what rebuilds the key, nor a typed code.
    for (auto& e : h.w.Log().Entries()) {
        EXPECT_EQ(e.message.find(DEVICE), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(ClientController::TimeStamp()), std::string::npos) << e.message;
        EXPECT_EQ(e.message.find(code), std::string::npos) << e.message;
    }
    EXPECT_TRUE(h.w.Log().Contains("got response -- code:1, content:B4"));
}

TEST(KeycodeClient, AHostNameIsResolvedToItsIPv4Address) {
    LocalKeycodeServer server;
    auto code = server.Mint("B3", 1).front();
    Harness h(server.Port());
    // Starts from the current settings so that the harness's port and waits are kept and only the
    // address changes.
    auto s = ClientController::Settings();
    s.address = "localhost";
    ClientController::SetSettings(s);
    Outcome o;
    h.Redeem(code, o);
    ASSERT_TRUE(h.RunUntilAnswered({&o}));
    EXPECT_EQ(o.order, std::vector<std::string>{"S"});
    EXPECT_EQ(ApplyRedemptionReply(o.response).keys, 3);
    EXPECT_TRUE(h.w.Log().Contains("connecting  to localhost"));
}

TEST(KeycodeClient, ServerDownFailsEachQueuedRequestAsAConnectionFailure) {
    uint16_t port;
    {
        // With no scripts the thread ends at once and the destructor closes the listener, which
        // leaves a port number where nobody listens.
        ScriptedServer nobody({});  // a port that was free a moment ago
        port = nobody.Port();
    }
    Harness h(port, 1000, 1000);
    Outcome a, b;
    h.Redeem("AAAA", a);
    h.Redeem("BBBB", b);
    ASSERT_TRUE(h.RunUntilAnswered({&a, &b}));
    h.Settle();
    // Each request gets its own connection failure: the first one's failure must neither swallow
    // the second nor report it twice.
    EXPECT_EQ(a.order, std::vector<std::string>{"C"});
    EXPECT_EQ(b.order, std::vector<std::string>{"C"});
}

TEST(KeycodeClient, ConnectionThatNeverBecomesReadyFailsTheRequest) {
    // Each case stops the opening at a different step: before the greeting, at its id, and at the
    // handshake reply. The outcome must be the same, a connection failure rather than a request
    // failure.
    struct Case {
        const char* name;
        ScriptedServer::Script script;
    } cases[] = {
        {"no greeting", [](RawKeycodeClient& p) { p.WaitClosed(); }},
        {"greeting with id 0",
         [](RawKeycodeClient& p) {
             // The stamp itself is usable; only the id differs from GREETING_ID.
             p.SendRaw(Frame({0, "1766476800000", "", ""}));
             p.WaitClosed();
         }},
        {"handshake reply signed wrong",
         [](RawKeycodeClient& p) {
             SendGreeting(p, "1766476800000");
             ReadVerified(p);
             // The key is swapped after the client's request has verified, so the reply is well
             // formed and only its signature is wrong.
             p.key = *wire::ComputeKey("someone else", "1766476800000");
             p.SendRaw(SignedFrame(p, 0, "OK"));
             p.WaitClosed();
         }},
    };
    for (auto& c : cases) {
        // Declared before the harness and so destroyed after it: the script may still be waiting
        // for the client to close while the harness is torn down.
        ScriptedServer peer({c.script});
        Harness h(peer.Port(), 800, 600);
        Outcome o;
        h.Redeem("AAAA", o);
        ASSERT_TRUE(h.RunUntilAnswered({&o})) << c.name;
        h.Settle();
        EXPECT_EQ(o.order, std::vector<std::string>{"C"}) << c.name;
        EXPECT_FALSE(ClientController::ConnectReady()) << c.name;
    }
}

TEST(KeycodeClient, SilentServerTimesOutOnceAndTheNextRequestReconnectsWithANewKey) {
    // The peer holds the connection open far longer than the client's time-out and
    // notes who closed it: only the client's own time-out can end this request.
    std::atomic<bool> clientClosed{false};
    // The two stamps give two different keys. If the client kept the first key after reconnecting,
    // the second script's ReadVerified would report the mismatch.
    ScriptedServer peer({
        [&clientClosed](RawKeycodeClient& p) {
            Greet(p, "1000");
            ReadVerified(p);  // and never answer
            clientClosed = p.WaitClosed(20000);
        },
        [](RawKeycodeClient& p) {
            Greet(p, "2000");  // new greeting, new key: ReadVerified checks it
            AnswerOne(p, "B2");
        },
    });
    // The reply time-out of 300 ms is far below the peer's 20 seconds and RunUntil's 10, so it is
    // the first limit to expire.
    Harness h(peer.Port(), 3000, 3000, 300);
    Outcome silent, next;
    h.Send(Plain("first"), silent);
    h.Send(Plain("second"), next);
    ASSERT_TRUE(h.RunUntilAnswered({&silent, &next}));
    h.Settle();
    // "F" and not "C": the connection was ready and the request had been sent when the wait ran
    // out.
    EXPECT_EQ(silent.order, std::vector<std::string>{"F"});
    // Already settled here. Scripts run in turn, so the second request could be answered only
    // after the first script had stored this value and returned.
    EXPECT_TRUE(clientClosed) << "the request ended, but not by the client's time-out";
    EXPECT_EQ(next.order, std::vector<std::string>{"S"});
    EXPECT_EQ(next.response.RESPONSE_CONTENT, "B2");
    EXPECT_EQ(ClientController::TimeStamp(), "2000");
}

TEST(KeycodeClient, RepliesThatCannotBeReadOrVerifiedFailTheRequest) {
    struct Case {
        const char* name;
        // Built from the live peer, so a case can make a correct signature under the real key and
        // then spoil exactly one thing.
        std::function<std::string(const RawKeycodeClient&)> reply;
    } cases[] = {
        {"tampered content",
         [](const RawKeycodeClient& p) {
             MySocketResponse r{1, "B1", wire::NewNoise(), ""};
             r.SIGN = wire::SignResponse(r, p.key);
             // Changed after signing: the signature is genuine, but it belongs to "B1".
             r.RESPONSE_CONTENT = "B6";
             return Frame(r);
         }},
        {"lower-case signature",
         [](const RawKeycodeClient& p) {
             MySocketResponse r{1, "B1", wire::NewNoise(), ""};
             r.SIGN = wire::SignResponse(r, p.key);
             // The digits still spell the right value. The reply fails because signatures are
             // compared as text, case included.
             for (char& c : r.SIGN) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return Frame(r);
         }},
        {"unsigned", [](const RawKeycodeClient&) { return Frame({1, "B1", "", ""}); }},
        {"not JSON", [](const RawKeycodeClient&) { return std::string("B1<EOF>"); }},
        {"id is text", [](const RawKeycodeClient&) { return std::string(R"({"RESPONSE_ID":"1"}<EOF>)"); }},
    };
    for (auto& c : cases) {
        ScriptedServer peer({[&c](RawKeycodeClient& p) {
            Greet(p);
            ReadVerified(p);
            p.SendRaw(c.reply(p));
            p.WaitClosed(2000);
        }});
        Harness h(peer.Port());
        Outcome o;
        h.Send(Plain("x"), o);
        ASSERT_TRUE(h.RunUntilAnswered({&o})) << c.name;
        h.Settle();
        // The handshake succeeded, so a bad reply is a failure of the request and not of the
        // connection.
        EXPECT_EQ(o.order, std::vector<std::string>{"F"}) << c.name;
        ClientController::ConnectToServerBeforeSceneLoad();
        platform::Context::Current().Shutdown();  // closes the connection so the script ends
    }
}

TEST(KeycodeClient, MessagesSplitAcrossReadsAndMergedInOneReadAreFramedExactly) {
    ScriptedServer peer({[](RawKeycodeClient& p) {
        // Greeting and handshake reply in one write, before the handshake was even read.
        p.stamp = "1766476800000";
        p.key = *wire::ComputeKey(DEVICE, p.stamp);
        // Both messages can arrive in one read, so the client must keep the bytes after the
        // greeting's terminator and treat them as the next message.
        p.SendRaw(Frame({wire::GREETING_ID, p.stamp, "", ""}) + SignedFrame(p, 0, "OK"));
        // This reads the handshake request; the next read takes the first queued request.
        ASSERT_TRUE(ReadVerified(p).has_value());
        // The reply a few bytes at a time, the terminator cut in two.
        ASSERT_TRUE(ReadVerified(p).has_value());
        std::string reply = SignedFrame(p, 1, "B5");
        // The terminator is 5 bytes long, so pieces of 3 are bound to cut it wherever it falls.
        // The pause makes it likely that the pieces arrive in separate reads.
        for (size_t at = 0; at < reply.size(); at += 3) {
            p.SendRaw(reply.substr(at, 3));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        AnswerOne(p, "B6");
        p.WaitClosed(2000);
    }});
    Harness h(peer.Port());
    Outcome first, second;
    h.Send(Plain("one"), first);
    h.Send(Plain("two"), second);
    ASSERT_TRUE(h.RunUntilAnswered({&first, &second}));
    h.Settle();
    EXPECT_EQ(first.order, std::vector<std::string>{"S"});
    EXPECT_EQ(first.response.RESPONSE_CONTENT, "B5");
    EXPECT_EQ(second.order, std::vector<std::string>{"S"});
    EXPECT_EQ(second.response.RESPONSE_CONTENT, "B6");
    // Both replies came over one connection, so the split reply did not cost a reconnect.
    EXPECT_EQ(peer.accepted.load(), 1);
    platform::Context::Current().Shutdown();
}

TEST(KeycodeClient, ATerminatorInTheTextIsRefusedWithoutBreakingTheStream) {
    // Declared outside the block because the peer's destructor, at the block's end, joins the
    // thread that writes it. After that it can be read without a lock.
    std::vector<std::string> seen;  // the peer thread's; read after it is joined
    {
        ScriptedServer peer({[&seen](RawKeycodeClient& p) {
            Greet(p);
            auto r = ReadVerified(p);
            ASSERT_TRUE(r.has_value());
            seen.push_back(r->REQUEST_CONTENT);
            p.SendRaw(SignedFrame(p, 1, "B3"));
            p.WaitClosed(2000);
        }});
        Harness h(peer.Port());
        Outcome bad, good;
        // JSON does not escape < or >, so the terminator would appear unchanged in the request's
        // text and the receiver would cut the message in two there.
        h.Redeem("AB<EOF>CD", bad);
        h.Send(Plain("after"), good);
        ASSERT_TRUE(h.RunUntilAnswered({&bad, &good}));
        h.Settle();
        EXPECT_EQ(bad.order, std::vector<std::string>{"F"});
        EXPECT_EQ(good.order, std::vector<std::string>{"S"});
        // Closes the connection so that the script's WaitClosed returns before the peer is joined.
        platform::Context::Current().Shutdown();
    }
    // Only the second request reached the peer, so the first was refused before any of it was
    // sent.
    EXPECT_EQ(seen, std::vector<std::string>{"after"});
}

TEST(KeycodeClient, ConnectionClosedBeforeTheReplyFailsAtOnceAndAThrowingSuccessAlsoFails) {
    ScriptedServer peer({
        [](RawKeycodeClient& p) {
            Greet(p);
            ReadVerified(p);  // then hang up without a reply
        },
        [](RawKeycodeClient& p) {
            Greet(p, "2000");
            AnswerOne(p, "B1");
            p.WaitClosed(2000);
        },
    });
    Harness h(peer.Port(), 3000, 3000, 600000);  // only the close can end the first
    Outcome dropped, throwing;
    h.Send(Plain("a"), dropped);
    // The handler throws on the main thread, inside the client's success callback. The client must
    // contain the exception and report the request as failed.
    h.Send(Plain("b"), throwing, [](const MySocketResponse&) { throw std::runtime_error("panel broke"); });
    ASSERT_TRUE(h.RunUntilAnswered({&dropped, &throwing}));
    h.Settle();
    EXPECT_EQ(dropped.order, std::vector<std::string>{"F"});
    // "S" was recorded before the throw and "F" follows it, the one case here where a request gets
    // two callbacks.
    EXPECT_EQ(throwing.order, (std::vector<std::string>{"S", "F"}));
    platform::Context::Current().Shutdown();
}

TEST(KeycodeClient, SlowHandshakeFailsTheWaitingRequestAndTheNextOneUsesTheConnection) {
    // Makes the order certain without relying on sleeps: the peer holds back its handshake reply
    // until the test has seen the first request fail.
    std::promise<void> earlyFailed;
    ScriptedServer peer({[&earlyFailed](RawKeycodeClient& p) {
        SendGreeting(p, "1766476800000");
        ASSERT_TRUE(ReadVerified(p).has_value());
        // The handshake completes only once the waiting request has given up.
        ASSERT_EQ(earlyFailed.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        p.SendRaw(SignedFrame(p, 0, "OK"));
        AnswerOne(p, "B4");
        p.WaitClosed(2000);
    }});
    // A request waits only 200 ms for a ready connection, while the connection itself has 3000 ms
    // to get ready. The gap lets a request give up without ending the attempt.
    Harness h(peer.Port(), 200, 3000);
    Outcome early, late;
    h.Send(Plain("early"), early);
    ASSERT_TRUE(h.RunUntilAnswered({&early}));
    earlyFailed.set_value();
    // The peer had been connected to and had read the handshake request, yet the connection was
    // not ready, so this counts as a connection failure.
    EXPECT_EQ(early.order, std::vector<std::string>{"C"});
    // The late request is sent only once the connection is ready; otherwise its own 200 ms wait
    // could run out as well.
    ASSERT_TRUE(h.RunUntil([] { return ClientController::ConnectReady(); }));
    h.Send(Plain("late"), late);
    ASSERT_TRUE(h.RunUntilAnswered({&late}));
    EXPECT_EQ(late.order, std::vector<std::string>{"S"});
    // The connection that was too slow for the first request is the one that served the second.
    EXPECT_EQ(peer.accepted.load(), 1);
    platform::Context::Current().Shutdown();
}

TEST(KeycodeClient, RequestsQueuedFromWorkerThreadsAreAnsweredOnTheMainThreadInOrder) {
    LocalKeycodeServer server;
    auto codes = server.Mint("B1", 4);
    Harness h(server.Port());
    // Needs no lock as long as callbacks run on the main thread, which the offMain count checks.
    std::vector<std::string> answered;  // main thread only
    auto main = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    std::thread worker([&] {
        for (auto& code : codes)
            ClientController::SendRequest(
                MakeRedemptionRequest(code), [&] { answered.push_back("fail"); },
                [&, code](const MySocketResponse& r) {
                    offMain += std::this_thread::get_id() != main;
                    answered.push_back(code + ":" + r.RESPONSE_CONTENT);
                });
    });
    // The worker finishes before a frame is stepped, so all four requests are queued in a known
    // order before the first answer can arrive.
    worker.join();
    ASSERT_TRUE(h.RunUntil([&] { return answered.size() == codes.size(); }));
    EXPECT_EQ(offMain.load(), 0);
    // Each entry pairs the code captured at sending with the reply's content, so a swapped or
    // reordered answer shows as a mismatch.
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(answered[i], codes[i] + ":B1");
}

TEST(KeycodeClient, TheDispatcherIsOneKeptObjectAndCanBeMadeAgainAfterItIsDestroyed) {
    // The port is only a placeholder here, since this test sends no request.
    Harness h(1);
    auto* dispatcher = ClientDispatcher::Instance();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->Owner().Name(), "ClientDispatcher");
    EXPECT_TRUE(dispatcher->Owner().IsKeptAcrossScenes());
    ClientController::ConnectToServerBeforeSceneLoad();  // a second start makes no second one
    EXPECT_EQ(ClientDispatcher::Instance(), dispatcher);

    int ran = 0;
    ClientDispatcher::RunOnMainThread([&] { ++ran; });
    h.w.Step();
    EXPECT_EQ(ran, 1);
    dispatcher->Owner().Destroy();  // takes effect at the end of the frame
    // Posted after Destroy but within the same frame: the dispatcher still drains this job, and
    // Instance() becomes null only after the step.
    ClientDispatcher::RunOnMainThread([&] { ++ran; });
    h.w.Step();
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(ClientDispatcher::Instance(), nullptr);
    ClientDispatcher::RunOnMainThread([&] { ran += 10; });
    h.w.Step(2);
    EXPECT_EQ(ran, 2);  // nobody drains without a dispatcher
    ClientController::ConnectToServerBeforeSceneLoad();
    ASSERT_NE(ClientDispatcher::Instance(), nullptr);
    h.w.Step(2);
    // The job posted while no dispatcher existed was kept and run once by the new one: 2 + 10 =
    // 12. The queue therefore outlives the dispatcher object.
    EXPECT_EQ(ran, 12);
}

namespace {
// Each N makes a distinct type, so each Emplace adds another service instead of meeting one
// already there.
template <int N>
struct LateService {};
template <int... N>
void MakeLateServices(std::integer_sequence<int, N...>) {
    (platform::Context::Current().Emplace<LateService<N>>(), ...);
}
}  // namespace

// Other threads reach the client while the main thread goes on making services of its
// own (the context's service table grows under them).
TEST(KeycodeClient, WorkerThreadsReachTheClientWhileTheMainThreadMakesServices) {
    Harness h(1);
    std::atomic<bool> go{true};
    std::atomic<int> posted{0};
    // Keeps looking up client state from another thread while the main thread adds services. The
    // empty job makes RunOnMainThread take its queueing path without any effect to check.
    std::thread worker([&] {
        while (go) {
            ClientDispatcher::RunOnMainThread([] {});
            (void)ClientController::TimeStamp();
            ++posted;
        }
    });
    while (posted.load() == 0) std::this_thread::yield();
    // Starts only after the worker has posted at least once, so the two threads really overlap.
    // The 64 additions are there to make the table grow several times.
    MakeLateServices(std::make_integer_sequence<int, 64>{});
    go = false;
    // The worker must be finished before the locals it refers to and the harness go away.
    worker.join();
    // Lets the dispatcher drain the jobs the worker left behind.
    h.w.Step();
    EXPECT_GT(posted.load(), 0);
}
