/*
 * Carries framed text messages between the client and its server, over asio TCP in native builds
 * and over the browser's WebSocket under Emscripten. ConnectToServer creates a SocketState whose
 * CallBackFunction first handles the connect; SetCallBack then swaps in the handlers for incoming
 * messages. Incoming bytes pass through Received, which cuts them into messages and hands them to
 * the current handler in SB. Outgoing requests go from Send to the io context, are signed there,
 * join sendQueue and leave through WriteNext. Failures along these paths end in DisconnectSocket,
 * which sets closed once and then runs OnClosed; queued work checks closed before it touches the
 * connection.
 */
#include "MyServerClient/NetworkController.h"

#include <asio/post.hpp>
#ifdef __EMSCRIPTEN__
#include <emscripten/websocket.h>
#else
#include <poll.h>

#include <asio/connect.hpp>
#include <asio/write.hpp>
#endif

#include "MyServerClient/SocketState.h"
#include "platform/log/Log.h"

namespace pelomir {

using platform::LogError;
using platform::LogInfo;
using platform::LogWarn;
using asio::ip::tcp;

namespace {
constexpr const char* LOG = "net";
// Limit on messages held while no handler is installed: sixteen wait in early, and a seventeenth
// closes the connection.
constexpr size_t MAX_EARLY = 16;

// Runs the handler on SB; false when the connection is gone afterwards.
bool Deliver(SocketState& state) {
    auto handler = state.CallBackFunction;  // the handler may replace itself
    try {
        handler(state);
    } catch (const std::exception& e) {
        LogError(LOG, "{}", e.what());
        // A handler that throws costs the connection, but the exception does not escape into the
        // io context's loop.
        NetworkController::DisconnectSocket(state);
    }
    // Read from closed rather than from the catch, because a handler can also disconnect without
    // throwing.
    return !state.closed;
}
}  // namespace

void NetworkController::SetCallBack(SocketState& state, std::function<void(SocketState&)> handler) {
    state.CallBackFunction = std::move(handler);
    // The conditions are tested again on each round because Deliver can run a handler that calls
    // SetCallBack itself. With A and B waiting, if A's handler installs a new one, the nested call
    // delivers B to it and this loop then finds early empty. SB holds B by the time that nested
    // call returns, so A's handler must take what it needs from SB first. An empty handler skips
    // the loop and leaves messages waiting.
    while (state.CallBackFunction && !state.early.empty() && !state.closed) {
        state.SB = std::move(state.early.front());
        state.early.pop_front();
        if (!Deliver(state)) return;
    }
}

bool NetworkController::Received(SocketState& state, std::string_view bytes) {
    if (!state.frames.Feed(bytes)) {
        LogError(LOG, "Unable to get data. Error occured: message longer than {} bytes", wire::MAX_FRAME_BYTES);
        DisconnectSocket(state);
        return false;
    }
    // One read can complete several messages or none, so this drains whatever is whole and leaves
    // a partial message in frames for the next read.
    while (auto message = state.frames.Next()) {
        // Tested per message, since the handler for the previous one may have been removed while
        // it ran.
        if (!state.CallBackFunction) {
            if (state.early.size() >= MAX_EARLY) {
                LogError(LOG, "Unable to get data. Error occured: too many unanswered messages");
                DisconnectSocket(state);
                return false;
            }
            state.early.push_back(std::move(*message));
            continue;
        }
        state.SB = std::move(*message);
        // After a false return the state is already torn down, so neither the remaining messages
        // nor the checks below may run.
        if (!Deliver(state)) return false;
    }
    // Tested after the loop, so whole messages that Next could still return are delivered before
    // the connection is closed.
    if (state.frames.Failed()) {
        LogError(LOG, "Unable to get data. Error occured: message longer than {} bytes", wire::MAX_FRAME_BYTES);
        DisconnectSocket(state);
        return false;
    }
    return true;
}

#ifndef __EMSCRIPTEN__
namespace {
void Connected(const std::shared_ptr<SocketState>& self) {
    asio::error_code ignored;
    // Turns off the delay TCP may add to small writes, so a short request leaves at once. The
    // connection works without it, so an error here is ignored.
    self->TheSocket.set_option(tcp::no_delay(true), ignored);
    try {
        if (self->CallBackFunction) self->CallBackFunction(*self);
    } catch (const std::exception& e) {
        LogError(LOG, "Unable to connect to server. Error occured: {}", e.what());
        NetworkController::DisconnectSocket(*self);
    }
}

// Starts a write if none is running. Both Send and the completion of the previous write call this,
// and the writing flag keeps two async_write calls from mixing their bytes on the stream.
void WriteNext(const std::shared_ptr<SocketState>& self, int sendTimeoutMs) {
    if (self->writing || self->sendQueue.empty() || self->closed) return;
    self->writing = true;
    self->sendTimer.expires_after(std::chrono::milliseconds(sendTimeoutMs));
    self->sendTimer.async_wait([self](const asio::error_code& ec) {
        // Cancelling the timer completes this wait with an error code, so a write that finished in
        // time ends here silently.
        if (ec || self->closed || !self->writing) return;
        LogError(LOG, "Unable to send data. Error occured: timed out");
        NetworkController::DisconnectSocket(*self);
    });
    // The buffer refers to the string inside sendQueue without copying it, so the front entry is
    // popped in the completion handler and not here. The timeout covers the whole message, however
    // many partial writes it takes.
    asio::async_write(self->TheSocket, asio::buffer(self->sendQueue.front()),
                      [self, sendTimeoutMs](const asio::error_code& ec, size_t) {
                          // Must be cleared before the WriteNext call below, which would otherwise
                          // return at once and leave the queue standing.
                          self->writing = false;
                          self->sendTimer.cancel();
                          if (self->closed) return;
                          if (ec) {
                              LogError(LOG, "Unable to send data. Error occured: {}", ec.message());
                              NetworkController::DisconnectSocket(*self);
                              return;
                          }
                          LogInfo(LOG, "Data has been sent.");
                          self->sendQueue.pop_front();
                          WriteNext(self, sendTimeoutMs);
                      });
}
}  // namespace

std::shared_ptr<SocketState> NetworkController::ConnectToServer(asio::io_context& io,
                                                                std::function<void(SocketState&)> callbackFunction,
                                                                const std::string& hostname, uint16_t port,
                                                                std::function<void()> onClosed) {
    LogInfo(LOG, "connecting  to {}", hostname);
    // The pending handlers capture self, so the state outlives the caller's pointer while a
    // resolve or connect is under way. The state returned is not connected yet.
    auto self = std::make_shared<SocketState>(io);
    self->CallBackFunction = std::move(callbackFunction);
    self->OnClosed = std::move(onClosed);
    self->resolver.async_resolve(
        hostname, std::to_string(port),
        [self, hostname, port](const asio::error_code& ec, const tcp::resolver::results_type& results) {
            // Needed because async_connect opens a closed socket by itself: going on after a
            // disconnect would bring the connection back.
            if (self->closed) return;
            tcp::endpoint target;
            if (ec) {
                LogInfo(LOG, "using IP");
                asio::error_code bad;
                // A failed lookup is not final: the host may be a literal address, which needs no
                // resolver.
                auto address = asio::ip::make_address(hostname, bad);
                if (bad) {
                    LogError(LOG, "Unable to connect to server. Error occured: {}", bad.message());
                    DisconnectSocket(*self);
                    return;
                }
                target = tcp::endpoint(address, port);
            } else {
                bool found = false;
                // Takes one address and does not fall back to the next. For results v6, v4 A, v4 B
                // it picks A, and if A refuses, the connect fails without trying B.
                for (const auto& r : results)
                    if (!r.endpoint().address().is_v6()) {
                        target = r.endpoint();
                        found = true;
                        break;
                    }
                if (!found) {
                    // Every address is IPv6: the client only speaks IPv4 to the server.
                    LogWarn(LOG, "Invalid addres: {}", hostname);
                    DisconnectSocket(*self);
                    return;
                }
            }
            self->TheSocket.async_connect(target, [self](const asio::error_code& cec) {
                if (self->closed) return;
                if (cec) {
                    LogError(LOG, "Unable to connect to server. Error occured: {}", cec.message());
                    DisconnectSocket(*self);
                    return;
                }
                Connected(self);
            });
        });
    return self;
}

void NetworkController::StartReceive(SocketState& state) {
    // MessageBuffer is shared by successive reads, so a second read must not start while one is
    // pending.
    if (state.receiving || state.closed) return;
    state.receiving = true;
    auto self = state.shared_from_this();
    state.TheSocket.async_read_some(asio::buffer(state.MessageBuffer), [self](const asio::error_code& ec, size_t n) {
        // Cleared first, or the StartReceive at the end would do nothing. If a handler has already
        // restarted the read by then, that last call finds the flag set and returns.
        self->receiving = false;
        if (self->closed) return;
        if (ec || n == 0) {
            // An end of stream is the peer closing normally, so it is not logged as an error, but
            // it still disconnects.
            if (ec && ec != asio::error::eof) LogError(LOG, "Unable to get data. Error occured: {}", ec.message());
            DisconnectSocket(*self);
            return;
        }
        if (!Received(*self, std::string_view(self->MessageBuffer.data(), n))) return;
        StartReceive(*self);
    });
}

void NetworkController::DisconnectSocket(SocketState& state) {
    // The exchange lets one caller through, so repeated calls are harmless and OnClosed runs once.
    // Setting the flag before the cancels means their completions find it set and return.
    if (state.closed.exchange(true)) return;
    asio::error_code ignored;
    state.resolver.cancel();
    state.sendTimer.cancel();
    state.TheSocket.shutdown(tcp::socket::shutdown_both, ignored);
    state.TheSocket.close(ignored);
    state.sendQueue.clear();
    state.early.clear();
    // Releases whatever the handler captured. Deliver runs its own copy, so a message handler that
    // disconnects is not destroyed in mid-call.
    state.CallBackFunction = nullptr;
    // Runs last, when the socket is closed and the queues are empty. Moving it to a local also
    // frees its captures on return.
    if (auto closed = std::move(state.OnClosed)) closed();
}

bool NetworkController::IsConnected(SocketState& state) {
    if (state.closed || !state.TheSocket.is_open()) return false;
    try {
        pollfd p{state.TheSocket.native_handle(), POLLIN, 0};
        // A zero timeout makes this a check without waiting. A quiet but healthy socket gives r =
        // 0 and no event bits, and so counts as connected.
        int r = ::poll(&p, 1, 0);
        if (r < 0) return false;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        // Readable with nothing to read: the peer has closed.
        if ((p.revents & POLLIN) && state.TheSocket.available() == 0) return false;
        return true;
    } catch (...) {
        // This overload of available() throws on a socket error, which is taken as not connected.
        return false;
    }
}

#else  // __EMSCRIPTEN__: the browser's WebSocket

namespace {
// The readyState of an open connection in the WebSocket standard.
constexpr unsigned short WS_OPEN = 1;

SocketState* StateOf(void* user) { return static_cast<SocketState*>(user); }

// The browser calls these between frames, on the main thread; the work goes through
// the io context like the socket completions of the desktop build.
EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    // The browser passes back a bare pointer, so a shared one is taken here to keep the state
    // alive until the posted task has run.
    auto self = StateOf(user)->shared_from_this();
    asio::post(self->io, [self] {
        if (self->closed) return;
        try {
            if (self->CallBackFunction) self->CallBackFunction(*self);
        } catch (const std::exception& e) {
            LogError(LOG, "Unable to connect to server. Error occured: {}", e.what());
            NetworkController::DisconnectSocket(*self);
        }
    });
    return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    auto self = StateOf(user)->shared_from_this();
    uint32_t n = e->numBytes;
    // For example, the text abc is reported as 4 bytes ending in 0, and n becomes 3; the extra
    // byte would otherwise end up in the message stream.
    if (e->isText && n > 0 && e->data[n - 1] == 0) --n;  // text comes with its NUL
    // Copied because the event's data is valid only during this callback, while the task runs
    // later.
    std::string bytes(reinterpret_cast<const char*>(e->data), n);
    asio::post(self->io, [self, bytes = std::move(bytes)] {
        if (!self->closed) NetworkController::Received(*self, bytes);
    });
    return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) {
    LogError(LOG, "Unable to get data. Error occured: WebSocket error");  // its close follows
    return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    auto self = StateOf(user)->shared_from_this();
    if (!e->wasClean) LogError(LOG, "Unable to connect to server. Error occured: WebSocket closed ({})", e->code);
    // Posted like the messages, so that it queues behind those that arrived before the close.
    asio::post(self->io, [self] { NetworkController::DisconnectSocket(*self); });
    return EM_TRUE;
}

// Every queued message goes at once: the browser buffers and sends them in order.
void WriteNext(const std::shared_ptr<SocketState>& self, int) {
    // No writing flag or timer is needed here, because the send call returns without waiting for
    // the network.
    while (!self->sendQueue.empty() && !self->closed) {
        if (emscripten_websocket_send_utf8_text(self->webSocket, self->sendQueue.front().c_str()) !=
            EMSCRIPTEN_RESULT_SUCCESS) {
            LogError(LOG, "Unable to send data. Error occured: the WebSocket refused it");
            NetworkController::DisconnectSocket(*self);
            return;
        }
        LogInfo(LOG, "Data has been sent.");
        self->sendQueue.pop_front();
    }
}

// Called from both DisconnectSocket and the destructor; zeroing the handle makes the second call
// do nothing.
void Release(SocketState& state) {
    if (!state.webSocket) return;
    emscripten_websocket_close(state.webSocket, 1000, "");
    emscripten_websocket_delete(state.webSocket);  // no callback comes after this
    state.webSocket = 0;
}
}  // namespace

// Covers a state dropped without a disconnect: the callbacks hold its bare address, so the socket
// must be deleted before the memory goes.
SocketState::~SocketState() { Release(*this); }

std::shared_ptr<SocketState> NetworkController::ConnectToServer(asio::io_context& io,
                                                                std::function<void(SocketState&)> callbackFunction,
                                                                const std::string& hostname, uint16_t port,
                                                                std::function<void()> onClosed) {
    LogInfo(LOG, "connecting  to {}", hostname);
    auto self = std::make_shared<SocketState>(io);
    self->CallBackFunction = std::move(callbackFunction);
    self->OnClosed = std::move(onClosed);
    std::string url = "ws://" + hostname + ":" + std::to_string(port) + "/";
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.createOnMainThread = EM_TRUE;
    int ws = emscripten_websocket_is_supported() ? emscripten_websocket_new(&attributes) : 0;
    // Zero stands for a browser without WebSocket support, and a negative value is an error code
    // from the call.
    if (ws <= 0) {
        LogError(LOG, "Unable to connect to server. Error occured: cannot open {}", url);
        asio::post(io, [self] { DisconnectSocket(*self); });  // the caller learns it as from TCP
        return self;
    }
    self->webSocket = ws;
    // These registrations do not keep the state alive, unlike the pending handlers of the TCP
    // build, so the caller must hold the returned pointer for as long as the connection is wanted.
    emscripten_websocket_set_onopen_callback(ws, self.get(), OnOpen);
    emscripten_websocket_set_onmessage_callback(ws, self.get(), OnMessage);
    emscripten_websocket_set_onerror_callback(ws, self.get(), OnError);
    emscripten_websocket_set_onclose_callback(ws, self.get(), OnClose);
    return self;
}

// OnMessage does not look at this flag, so messages can be delivered before this is called.
void NetworkController::StartReceive(SocketState& state) { state.receiving = !state.closed; }  // the browser pushes

void NetworkController::DisconnectSocket(SocketState& state) {
    if (state.closed.exchange(true)) return;
    state.sendTimer.cancel();
    // Deleting the socket here also drops its close event, so OnClosed is run directly below
    // instead of through OnClose.
    Release(state);
    state.sendQueue.clear();
    state.early.clear();
    state.CallBackFunction = nullptr;
    if (auto closed = std::move(state.OnClosed)) closed();
}

bool NetworkController::IsConnected(SocketState& state) {
    unsigned short ready = 0;
    return !state.closed && state.webSocket &&
           emscripten_websocket_get_ready_state(state.webSocket, &ready) == EMSCRIPTEN_RESULT_SUCCESS && ready == WS_OPEN;
}

#endif

// The result covers just the terminator check. Signing and writing happen later on the socket
// thread, and their failures show up as a closed connection.
Result<void> NetworkController::Send(SocketState& state, MySocketRequest request, int sendTimeoutMs) {
    // A terminator inside the text would end the message early and desync the stream.
    if (request.REQUEST_CONTENT.find(wire::TERMINATOR) != std::string::npos)
        return Fail("request text contains the message terminator");
    auto self = state.shared_from_this();
    // Posting to the timer's executor confines the key, sendQueue and the writes to the io
    // context, which is what lets other threads call Send.
    asio::post(state.sendTimer.get_executor(), [self, request = std::move(request), sendTimeoutMs]() mutable {
        if (self->closed) return;
        std::string text;
        try {
            text = SignAndConvert(*self, request);
        } catch (const std::exception& e) {
            LogError(LOG, "Unable to send data. Error occured: {}", e.what());
            // Send has already returned success by now, so closing the connection is how the
            // caller learns that signing failed.
            DisconnectSocket(*self);
            return;
        }
        LogInfo(LOG, "send request -- code:{}, content:{}", request.REQUEST_ID, Redacted(request.REQUEST_CONTENT));
        // Added after signing, so the terminator is framing and not part of the signed text.
        text.append(wire::TERMINATOR);
        self->sendQueue.push_back(std::move(text));
        WriteNext(self, sendTimeoutMs);
    });
    return {};
}

bool NetworkController::Verify(const MySocketResponse& response, std::string_view key) {
    // An empty key is refused before any comparison, so no response verifies until a key has been
    // set.
    return !key.empty() && wire::VerifyResponse(response, key);
}

std::string NetworkController::SignAndConvert(SocketState& state, MySocketRequest request) {
    // Set before signing so that the signature covers it.
    request.NOISE = GenerateNonceStr();
    // Derived once per connection and then kept, so deviceId and timeStamp must be in place before
    // the first request; changing them later leaves the key as it is. The two are simply joined:
    // ab and 12 give the digest of ab12.
    if (state.key.empty()) state.key = ComputeMD5(state.deviceId + state.timeStamp);
    // The signature is computed over the request with SIGN blank, so whoever checks it must blank
    // SIGN the same way. The second WriteRequest then includes the real value.
    request.SIGN.clear();
    request.SIGN = ComputeHMACSHA256(wire::WriteRequest(request), state.key);
    return wire::WriteRequest(request);
}

std::string NetworkController::GenerateNonceStr() { return wire::NewNoise(); }

std::string NetworkController::ComputeMD5(std::string_view text) {
    auto k = wire::ComputeKey(text, "");
    // Turns the error result into an exception, which Send's posted task catches and answers by
    // disconnecting.
    if (!k) throw Error("ComputeMD5: " + k.error());
    return *k;
}

std::string NetworkController::ComputeHMACSHA256(std::string_view data, std::string_view key) {
    auto s = wire::ComputeSign(data, key);
    if (!s) throw Error("ComputeHMACSHA256: " + s.error());
    return *s;
}

std::string NetworkController::Redacted(std::string_view text) {
    // Keeps the length for diagnosis: 12345 is logged as <5 bytes redacted>, while empty text
    // stays empty.
    return text.empty() ? std::string() : fmt::format("<{} bytes redacted>", text.size());
}

}  // namespace pelomir
