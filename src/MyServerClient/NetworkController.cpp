#include "MyServerClient/NetworkController.h"

#include <poll.h>

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "MyServerClient/SocketState.h"
#include "platform/log/Log.h"

namespace pelomir {

using platform::LogError;
using platform::LogInfo;
using platform::LogWarn;
using asio::ip::tcp;

namespace {
constexpr const char* LOG = "net";

void Connected(const std::shared_ptr<SocketState>& self) {
    asio::error_code ignored;
    self->TheSocket.set_option(tcp::no_delay(true), ignored);
    try {
        if (self->CallBackFunction) self->CallBackFunction(*self);
    } catch (const std::exception& e) {
        LogError(LOG, "Unable to connect to server. Error occured: {}", e.what());
        NetworkController::DisconnectSocket(*self);
    }
}

constexpr size_t MAX_EARLY = 16;

// Runs the handler on SB; false when the connection is gone afterwards.
bool Deliver(SocketState& state) {
    auto handler = state.CallBackFunction;  // the handler may replace itself
    try {
        handler(state);
    } catch (const std::exception& e) {
        LogError(LOG, "{}", e.what());
        NetworkController::DisconnectSocket(state);
    }
    return !state.closed;
}

void WriteNext(const std::shared_ptr<SocketState>& self, int sendTimeoutMs) {
    if (self->writing || self->sendQueue.empty() || self->closed) return;
    self->writing = true;
    self->sendTimer.expires_after(std::chrono::milliseconds(sendTimeoutMs));
    self->sendTimer.async_wait([self](const asio::error_code& ec) {
        if (ec || self->closed || !self->writing) return;
        LogError(LOG, "Unable to send data. Error occured: timed out");
        NetworkController::DisconnectSocket(*self);
    });
    asio::async_write(self->TheSocket, asio::buffer(self->sendQueue.front()),
                      [self, sendTimeoutMs](const asio::error_code& ec, size_t) {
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
    auto self = std::make_shared<SocketState>(io);
    self->CallBackFunction = std::move(callbackFunction);
    self->OnClosed = std::move(onClosed);
    self->resolver.async_resolve(
        hostname, std::to_string(port),
        [self, hostname, port](const asio::error_code& ec, const tcp::resolver::results_type& results) {
            if (self->closed) return;
            tcp::endpoint target;
            if (ec) {
                LogInfo(LOG, "using IP");
                asio::error_code bad;
                auto address = asio::ip::make_address(hostname, bad);
                if (bad) {
                    LogError(LOG, "Unable to connect to server. Error occured: {}", bad.message());
                    DisconnectSocket(*self);
                    return;
                }
                target = tcp::endpoint(address, port);
            } else {
                bool found = false;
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

void NetworkController::SetCallBack(SocketState& state, std::function<void(SocketState&)> handler) {
    state.CallBackFunction = std::move(handler);
    while (state.CallBackFunction && !state.early.empty() && !state.closed) {
        state.SB = std::move(state.early.front());
        state.early.pop_front();
        if (!Deliver(state)) return;
    }
}

void NetworkController::StartReceive(SocketState& state) {
    if (state.receiving || state.closed) return;
    state.receiving = true;
    auto self = state.shared_from_this();
    state.TheSocket.async_read_some(asio::buffer(state.MessageBuffer), [self](const asio::error_code& ec, size_t n) {
        self->receiving = false;
        if (self->closed) return;
        if (ec || n == 0) {
            if (ec && ec != asio::error::eof) LogError(LOG, "Unable to get data. Error occured: {}", ec.message());
            DisconnectSocket(*self);
            return;
        }
        if (!self->frames.Feed(std::string_view(self->MessageBuffer.data(), n))) {
            LogError(LOG, "Unable to get data. Error occured: message longer than {} bytes", wire::MAX_FRAME_BYTES);
            DisconnectSocket(*self);
            return;
        }
        while (auto message = self->frames.Next()) {
            if (!self->CallBackFunction) {
                if (self->early.size() >= MAX_EARLY) {
                    LogError(LOG, "Unable to get data. Error occured: too many unanswered messages");
                    DisconnectSocket(*self);
                    return;
                }
                self->early.push_back(std::move(*message));
                continue;
            }
            self->SB = std::move(*message);
            if (!Deliver(*self)) return;
        }
        if (self->frames.Failed()) {
            LogError(LOG, "Unable to get data. Error occured: message longer than {} bytes", wire::MAX_FRAME_BYTES);
            DisconnectSocket(*self);
            return;
        }
        StartReceive(*self);
    });
}

Result<void> NetworkController::Send(SocketState& state, MySocketRequest request, int sendTimeoutMs) {
    // A terminator inside the text would end the message early and desync the stream.
    if (request.REQUEST_CONTENT.find(wire::TERMINATOR) != std::string::npos)
        return Fail("request text contains the message terminator");
    auto self = state.shared_from_this();
    asio::post(state.TheSocket.get_executor(), [self, request = std::move(request), sendTimeoutMs]() mutable {
        if (self->closed) return;
        std::string text;
        try {
            text = SignAndConvert(*self, request);
        } catch (const std::exception& e) {
            LogError(LOG, "Unable to send data. Error occured: {}", e.what());
            DisconnectSocket(*self);
            return;
        }
        LogInfo(LOG, "send request -- code:{}, content:{}", request.REQUEST_ID, Redacted(request.REQUEST_CONTENT));
        text.append(wire::TERMINATOR);
        self->sendQueue.push_back(std::move(text));
        WriteNext(self, sendTimeoutMs);
    });
    return {};
}

void NetworkController::DisconnectSocket(SocketState& state) {
    if (state.closed.exchange(true)) return;
    asio::error_code ignored;
    state.resolver.cancel();
    state.sendTimer.cancel();
    state.TheSocket.shutdown(tcp::socket::shutdown_both, ignored);
    state.TheSocket.close(ignored);
    state.sendQueue.clear();
    state.early.clear();
    state.CallBackFunction = nullptr;
    if (auto closed = std::move(state.OnClosed)) closed();
}

bool NetworkController::IsConnected(SocketState& state) {
    if (state.closed || !state.TheSocket.is_open()) return false;
    try {
        pollfd p{state.TheSocket.native_handle(), POLLIN, 0};
        int r = ::poll(&p, 1, 0);
        if (r < 0) return false;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        // Readable with nothing to read: the peer has closed.
        if ((p.revents & POLLIN) && state.TheSocket.available() == 0) return false;
        return true;
    } catch (...) {
        return false;
    }
}

bool NetworkController::Verify(const MySocketResponse& response, std::string_view key) {
    return !key.empty() && wire::VerifyResponse(response, key);
}

std::string NetworkController::SignAndConvert(SocketState& state, MySocketRequest request) {
    request.NOISE = GenerateNonceStr();
    if (state.key.empty()) state.key = ComputeMD5(state.deviceId + state.timeStamp);
    request.SIGN.clear();
    request.SIGN = ComputeHMACSHA256(wire::WriteRequest(request), state.key);
    return wire::WriteRequest(request);
}

std::string NetworkController::GenerateNonceStr() { return wire::NewNoise(); }

std::string NetworkController::ComputeMD5(std::string_view text) {
    auto k = wire::ComputeKey(text, "");
    if (!k) throw Error("ComputeMD5: " + k.error());
    return *k;
}

std::string NetworkController::ComputeHMACSHA256(std::string_view data, std::string_view key) {
    auto s = wire::ComputeSign(data, key);
    if (!s) throw Error("ComputeHMACSHA256: " + s.error());
    return *s;
}

std::string NetworkController::Redacted(std::string_view text) {
    return text.empty() ? std::string() : fmt::format("<{} bytes redacted>", text.size());
}

}  // namespace pelomir
