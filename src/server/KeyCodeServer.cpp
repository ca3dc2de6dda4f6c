/*
 * Redeems codes for many peers over TCP and, when enabled, WebSocket. Accept gives a new socket
 * its own strand and asks Admit for a slot, which may evict another connection; the peer is then
 * greeted, and its bytes go from Read through the frame parser and Continue to Handle, which wants
 * a verified handshake before a redemption. Redeem passes the code to the RedeemQueue, whose
 * callback posts the result back to the connection's strand. Connection state belongs to that
 * strand; slots, addresses and the in-flight count are shared under Impl's mutex. Stop closes
 * listeners, drains connections, waits for the queue, then joins the threads.
 */
#include "server/KeyCodeServer.h"

#include <asio/bind_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "wire/Wire.h"
#include "wire/KeyGenRequsetFormat.h"
#include "platform/log/Log.h"
#include "server/RedeemQueue.h"
#include "websocket/WebSocketPeer.h"

namespace pelomir::server {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using platform::LogDebug;
using platform::LogInfo;
using platform::LogWarn;

namespace {
constexpr const char* LOG = "server";
constexpr size_t MAX_DEVICE_ID = 128;
constexpr size_t MAX_CODE = 64;

// Wall-clock time, for the greeting's stamp and the time of a redemption. Timeouts and rate limits
// use Clock instead, which a change of the system time cannot move.
int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Printable ASCII without separators; anything else cannot be a code we minted.
bool PlausibleCode(const std::string& code) {
    if (code.empty() || code.size() > MAX_CODE) return false;
    // A byte of 0x80 or more fails on either kind of platform: as a signed char it is negative and
    // so below '!', as an unsigned one it is above '~'.
    for (char c : code)
        if (c < '!' || c > '~') return false;
    return true;
}

// The limit counts bytes, not characters. Control bytes are refused but bytes from 0x80 up pass,
// so an id in UTF-8 is accepted.
bool ValidDeviceId(const std::string& id) {
    if (id.empty() || id.size() > MAX_DEVICE_ID) return false;
    for (unsigned char c : id)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// A token bucket refilled lazily, on each Take. With rate 2 and burst 5, five calls at once
// succeed and the sixth fails; half a second later 0.5 * 2 = 1 token is back and one more call
// succeeds. A default `last` marks a bucket not used yet, which starts full.
struct Bucket {
    double tokens = 0;
    Clock::time_point last{};
    bool Take(double rate, double burst, Clock::time_point now) {
        if (last == Clock::time_point{}) tokens = burst;
        else tokens = std::min(burst, tokens + rate * std::chrono::duration<double>(now - last).count());
        // Moves on even when the call is refused: the time up to now is already credited in
        // `tokens`, fractions included, and would otherwise be counted twice.
        last = now;
        if (tokens < 1) return false;
        tokens -= 1;
        return true;
    }
};

// Keeps whole codes out of the log: "ABCDEF" becomes "ABCD…", and a code of four bytes or fewer is
// hidden entirely, since its prefix would be all of it.
std::string Short(const std::string& code) { return code.size() <= 4 ? "****" : code.substr(0, 4) + "…"; }
}  // namespace

class Connection;

// State shared by the acceptors, the connections and Stop. `mutex` guards the slot counts,
// `addresses`, `live`, `inflight` and each connection's `admitted`; it is not recursive, so code
// that holds it calls ReleaseLocked, not Release.
class KeyCodeServer::Impl {
public:
    Impl(ServerOptions o, RedeemQueue& q)
        : options(std::move(o)),
          queue(q),
          acceptor(asio::make_strand(io)),
          acceptPause(acceptor.get_executor()),
          wsAcceptor(asio::make_strand(io)),
          wsAcceptPause(wsAcceptor.get_executor()) {}

    // What is known of one remote address. The raw pointers in `members` stay valid because an
    // admitted connection is also owned by `live`, and Close releases the slot before it leaves
    // that set.
    struct Address {
        size_t connections = 0;
        std::unordered_set<Connection*> members;
        Bucket bucket;
        // Fractional, because Forget wears it down continuously rather than in whole steps.
        double failures = 0;
        Clock::time_point lastFailure{};
    };

    // Gives `c` a slot. When the server or the connection's address is full, the
    // longest-idle connection of the address holding most (of a full address: its own)
    // makes room, so one host can never lock the others out; a connection with a
    // redemption on its way is never chosen. False: no room (everyone busy).
    bool Admit(const std::shared_ptr<Connection>& c);
    // Gives the slot of `c` back (once, however often it is called).
    void Release(Connection& c) {
        std::lock_guard lock(mutex);
        ReleaseLocked(c);
    }
    // The caller holds `mutex`; Admit needs this form because it evicts while holding it.
    void ReleaseLocked(Connection& c);
    static Connection* Idlest(const Address& a);
    // Called last in Close, so once Stop sees `live` empty every slot has been given back too.
    void Untrack(const std::shared_ptr<Connection>& c) {
        std::lock_guard lock(mutex);
        live.erase(c);
        if (live.empty()) drained.notify_all();
    }
    bool TakeAddressToken(const std::string& addr) {
        std::lock_guard lock(mutex);
        return addresses[addr].bucket.Take(options.addressRate, options.addressBurst, Clock::now());
    }
    // Records an unknown code; returns how long to hold its reply back.
    int FailureDelayMs(const std::string& addr) {
        std::lock_guard lock(mutex);
        auto& a = addresses[addr];
        auto now = Clock::now();
        Forget(a, now);
        a.failures += 1;
        a.lastFailure = now;
        // With the defaults and no time between failures, the first five give 0, the sixth 500 ms,
        // the seventh 1000, and the tenth reaches the cap of 8000. Forgetting can leave a
        // fraction: at 5.5 failures `over` is 0.5 and the delay 500 * 2^-0.5, about 353 ms.
        double over = a.failures - options.failuresBeforeDelay;
        if (over <= 0) return 0;
        double ms = options.failureDelayMs * std::pow(2.0, std::min(over - 1, 20.0));
        return static_cast<int>(std::min<double>(ms, options.maxFailureDelayMs));
    }
    // Brings the count up to date on demand, so no timer is needed. With 10000 ms per failure, a
    // count of 3 is 0.5 after 25 seconds. Moving lastFailure to `now` keeps the same stretch from
    // being deducted again. A failureForgetMs of zero or less turns forgetting off.
    void Forget(Address& a, Clock::time_point now) {
        if (a.lastFailure == Clock::time_point{} || options.failureForgetMs <= 0) return;
        double ms = std::chrono::duration<double, std::milli>(now - a.lastFailure).count();
        a.failures = std::max(0.0, a.failures - ms / options.failureForgetMs);
        a.lastFailure = now;
    }

    // Accepts on `on` (its pause timer shares its strand), forever.
    void Accept(tcp::acceptor& on, asio::steady_timer& pause, bool webSocket);
    void Submitted() {
        std::lock_guard lock(mutex);
        ++inflight;
    }
    void Answered() {
        std::lock_guard lock(mutex);
        if (--inflight == 0) drained.notify_all();
    }

    ServerOptions options;
    RedeemQueue& queue;
    // Declared before the acceptors and timers, which the constructor builds from it, and so
    // destroyed after them.
    asio::io_context io;
    // The threads run until Stop has closed everything, even at a moment with no work.
    asio::executor_work_guard<asio::io_context::executor_type> running{io.get_executor()};
    tcp::acceptor acceptor;  // on its own strand
    asio::steady_timer acceptPause;  // on the acceptor's strand
    tcp::acceptor wsAcceptor;        // the same for WebSocket peers
    asio::steady_timer wsAcceptPause;
    uint16_t port = 0, wsPort = 0;
    std::vector<std::thread> threads;
    ServerCounters counters;
    mutable std::mutex mutex;
    std::condition_variable drained;
    // Redemptions handed to the queue whose callback has not finished. Stop waits for zero before
    // it lets the threads end.
    size_t inflight = 0;
    // Slots in use. This can be lower than live.size(): an evicted connection loses its slot at
    // once but stays in `live` until its Close has run.
    size_t open = 0;
    uint64_t releases = 0;
    std::unordered_map<std::string, Address> addresses;
    std::set<std::shared_ptr<Connection>> live;
    bool stopped = false;
};

// One peer, from greeting to close. Its handlers run on the socket's strand, so plain members need
// no lock; the two atomics exist for Idlest, which reads them from an acceptor's strand. Pending
// operations hold a shared_ptr to the connection, which keeps its buffers alive until they
// complete.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(KeyCodeServer::Impl& srv, tcp::socket socket, std::string address, bool webSocket)
        : srv_(srv), socket_(std::move(socket)), idle_(socket_.get_executor()), hold_(socket_.get_executor()),
          address_(std::move(address)), webSocket_(webSocket) {
        // Without this a newcomer would have a last activity of 0 and look like the longest-idle
        // connection of its address.
        Touch();
    }

    void Start() {
        asio::error_code ignored;
        socket_.set_option(tcp::no_delay(true), ignored);
        ArmIdle(srv_.options.handshakeTimeoutMs);  // a WebSocket's upgrade counts towards it
        if (webSocket_) StartWebSocket();
        else Greet();
        Read();
    }

    // May be called repeatedly; the first call wins. Cancelled timers and socket operations still
    // run their handlers afterwards, which is why those test `closed_` or the error code before
    // doing anything.
    void Close(const char* why) {
        if (closed_) return;
        closed_ = true;
        LogDebug(LOG, "{}: closed: {}", address_, why);
        asio::error_code ignored;
        idle_.cancel();
        hold_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        srv_.Release(*this);
        srv_.Untrack(shared_from_this());
    }

    // The server stops: no new request is taken; one on its way is answered first.
    void BeginStop() {
        if (closed_ || stopping_) return;
        stopping_ = true;
        if (holding_) {  // an unknown code's reply held back: give it now
            // Cleared before the cancel because the timer may already have expired with its
            // handler queued; that handler then finds `holding_` false and does not reply a second
            // time.
            holding_ = false;
            hold_.cancel();
            SetBusy(false);
            Reply(0, "NOT_FOUND");
        }
        // Does nothing yet if a redemption or a write is under way. Continue or the write's
        // completion calls it again when that is done.
        Finish();
    }

    asio::any_io_executor Executor() { return socket_.get_executor(); }
    const std::string& Address() const { return address_; }
    // Any thread: what the acceptor looks at when it makes room.
    bool Busy() const { return busyFlag_.load(std::memory_order_relaxed); }
    // Raw steady-clock ticks, good only for comparing connections with each other.
    int64_t LastActive() const { return lastActive_.load(std::memory_order_relaxed); }

    // Holds a slot; under the server's mutex.
    bool admitted = false;

private:
    // The stamp must be kept exactly as sent, since Handle later derives the key from this same
    // string. The greeting is unsigned: there is no key yet.
    void Greet() {
        stamp_ = std::to_string(UnixMs());
        MySocketResponse greeting{wire::GREETING_ID, stamp_, wire::NewNoise(), ""};
        Write(wire::WriteResponse(greeting));
    }

    // The WebSocket's messages carry the same text as the TCP stream, terminators
    // included, so one parser and one set of limits serve both. Its handlers run inside
    // the ws_ calls made on this strand.
    void StartWebSocket() {
        // The handlers may capture a bare `this` because the connection owns `ws_`. A shared_ptr
        // here would be a cycle that keeps both alive.
        websocket::Handlers h;
        h.write = [this](std::string bytes) { WriteBytes(std::move(bytes)); };
        h.open = [this] { Greet(); };
        h.message = [this](std::string m) {
            if (!frames_.Feed(m)) tooLong_ = true;
        };
        // Only notes the end, because this runs inside a call on `ws_`; Read looks at the flags
        // once Feed has returned and closes there.
        h.ended = [this](bool clean, std::string why) {
            wsEnded_ = true;
            wsClean_ = clean;
            wsWhy_ = "websocket " + why;
        };
        // The size limit leaves room for the terminator, which travels inside the WebSocket
        // message.
        ws_ = websocket::Peer::Server(wire::MAX_FRAME_BYTES + wire::TERMINATOR.size(), std::move(h));
    }

    void Touch() { lastActive_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
    void SetBusy(bool b) {
        busy_ = b;
        busyFlag_.store(b, std::memory_order_relaxed);
    }

    // One timer serves the handshake, the idle limit and the last wait of a stop. Setting a new
    // expiry cancels the earlier wait, whose handler then gets an error and returns.
    void ArmIdle(int ms) {
        idle_.expires_after(std::chrono::milliseconds(ms));
        idle_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec || self->closed_) return;
            if (self->finishing_) return self->Close("server stopping");
            ++self->srv_.counters.droppedIdle;
            self->Close("no whole message in time");
        });
    }

    // Once every reply is written: our side ends with a FIN after the last byte, and
    // the socket closes when the peer has closed too (or soon after). Closing at once,
    // with the peer's next request unread, would reset the connection and could drop
    // the reply still on its way.
    void Finish() {
        // Reached from BeginStop, Continue and each completed write while stopping, so it has to
        // tolerate early and repeated calls.
        if (closed_ || finishing_ || busy_ || writing_ || !out_.empty()) return;
        if (ws_ && ws_->IsOpen() && !wsClosing_) {  // a close frame, then our FIN
            wsClosing_ = true;
            ws_->Close(1001, "server stopping");
            // The close frame comes back through the write handler into `out_`. On the next call
            // `wsClosing_` prevents a second frame, and the FIN follows.
            if (!out_.empty()) return;  // the write's completion comes back here
        }
        finishing_ = true;
        asio::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        // Waits for the peer's close between 1 ms and 1 second, so the default stopDrainMs of 5000
        // gives 1000 here.
        ArmIdle(std::clamp(srv_.options.stopDrainMs, 1, 1000));
        Read();
    }

    // At most one read is pending, as they share `buf_`. None starts while a request is busy, so a
    // peer that sends faster than it is answered fills its own socket buffers rather than this
    // server's memory.
    void Read() {
        if (closed_ || reading_ || busy_) return;
        reading_ = true;
        socket_.async_read_some(asio::buffer(buf_), [self = shared_from_this()](const asio::error_code& ec, size_t n) {
            self->reading_ = false;
            if (self->closed_) return;
            if (ec || n == 0) return self->Close(self->finishing_ ? "server stopping" : "peer closed");
            if (self->ws_) {
                self->ws_->Feed(self->buf_.data(), n);
                if (self->wsEnded_) {
                    // Anything but a close handshake is a peer that breaks the protocol.
                    if (!self->wsClean_ && !self->finishing_) ++self->srv_.counters.droppedBadFrame;
                    return self->Close(self->finishing_ ? "server stopping" : self->wsWhy_.c_str());
                }
            }
            // Reads on only to notice the peer's close; the idle timer ends the wait if it does
            // not come.
            if (self->finishing_) return self->Read();  // what comes now stays unanswered
            if (!self->ws_ && !self->frames_.Feed(std::string_view(self->buf_.data(), n))) self->tooLong_ = true;
            if (self->tooLong_) {
                ++self->srv_.counters.droppedBadFrame;
                return self->Close("message too long");
            }
            self->Continue();
        });
    }

    // Handles the messages already received, one at a time, then reads on.
    void Continue() {
        // One request at a time keeps replies in the order of their requests. When Handle leaves
        // the connection busy, further messages wait in `frames_` until the answer's handler calls
        // Continue again.
        while (!closed_ && !busy_ && !stopping_) {
            auto m = frames_.Next();
            if (!m) break;
            Touch();
            // Restarted per whole message, not per read, so a peer that trickles single bytes does
            // not extend its time.
            ArmIdle(srv_.options.idleTimeoutMs);
            Handle(*m);
        }
        if (stopping_) return Finish();
        if (frames_.Failed()) {
            ++srv_.counters.droppedBadFrame;
            return Close("message too long");
        }
        Read();
    }

    // `key_` doubles as the state: empty means the handshake is still due. A message that cannot
    // be read or verified closes the connection without a reply.
    void Handle(const std::string& text) {
        auto request = wire::ReadRequest(text);
        if (!request) {
            ++srv_.counters.droppedBadFrame;
            return Close("unreadable message");
        }
        if (key_.empty()) {
            if (request->REQUEST_ID != wire::HANDSHAKE_ID || !ValidDeviceId(request->REQUEST_CONTENT)) {
                ++srv_.counters.droppedEarlyRequest;
                return Close("request before the handshake");
            }
            // The key comes from the device id just received and the stamp sent in the greeting;
            // the handshake must then verify under that same key.
            auto key = wire::ComputeKey(request->REQUEST_CONTENT, stamp_);
            if (!key || !wire::VerifyRequest(*request, *key)) {
                ++srv_.counters.droppedBadSignature;
                return Close("handshake failed verification");
            }
            // Set only after verification, since a non-empty key opens the way to redemptions. The
            // device is fixed here too: a later handshake is answered "OK" but changes neither.
            key_ = *key;
            device_ = request->REQUEST_CONTENT;
            ++srv_.counters.handshakes;
            return Reply(0, "OK");
        }
        if (!wire::VerifyRequest(*request, key_)) {
            ++srv_.counters.droppedBadSignature;
            return Close("request failed verification");
        }
        switch (request->REQUEST_ID) {
            case wire::HANDSHAKE_ID:
                return Reply(0, "OK");
            case wire::REDEMPTION_ID:
                return Redeem(request->REQUEST_CONTENT);
            default:
                return Reply(0, "UNKNOWN_REQUEST");
        }
    }

    void Redeem(const std::string& content) {
        auto now = Clock::now();
        // The connection's own bucket comes first, and `||` stops there: a request it refuses
        // costs the address no token. Tokens are taken before the content is parsed, so malformed
        // requests count as well.
        if (!bucket_.Take(srv_.options.connectionRate, srv_.options.connectionBurst, now) ||
            !srv_.TakeAddressToken(address_)) {
            ++srv_.counters.rateLimited;
            return Reply(0, "RATE_LIMITED");
        }
        auto format = KeyGenHandler::KeyGenRequsetFormat::FromJson(content);
        // Bad content, another game's id and an impossible code get the same answer as an unknown
        // code and count as failures, without a trip to the store.
        if (!format || format->GAME_ID != srv_.options.gameId || !PlausibleCode(format->REQUEST_CODE))
            return NotFound();
        SetBusy(true);
        // Counted before Submit because the callback may run on another thread before Submit
        // returns; its Answered would otherwise decrement a count of zero.
        srv_.Submitted();
        auto self = shared_from_this();
        std::string code = format->REQUEST_CODE;
        // The code is tied to the device of the verified handshake, not to anything in this
        // request.
        srv_.queue.Submit({code, device_, UnixMs()}, [self, code](Result<RedeemResult> r) {
            auto& srv = self->srv_;
            asio::post(self->Executor(), [self, code, r = std::move(r)] {
                // Cleared before Answered, which may set it again: an unknown code can start a
                // held-back reply, and Continue must then find the connection busy and leave the
                // next message alone.
                self->SetBusy(false);
                self->Answered(code, r);
                self->Continue();
            });
            srv.Answered();  // after the post: Stop() waits for this before joining
        });
    }

    void Answered(const std::string& code, const Result<RedeemResult>& r) {
        if (closed_) {
            if (r && r.value().outcome == RedeemOutcome::Granted)
                LogWarn(LOG, "{}: code {} redeemed after its connection closed; a retry gets it", address_, Short(code));
            return;
        }
        if (!r) return Close("store failed");  // no reply rather than a wrong one
        const RedeemResult& res = r.value();
        // Id 1 goes with goods and with "USED" alike, so a client has to read the content to tell
        // them apart. Repeated means the device that redeemed the code asks again, and it gets the
        // goods once more.
        switch (res.outcome) {
            case RedeemOutcome::Granted:
                ++srv_.counters.granted;
                LogInfo(LOG, "{}: code {} redeemed: {}", address_, Short(code), res.goods);
                return Reply(1, res.goods);
            case RedeemOutcome::Repeated:
                ++srv_.counters.repeated;
                LogInfo(LOG, "{}: code {} asked again by its device: {}", address_, Short(code), res.goods);
                return Reply(1, res.goods);
            case RedeemOutcome::Used:
                ++srv_.counters.used;
                return Reply(1, "USED");
            case RedeemOutcome::NotFound:
                return NotFound();
        }
    }

    void NotFound() {
        ++srv_.counters.notFound;
        int delay = srv_.FailureDelayMs(address_);
        if (delay <= 0) return Reply(0, "NOT_FOUND");
        ++srv_.counters.delayed;
        // Stays busy for the whole delay, so the peer's next request is not handled until this
        // reply is out.
        SetBusy(true);
        holding_ = true;
        hold_.expires_after(std::chrono::milliseconds(delay));
        hold_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec || self->closed_ || !self->holding_) return;
            self->holding_ = false;
            self->SetBusy(false);
            self->Reply(0, "NOT_FOUND");
            self->Continue();
        });
    }

    // Requires `key_`, so it is used only from the handshake on. Content and noise must be final
    // before signing.
    void Reply(int32_t id, std::string content) {
        MySocketResponse r{id, std::move(content), wire::NewNoise(), ""};
        r.SIGN = wire::SignResponse(r, key_);
        Write(wire::WriteResponse(r));
    }

    // Over WebSocket, Send wraps the text and hands it back through the write handler, so both
    // transports end in WriteBytes.
    void Write(std::string message) {
        if (closed_) return;
        message.append(wire::TERMINATOR);
        if (!ws_) return WriteBytes(std::move(message));
        if (!ws_->Send(message)) Close("websocket not open");
    }

    void WriteBytes(std::string bytes) {
        if (closed_) return;
        // The message being written still counts. With the default of 64, the connection closes
        // when a 65th would join the queue.
        if (out_.size() >= srv_.options.maxQueuedReplies) return Close("peer does not read its replies");
        out_.push_back(std::move(bytes));
        WriteNext();
    }

    // One write at a time, or the bytes of two messages could interleave. The front string stays
    // in the queue until its write completes because Asio reads straight from it; push_back on a
    // deque does not move it.
    void WriteNext() {
        if (writing_ || out_.empty() || closed_) return;
        writing_ = true;
        asio::async_write(socket_, asio::buffer(out_.front()), [self = shared_from_this()](const asio::error_code& ec, size_t) {
            self->writing_ = false;
            if (self->closed_) return;
            if (ec) return self->Close("write failed");
            self->out_.pop_front();
            self->WriteNext();
            if (self->stopping_) self->Finish();
        });
    }

    KeyCodeServer::Impl& srv_;
    tcp::socket socket_;
    asio::steady_timer idle_, hold_;
    std::string address_;
    bool webSocket_;
    std::unique_ptr<websocket::Peer> ws_;
    bool wsEnded_ = false, wsClean_ = false, wsClosing_ = false, tooLong_ = false;
    std::string wsWhy_;
    std::array<char, 4096> buf_{};
    wire::FrameParser frames_;
    std::deque<std::string> out_;
    std::string stamp_, key_, device_;
    Bucket bucket_;
    bool reading_ = false, writing_ = false, busy_ = false, closed_ = false, holding_ = false;
    bool stopping_ = false, finishing_ = false;
    std::atomic<bool> busyFlag_{false};
    std::atomic<int64_t> lastActive_{0};
};

// Runs on an acceptor's strand. The entry made by `addresses[...]` may be new and is removed again
// if the connection is refused.
bool KeyCodeServer::Impl::Admit(const std::shared_ptr<Connection>& c) {
    std::lock_guard lock(mutex);
    Address* mine = &addresses[c->Address()];
    bool addressFull = mine->connections >= options.maxConnectionsPerAddress;
    if (addressFull || open >= options.maxConnections) {
        const Address* most = mine;
        // Server full but this address is not. If it holds 2 connections it counts as 3: another
        // address with 3 is spared and one of its own goes, while one with 4 has to give. If it
        // holds none and nobody else has more than one, there is no victim and the newcomer is
        // refused.
        if (!addressFull) {
            // The newcomer counts for its own address; on a tie its own goes first.
            size_t count = mine->connections + 1;
            for (auto& [name, other] : addresses)
                if (other.connections > count) most = &other, count = other.connections;
        }
        Connection* victim = Idlest(*most);
        if (!victim) {
            if (mine->connections == 0 && mine->failures == 0) addresses.erase(c->Address());
            return false;
        }
        // The slot moves to the newcomer now, under the lock. The victim's socket may only be
        // touched on its own strand, so closing is posted; Close's later Release finds `admitted`
        // false and does nothing.
        ReleaseLocked(*victim);
        ++counters.evicted;
        auto v = victim->shared_from_this();
        asio::post(v->Executor(), [v] { v->Close("making room for another connection"); });
        mine = &addresses[c->Address()];  // the release may have swept it
    }
    ++open;
    ++mine->connections;
    mine->members.insert(c.get());
    c->admitted = true;
    live.insert(c);
    return true;
}

void KeyCodeServer::Impl::ReleaseLocked(Connection& c) {
    if (!c.admitted) return;
    c.admitted = false;
    --open;
    auto it = addresses.find(c.Address());
    if (it == addresses.end()) return;
    it->second.members.erase(&c);
    if (--it->second.connections == 0) {
        // An address keeps its entry while failures remain, so reconnecting does not wipe its
        // record.
        Forget(it->second, Clock::now());
        if (it->second.failures <= 0) addresses.erase(it);
    }
    // Addresses that left with failures on record are swept once they are forgotten.
    if (++releases % 1024 == 0) {
        auto now = Clock::now();
        // Walks the whole map, hence only on every 1024th release. Entries with open connections
        // stay.
        for (auto a = addresses.begin(); a != addresses.end();) {
            if (a->second.connections == 0) Forget(a->second, now);
            a = a->second.connections == 0 && a->second.failures <= 0 ? addresses.erase(a) : std::next(a);
        }
    }
}

// Returns null when the address has no connection or all of them are busy. The caller holds
// `mutex`.
Connection* KeyCodeServer::Impl::Idlest(const Address& a) {
    Connection* best = nullptr;
    for (Connection* m : a.members)
        if (!m->Busy() && (!best || m->LastActive() < best->LastActive())) best = m;
    return best;
}

void KeyCodeServer::Impl::Accept(tcp::acceptor& on, asio::steady_timer& pause, bool webSocket) {
    on.async_accept(asio::make_strand(io), [this, &on, &pause, webSocket](const asio::error_code& ec, tcp::socket socket) {
        // Stop has closed the listener; not calling Accept again ends the chain.
        if (!on.is_open()) return;
        if (!ec) {
            asio::error_code aec;
            auto remote = socket.remote_endpoint(aec);
            // The peer may be gone already, leaving no address to ask for. Such connections share
            // the entry "?" and its limits.
            std::string addr = aec ? std::string("?") : remote.address().to_string();
            auto c = std::make_shared<Connection>(*this, std::move(socket), addr, webSocket);
            if (!Admit(c)) {
                ++counters.refused;  // the socket closes with `c`
            } else {
                ++counters.accepted;
                asio::post(c->Executor(), [c] { c->Start(); });
            }
        } else {
            // The refusal repeats at once while the cause lasts (out of descriptors above
            // all): wait a moment rather than spin on it.
            ++counters.acceptFailed;
            if (ec == asio::error::no_descriptors) LogWarn(LOG, "out of file descriptors; refusing for a moment");
            pause.expires_after(std::chrono::milliseconds(100));
            pause.async_wait([this, &on, &pause, webSocket](const asio::error_code& wec) {
                if (!wec && on.is_open()) Accept(on, pause, webSocket);
            });
            ++counters.acceptPaused;
            // The timer continues the chain. Falling through to the Accept below would leave two
            // accepts running on one listener.
            return;
        }
        Accept(on, pause, webSocket);
    });
}

KeyCodeServer::KeyCodeServer(ServerOptions options, RedeemQueue& queue)
    : impl_(std::make_unique<Impl>(std::move(options), queue)) {}

// The threads must be joined before Impl goes: destroying a joinable std::thread terminates the
// process.
KeyCodeServer::~KeyCodeServer() { Stop(); }

Result<void> KeyCodeServer::Start() {
    auto& o = impl_->options;
    asio::error_code ec;
    auto address = asio::ip::make_address(o.address, ec);
    if (ec) return Fail("bad address \"" + o.address + "\": " + ec.message());
    // Each step runs only if the ones before it succeeded. The port is read back from the socket
    // because a requested 0 lets the system choose.
    auto listen = [&](tcp::acceptor& on, uint16_t port) -> Result<uint16_t> {
        tcp::endpoint ep(address, port);
        on.open(ep.protocol(), ec);
        if (!ec) on.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) on.bind(ep, ec);
        if (!ec) on.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return Fail("cannot listen on " + o.address + ":" + std::to_string(port) + ": " + ec.message());
        return on.local_endpoint(ec).port();
    };
    auto port = listen(impl_->acceptor, o.port);
    if (!port) return port.failure();
    impl_->port = *port;
    if (o.webSocketPort >= 0) {
        // Checked before the cast, which would wrap: 70000 would quietly become 4464.
        if (o.webSocketPort > 65535) return Fail("bad WebSocket port " + std::to_string(o.webSocketPort));
        auto wsPort = listen(impl_->wsAcceptor, static_cast<uint16_t>(o.webSocketPort));
        if (!wsPort) return wsPort.failure();
        impl_->wsPort = *wsPort;
        impl_->Accept(impl_->wsAcceptor, impl_->wsAcceptPause, true);
    }
    impl_->Accept(impl_->acceptor, impl_->acceptPause, false);
    // Threads start last, so no handler runs during setup and a failed Start leaves none to join.
    for (int i = 0; i < std::max(1, o.threads); ++i) impl_->threads.emplace_back([this] { impl_->io.run(); });
    return {};
}

uint16_t KeyCodeServer::Port() const { return impl_->port; }
uint16_t KeyCodeServer::WebSocketPort() const { return impl_->wsPort; }

void KeyCodeServer::Stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    // Without threads nobody would run the posted closes, and the waits below would never end.
    if (impl_->threads.empty()) return;
    // Wait for the listener to close on its strand: an accept being handled right now
    // tracks its connection first, so the list below then holds every connection.
    std::promise<void> closed[2];
    auto closeListener = [](tcp::acceptor& on, asio::steady_timer& pause, std::promise<void>& done) {
        asio::post(on.get_executor(), [&] {
            asio::error_code ignored;
            on.close(ignored);
            pause.cancel();
            done.set_value();
        });
    };
    closeListener(impl_->acceptor, impl_->acceptPause, closed[0]);
    closeListener(impl_->wsAcceptor, impl_->wsAcceptPause, closed[1]);
    for (auto& c : closed) c.get_future().wait();
    // Copies the list so the posts happen outside the lock, which Close needs; the copies also
    // keep the connections alive meanwhile.
    auto liveNow = [this] {
        std::lock_guard lock(impl_->mutex);
        return std::vector<std::shared_ptr<Connection>>(impl_->live.begin(), impl_->live.end());
    };
    // Redemptions already taken are answered before their connections close: a reply
    // dropped after its commit would leave the player with a code that says "used".
    for (auto& c : liveNow()) asio::post(c->Executor(), [c] { c->BeginStop(); });
    {
        std::unique_lock lock(impl_->mutex);
        impl_->drained.wait_for(lock, std::chrono::milliseconds(std::max(0, impl_->options.stopDrainMs)),
                                [&] { return impl_->live.empty(); });
    }
    auto late = liveNow();
    if (!late.empty()) LogWarn(LOG, "stop: {} connections still open after the drain time; closing them", late.size());
    impl_->counters.droppedAtStop += late.size();
    for (auto& c : late) asio::post(c->Executor(), [c] { c->Close("server stopping"); });
    {
        // Writers still hold callbacks that post to these strands.
        std::unique_lock lock(impl_->mutex);
        // Has no time limit, so the RedeemQueue must still be running and answer what it took.
        impl_->drained.wait(lock, [&] { return impl_->inflight == 0; });
    }
    // With the guard gone, run() returns once the remaining handlers are done, including the
    // replies and closes just posted.
    impl_->running.reset();
    for (auto& t : impl_->threads) t.join();
    impl_->threads.clear();
}

const ServerCounters& KeyCodeServer::Counters() const { return impl_->counters; }

// Counts slots, so an evicted connection is left out even before its socket closes.
size_t KeyCodeServer::OpenConnections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->open;
}

}  // namespace pelomir::server
