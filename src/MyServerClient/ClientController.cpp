/*
 * Sends queued requests to the server one at a time, over a single socket connection that is
 * opened when a request needs it and kept for later ones. SendRequest puts a request in a line;
 * the dispatcher's frame on the main thread takes the front one and posts it to the io thread,
 * where the socket, the timers and the running request are handled. Without a live connection, an
 * attempt goes through connect, greeting and handshake before the request is sent. Failures found
 * on the io thread return through the dispatch queue, which the same frame drains.
 * ConnectToServerBeforeSceneLoad must run before the first SendRequest.
 */
#include "MyServerClient/ClientController.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "MyServerClient/ClientDispatcher.h"
#include "MyServerClient/NetworkController.h"
#include "MyServerClient/Register.h"
#include "wire/KeyGenRequsetFormat.h"
#include "MyServerClient/SocketReceiver.h"
#include "MyServerClient/SocketState.h"
#include "platform/core/Context.h"
#include "platform/core/JsonText.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/Time.h"
#ifdef __EMSCRIPTEN__
#include "platform/time/FrameLoop.h"
#endif

namespace pelomir {

using platform::LogInfo;
using platform::LogWarn;

class ClientService;

namespace {
constexpr const char* LOG = "net";

// Timer and reply handlers hold a run through a shared_ptr, so it outlives its place in waiting_
// or inflight_ for as long as a handler still refers to it.
struct RequestRun {
    RequestRun(asio::io_context& io, Request r) : req(std::move(r)), timer(io) {}
    Request req;
    asio::steady_timer timer;  // first the wait for a connection, then for the reply
    // Set by the first ending, be it a reply, a timeout, a failed send or a closed connection.
    // Finish returns at once when it is set, so a request does not end twice.
    bool finished = false;
};

// The context's service table may grow on the main thread at any time, so other
// threads find the client here instead.
struct LiveService {
    // Compared with the caller's current context, so that a client belonging to another context is
    // not handed out.
    platform::Context* context = nullptr;
    ClientService* service = nullptr;
};
std::atomic<const LiveService*> g_live{nullptr};

// A browser build can only reach the server over WebSocket, which has a port of its own in the
// settings.
uint16_t PortOf(const ServerSettings& s) {
#ifdef __EMSCRIPTEN__
    return s.webSocketPort;
#else
    return s.port;
#endif
}

// One try at a connection, from opening the socket to the reply to the handshake. The deadline, a
// closed socket and the handshake may all report its end; ended lets only the first of them count.
struct Attempt {
    explicit Attempt(asio::io_context& io) : deadline(io) {}
    std::shared_ptr<SocketState> state;
    asio::steady_timer deadline;
    bool ended = false;
};
}  // namespace

// The client's state for one Context. Members marked "socket thread" are only touched
// on the io thread; the main thread reaches them by posting there.
class ClientService {
public:
    explicit ClientService(platform::Context& ctx) : work_(asio::make_work_guard(io)) {
#ifdef __EMSCRIPTEN__
        // No threads in the browser: the socket work runs on the main thread, each frame.
        running_ = true;
        poll_ = platform::FrameLoop::Current().Add(platform::Phase::Dispatchers,
                                                  [this](const platform::Tick&) { io.poll(); });
#else
        // Started in the constructor's body, when the members declared further down are already
        // built, because the handlers use them. The work guard keeps run() from returning while
        // there is nothing to do.
        thread_ = std::thread([this] { io.run(); });
#endif
        ctx.AddShutdownHook([this] { Stop(); });
        live_ = LiveService{&ctx, this};
        g_live.store(&live_, std::memory_order_release);
    }
    // The exchange clears g_live only if it still points at this client, so a newer one that has
    // registered itself in the meantime stays reachable.
    ~ClientService() {
        const LiveService* mine = &live_;
        g_live.compare_exchange_strong(mine, nullptr);
        Stop();
    }

    // Called by the shutdown hook and again by the destructor; the second call finds the thread
    // joined, or running_ false, and returns. It must not be called on the io thread, which cannot
    // join itself.
    void Stop() {
#ifdef __EMSCRIPTEN__
        if (!running_) return;
        running_ = false;
#else
        if (!thread_.joinable()) return;
#endif
        dispatch.Close();
        // The clean-up runs on the io thread like the other uses of these members, so they need no
        // lock. A request that is waiting or in flight at this point ends without any of its
        // callbacks.
        asio::post(io, [this] {
            stopping_ = true;
            waiting_.reset();
            if (inflight_) inflight_->timer.cancel();
            inflight_.reset();
            if (attempt_) {
                attempt_->deadline.cancel();
                if (attempt_->state) NetworkController::DisconnectSocket(*attempt_->state);
            }
            attempt_.reset();
            if (socketState_) NetworkController::DisconnectSocket(*socketState_);
            socketState_.reset();
            // A pending timer would keep run() busy, and the join would have to sit out the rest
            // of a reply timeout.
            for (auto& run : runs_)
                if (auto r = run.lock()) r->timer.cancel();
        });
        // Released after the post. With the guard gone first, run() could return before the
        // clean-up was queued, and it would not be run.
        work_.reset();
#ifdef __EMSCRIPTEN__
        io.poll();
        poll_.Disconnect();
#else
        thread_.join();
#endif
    }

    ServerSettings GetSettings() {
        std::lock_guard lock(settingsMutex_);
        return settings_;
    }
    void SetSettings(ServerSettings s) {
        std::lock_guard lock(settingsMutex_);
        settings_ = std::move(s);
    }

    void Queue(Request r) {
        std::lock_guard lock(lineMutex_);
        line_.push_back(std::move(r));
    }
    size_t Queued() {
        std::lock_guard lock(lineMutex_);
        return line_.size();
    }

    // Main thread, once per frame after the posted actions ran.
    void StartNext() {
        std::unique_lock lock(lineMutex_);
        if (line_.empty() || requesting) return;
        requesting = true;
        auto run = std::make_shared<RequestRun>(io, std::move(line_.front()));
        line_.pop_front();
        lock.unlock();
        asio::post(io, [this, run] { StartRequest(run); });
    }

    // The stamp and the local time of its arrival belong together, so both change under one lock.
    void SetStamp(std::string stamp, float since) {
        std::lock_guard lock(stampMutex_);
        timeStamp_ = std::move(stamp);
        timeSinceStartUp_ = since;
    }
    std::string Stamp() {
        std::lock_guard lock(stampMutex_);
        return timeStamp_;
    }
    float SinceStartUp() {
        std::lock_guard lock(stampMutex_);
        return timeSinceStartUp_;
    }

    asio::io_context io;
    platform::DispatchQueue dispatch{"ClientDispatcher"};
    ClientDispatcher* dispatcher = nullptr;  // main thread
    std::atomic<bool> startConnect{false};
    std::atomic<bool> connectReady{false};
    // Holds the line back: on from StartNext until the request has ended, with or without a reply.
    std::atomic<bool> requesting{false};

private:
    // --- socket thread ---
    void StartRequest(const std::shared_ptr<RequestRun>& run) {
        if (stopping_) return;
        // Kept so that Stop can reach the timers. The entries are weak and expired ones are
        // dropped at each start, so the list neither keeps ended runs alive nor grows with them.
        runs_.push_back(run);
        std::erase_if(runs_, [](auto& w) { return w.expired(); });
        // Checked before any connection is made. The refusal goes to onRequestFail, since the
        // connection is not to blame.
        if (run->req.request.REQUEST_CONTENT.find(wire::TERMINATOR) != std::string::npos) {
            LogWarn(LOG, "request {} refused: its text contains the message terminator", run->req.request.REQUEST_ID);
            Finish(*run, false);
            return;
        }
        run->timer.expires_after(std::chrono::milliseconds(GetSettings().requestWaitMs));
        run->timer.async_wait([this, run](const asio::error_code& ec) {
            // Cancelling a timer does not recall a handler that is already queued with success, so
            // the handler also checks that this run is still the one waiting.
            if (ec || stopping_ || waiting_ != run) return;
            waiting_.reset();
            LogWarn(LOG, "no usable connection in {} ms", GetSettings().requestWaitMs);
            Finish(*run, true);
        });
        // Must be set before CheckConnection, which over a live connection goes straight on to
        // CheckDone and takes the run from here.
        waiting_ = run;
        CheckConnection();
    }

    // Reuses the open connection, joins a running attempt or starts a new one. The request's wait
    // and the attempt's deadline are separate: with requestWaitMs 3000 and connectWaitMs 5000, a
    // request fails at 3000 ms while the attempt goes on, and one started at 3500 ms can still be
    // sent if the handshake is done by 5000 ms.
    void CheckConnection() {
        if (startConnect) return;  // the running attempt reports when it ends
        connectReady = false;
        startConnect = true;
        if (socketState_) {
            if (NetworkController::IsConnected(*socketState_)) {
                connectReady = true;
                startConnect = false;
                CheckDone();
                return;
            }
            // Moved out first, so socketState_ is already empty while the dead connection is being
            // shut.
            auto old = std::move(socketState_);
            NetworkController::DisconnectSocket(*old);
        }
        ConnectAttempt();
    }

    void ConnectAttempt() {
        auto settings = GetSettings();
        auto a = std::make_shared<Attempt>(io);
        attempt_ = a;
        // One deadline covers connect, greeting and handshake together, as only AttemptEnded
        // cancels it. With 5000 ms, a greeting handled after 3000 ms leaves the handshake 2000 ms.
        a->deadline.expires_after(std::chrono::milliseconds(settings.connectWaitMs));
        a->deadline.async_wait([this, a](const asio::error_code& ec) {
            if (ec || a->ended || stopping_) return;
            LogWarn(LOG, "connection not ready in {} ms; abandoned", GetSettings().connectWaitMs);
            AttemptEnded(a, false);
        });
        a->state = NetworkController::ConnectToServer(
            io,
            [this, a](SocketState& s) {
                LogInfo(LOG, "Get First Callback");
                s.CallBackFunction = [this, a](SocketState& st) { OnGreeting(a, st); };
                NetworkController::StartReceive(s);
            },
            settings.address, PortOf(settings), [this, a] { ConnectionClosed(a); });
        a->state->mainQueue = &dispatch;
    }

    void OnGreeting(const std::shared_ptr<Attempt>& a, SocketState& st) {
        st.CallBackFunction = nullptr;  // one greeting per connection
        std::string text = std::move(st.SB);
        st.SB.clear();
        std::weak_ptr<SocketState> weak = st.weak_from_this();
        // The clock and the device id are read on the main thread, so the text crosses over in the
        // dispatch queue and the attempt waits there for the next drained frame.
        dispatch.Post([this, a, weak, text = std::move(text)] { GreetingOnMain(a, weak, text); });
    }

    // Main thread.
    void GreetingOnMain(const std::shared_ptr<Attempt>& a, const std::weak_ptr<SocketState>& weak,
                        const std::string& text) {
        LogInfo(LOG, "Server msg: {}", NetworkController::Redacted(text));
        auto greeting = wire::ReadResponse(text);
        if (!greeting || greeting->RESPONSE_ID != wire::GREETING_ID) {
            LogWarn(LOG, "not a greeting; connection attempt failed");
            asio::post(io, [this, a] { AttemptEnded(a, false); });
            return;
        }
        SetStamp(greeting->RESPONSE_CONTENT, static_cast<float>(platform::Time::Current().RealtimeSinceStartup()));
        std::string deviceId = platform::DeviceInfo::Current().UniqueId();
        std::string stamp = greeting->RESPONSE_CONTENT;
        asio::post(io, [this, a, weak, deviceId, stamp] {
            auto s = weak.lock();
            // The attempt may have run out of time, or its socket may have closed, while the
            // greeting was on the main thread.
            if (a->ended || !s || s->closed) return;
            s->deviceId = deviceId;
            s->timeStamp = stamp;
            s->key.clear();
            // Both outcomes are posted to io, so the attempt's state is changed there whichever
            // thread the receiver calls them from.
            SocketReceiver receiver(
                [this, a, weak](const MySocketResponse&) { asio::post(io, [this, a, weak] { HandshakeDone(a, weak); }); },
                [this, a] { asio::post(io, [this, a] { AttemptEnded(a, false); }); });
            MySocketRequest hello;
            hello.REQUEST_ID = wire::HANDSHAKE_ID;
            hello.REQUEST_CONTENT = deviceId;
            auto sent = NetworkController::Send(*s, hello, GetSettings().sendTimeoutMs);
            if (!sent) {
                LogWarn(LOG, "handshake not sent: {}", sent.error());
                AttemptEnded(a, false);
                return;
            }
            NetworkController::SetCallBack(*s, [receiver](SocketState& st) {
                st.CallBackFunction = nullptr;
                receiver.OnReceive(st);
            });
            NetworkController::StartReceive(*s);
        });
    }

    void HandshakeDone(const std::shared_ptr<Attempt>& a, const std::weak_ptr<SocketState>& weak) {
        auto s = weak.lock();
        if (a->ended || stopping_) return;  // too late: the attempt was abandoned
        if (!s || s->closed) {
            AttemptEnded(a, false);
            return;
        }
        // The connection is published before AttemptEnded, because the CheckDone inside it reads
        // both members to decide whether the waiting request can be sent.
        socketState_ = s;
        connectReady = true;
        AttemptEnded(a, true);
    }

    void AttemptEnded(const std::shared_ptr<Attempt>& a, bool ready) {
        if (a->ended) return;
        // Set before the disconnect below, so that a close reported for this socket is no longer
        // taken for a failed attempt.
        a->ended = true;
        a->deadline.cancel();
        if (attempt_ == a) attempt_.reset();
        startConnect = false;
        if (!ready && a->state) NetworkController::DisconnectSocket(*a->state);
        CheckDone();
    }

    // A close means one of three things: the running attempt failed, the kept connection is gone,
    // or the request in flight will get no reply. The last two can hold at once, so both are
    // checked.
    void ConnectionClosed(const std::shared_ptr<Attempt>& a) {
        if (stopping_) return;
        if (!a->ended) {
            AttemptEnded(a, false);
            return;
        }
        if (socketState_ && socketState_ == a->state) {
            socketState_.reset();
            connectReady = false;
        }
        if (inflight_ && inflight_->finished == false && inflightState_ == a->state.get()) {
            auto run = std::move(inflight_);
            LogWarn(LOG, "connection closed before the reply to request {}", run->req.request.REQUEST_ID);
            Finish(*run, false);
        }
    }

    // The wait for a connection is over: send, or fail the request.
    void CheckDone() {
        if (!waiting_ || stopping_) return;
        // The move empties waiting_, so a wait handler that is already queued finds another value
        // there and does nothing.
        auto run = std::move(waiting_);
        run->timer.cancel();
        if (connectReady && socketState_ && !socketState_->closed)
            SendOnConnection(run);
        else
            Finish(*run, true);
    }

    void SendOnConnection(const std::shared_ptr<RequestRun>& run) {
        auto s = socketState_;
        auto settings = GetSettings();
        // Recorded before the send, so that the timeout and ConnectionClosed can tell which
        // request is on which connection.
        inflight_ = run;
        inflightState_ = s.get();
        run->timer.expires_after(std::chrono::milliseconds(settings.responseTimeoutMs));
        std::weak_ptr<SocketState> weak = s;
        run->timer.async_wait([this, run, weak](const asio::error_code& ec) {
            if (ec || stopping_ || inflight_ != run) return;
            // Cleared before the disconnect, so that ConnectionClosed finds no request in flight
            // and does not report this one again.
            inflight_.reset();
            LogWarn(LOG, "no reply to request {} in {} ms; dropping the connection", run->req.request.REQUEST_ID,
                    GetSettings().responseTimeoutMs);
            Finish(*run, false);
            // A late reply must never be taken for the next request's.
            if (auto st = weak.lock()) NetworkController::DisconnectSocket(*st);
        });
        auto sent = NetworkController::Send(*s, run->req.request, settings.sendTimeoutMs);
        if (!sent) {
            inflight_.reset();
            LogWarn(LOG, "request {} not sent: {}", run->req.request.REQUEST_ID, sent.error());
            Finish(*run, false);
            return;
        }
        // The reply ends the request: requesting drops before the result is handed over.
        NetworkController::SetCallBack(*s, [this, run](SocketState& st) {
            st.CallBackFunction = nullptr;
            // A run that has already timed out or failed is no longer in inflight_, so its late
            // reply is ignored.
            if (inflight_ != run) return;
            inflight_.reset();
            run->timer.cancel();
            // Marked here and not through Finish, which would also post one of the failure
            // actions.
            run->finished = true;
            requesting = false;
            SocketReceiver(run->req.onRequestSuccess, run->req.onRequestFail).OnReceive(st);
        });
        NetworkController::StartReceive(*s);
    }

    // Ends a request without a reply; the action runs on the main thread.
    void Finish(RequestRun& run, bool connectionFailed) {
        if (run.finished) return;
        run.finished = true;
        run.timer.cancel();
        requesting = false;
        auto action = connectionFailed ? run.req.onConnectionFail : run.req.onRequestFail;
        if (action) dispatch.Post(std::move(action));
    }

    LiveService live_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
#ifdef __EMSCRIPTEN__
    bool running_ = false;
    platform::Connection poll_;
#else
    std::thread thread_;
#endif
    std::mutex settingsMutex_;
    ServerSettings settings_;
    std::mutex lineMutex_;
    std::deque<Request> line_;
    std::mutex stampMutex_;
    std::string timeStamp_;
    float timeSinceStartUp_ = 0;

    // socket thread
    bool stopping_ = false;
    std::shared_ptr<SocketState> socketState_;
    std::shared_ptr<Attempt> attempt_;
    std::shared_ptr<RequestRun> waiting_;
    std::shared_ptr<RequestRun> inflight_;
    // Only compared with an attempt's socket, never dereferenced, and it means something only
    // while inflight_ is set.
    const SocketState* inflightState_ = nullptr;
    std::vector<std::weak_ptr<RequestRun>> runs_;
};

namespace {
// Creates the client in the current context on first use, which also starts its socket work.
// Callers that must not create it use FindService.
ClientService& Service() {
    auto& ctx = platform::Context::Current();
    if (auto* s = ctx.Find<ClientService>()) return *s;
    return ctx.Emplace<ClientService>(ctx);
}
ClientService* FindService() {
    auto* ctx = platform::Context::CurrentOrNull();
    const LiveService* live = g_live.load(std::memory_order_acquire);
    return ctx && live && live->context == ctx ? live->service : nullptr;
}
}  // namespace

// Opens no connection in spite of its name: it creates the client and its dispatcher object, and
// the first request brings about the connect. Once a dispatcher is registered, a further call
// changes nothing.
void ClientController::ConnectToServerBeforeSceneLoad() {
    auto& s = Service();  // its shutdown hook disconnects at quit
    if (s.dispatcher) return;
    auto& object = platform::SceneObject::Create("ClientDispatcher");
    object.AddComponent<ClientDispatcher>();
}

void ClientController::SendRequest(MySocketRequest request, std::function<void()> onRequestFail,
                                   std::function<void(const MySocketResponse&)> onRequestSuccess,
                                   std::function<void()> onConnectionFail) {
    auto* s = FindService();
    PELOMIR_ASSERT(s != nullptr, "ClientController::ConnectToServerBeforeSceneLoad() must run at start-up");
    request.NOISE.clear();
    request.SIGN.clear();
    // The order here differs from the parameters: onConnectionFail comes before onRequestSuccess.
    // The two failure callbacks have the same type, so swapping them would still compile.
    s->Queue(Request{std::move(request), std::move(onRequestFail), std::move(onConnectionFail),
                     std::move(onRequestSuccess)});
}

// Readers never create the client (they may run on any thread).
std::string ClientController::TimeStamp() {
    auto* s = FindService();
    return s ? s->Stamp() : std::string();
}
float ClientController::TimeSinceStartUp() {
    auto* s = FindService();
    return s ? s->SinceStartUp() : 0.0f;
}
// Creates the client if there is none yet, so it can be called before
// ConnectToServerBeforeSceneLoad. A new address or port is used from the next attempt on; a
// connection that is still up is kept.
void ClientController::SetSettings(ServerSettings settings) { Service().SetSettings(std::move(settings)); }
// Without a client this gives default settings, not an error.
ServerSettings ClientController::Settings() {
    auto* s = FindService();
    return s ? s->GetSettings() : ServerSettings{};
}
bool ClientController::ConnectReady() {
    auto* s = FindService();
    return s && s->connectReady;
}
bool ClientController::Requesting() {
    auto* s = FindService();
    return s && s->requesting;
}
size_t ClientController::Queued() {
    auto* s = FindService();
    return s ? s->Queued() : 0;
}

// --- ClientDispatcher ---

ClientDispatcher* ClientDispatcher::Instance() {
    auto* s = FindService();
    return s ? s->dispatcher : nullptr;
}

void ClientDispatcher::RunOnMainThread(std::function<void()> task) {
    auto* s = FindService();
    PELOMIR_ASSERT(s != nullptr, "the client dispatcher does not exist");
    s->dispatch.Post(std::move(task));
}

void ClientDispatcher::OnCreate() {
    auto& s = Service();
    // Only the first dispatcher is registered. OnEnable and OnDestroy check for that, so a second
    // one neither drains the queue nor clears it.
    if (s.dispatcher && s.dispatcher != this) {
        LogWarn(LOG, "a second ClientDispatcher was made; it stays idle");
        return;
    }
    s.dispatcher = this;
    Owner().KeepAcrossScenes();
}

// While the registered dispatcher is disabled, no request leaves the line and no posted action
// runs. That includes the greeting, so an attempt that reaches it then waits until its deadline
// ends it.
void ClientDispatcher::OnEnable() {
    if (Instance() != this) return;
    phase_ = platform::FrameLoop::Current().Add(platform::Phase::Dispatchers, [this](const platform::Tick&) { DispatchFrame(); });
    registered_ = true;
}

void ClientDispatcher::OnDisable() {
    if (!registered_) return;
    phase_.Disconnect();
    registered_ = false;
}

// Posted actions that have not run yet are dropped, while requests still in the line stay there.
// Clearing the pointer lets a later dispatcher take over.
void ClientDispatcher::OnDestroy() {
    auto* s = FindService();
    if (!s || s->dispatcher != this) return;
    s->dispatch.Clear();
    s->dispatcher = nullptr;
}

// Draining comes first, so a request queued by a callback can start in the same frame if none is
// running. At most one request starts per frame.
void ClientDispatcher::DispatchFrame() {
    auto* s = FindService();
    if (!s) return;
    s->dispatch.Drain();
    s->StartNext();
}

void RegisterMyServerClientTypes(platform::TypeRegistry& registry) {
    registry.AddComponent<ClientDispatcher>("ClientDispatcher", {});
    registry.AddEnum<RedemptionType>("RedemptionType", {{"B1", RedemptionType::B1}, {"B2", RedemptionType::B2},
                                                         {"B3", RedemptionType::B3}, {"B4", RedemptionType::B4},
                                                         {"B5", RedemptionType::B5}, {"B6", RedemptionType::B6}});
    // Applies the document to a scratch ServerSettings, so a check leaves the client's own
    // settings alone. An empty list means the document passed; otherwise it holds the one error
    // that Apply returned.
    registry.AddContentCheck(SERVER_SETTINGS_FORMAT, [](const std::string& key, const platform::Json& doc) {
        ServerSettings s;
        auto r = s.Apply(platform::DumpJson(doc), key + ".json");
        return r ? std::vector<std::string>{} : std::vector<std::string>{r.error()};
    });
}

}  // namespace pelomir
