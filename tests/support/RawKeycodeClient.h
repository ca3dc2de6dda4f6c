#pragma once
// A blocking key-code peer over plain POSIX sockets for tests: speaks the wire format
// by hand (or sends anything at all), every wait bounded. Over WebSocket (as the page
// does) each SendRaw goes as one text message; SendBytes writes to the socket as is.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "websocket/WebSocketPeer.h"
#include "wire/Wire.h"

namespace pelomir::testing {

enum class Transport { Tcp, WebSocket };

inline const char* Name(Transport t) { return t == Transport::Tcp ? "tcp" : "websocket"; }

class RawKeycodeClient {
public:
    explicit RawKeycodeClient(Transport transport = Transport::Tcp) : transport_(transport) {}
    ~RawKeycodeClient() { Close(); }
    RawKeycodeClient(const RawKeycodeClient&) = delete;
    RawKeycodeClient& operator=(const RawKeycodeClient&) = delete;

    // `from`: the loopback address to connect from (any of 127.0.0.0/8), or the default.
    bool Connect(uint16_t port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
                ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
                return false;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        return transport_ == Transport::Tcp || Upgrade(port);
    }
    // Takes over an accepted socket (the server side of a scripted peer).
    void Adopt(int fd) {
        Close();
        fd_ = fd;
        peerClosed_ = false;
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int Fd() const { return fd_; }

    bool SendRaw(std::string_view text) {
        if (!ws_) return SendBytes(text);
        return ws_->Send(text) && !writeFailed_;
    }

    bool SendBytes(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next whole message, or nothing on time-out or when the peer closed.
    std::optional<std::string> ReadFrame(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto m = frames_.Next()) return m;
            if (!Fill(deadline)) return std::nullopt;
        }
    }

    // True when the peer closes the connection within the time (data before it is dropped).
    bool WaitClosed(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Fill(deadline)) {
        }
        return peerClosed_;
    }

    std::optional<MySocketResponse> ReadResponse(int timeoutMs = 5000) {
        auto m = ReadFrame(timeoutMs);
        if (!m) return std::nullopt;
        auto r = wire::ReadResponse(*m);
        if (!r) return std::nullopt;
        return *r;
    }

    // Reads the greeting and proves `device`; true when the signed "OK" came back.
    bool Handshake(const std::string& device) {
        auto greeting = ReadResponse();
        if (!greeting || greeting->RESPONSE_ID != wire::GREETING_ID) return false;
        stamp = greeting->RESPONSE_CONTENT;
        key = *wire::ComputeKey(device, stamp);
        auto reply = Request(wire::HANDSHAKE_ID, device);
        return reply && reply->RESPONSE_ID == 0 && reply->RESPONSE_CONTENT == "OK";
    }

    std::string Signed(int32_t id, const std::string& content) const {
        MySocketRequest r{id, content, wire::NewNoise(), ""};
        r.SIGN = wire::SignRequest(r, key);
        return wire::WriteRequest(r) + std::string(wire::TERMINATOR);
    }

    // Sends a signed request; the verified reply, or nothing.
    std::optional<MySocketResponse> Request(int32_t id, const std::string& content, int timeoutMs = 5000) {
        if (!SendRaw(Signed(id, content))) return std::nullopt;
        auto r = ReadResponse(timeoutMs);
        if (!r || !wire::VerifyResponse(*r, key)) return std::nullopt;
        return r;
    }

    std::string key, stamp;

private:
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        if (fd_ < 0 || peerClosed_) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            peerClosed_ = true;
            if (ws_) ws_->Eof();
            return false;
        }
        if (ws_) ws_->Feed(buf, static_cast<size_t>(n));
        else frames_.Feed(std::string_view(buf, static_cast<size_t>(n)));
        return true;
    }

    bool Upgrade(uint16_t port) {
        websocket::Handlers h;
        h.write = [this](std::string bytes) {
            if (!SendBytes(bytes)) writeFailed_ = true;
        };
        h.message = [this](std::string m) { frames_.Feed(m); };
        ws_ = websocket::Peer::Client("ws://127.0.0.1:" + std::to_string(port) + "/", 1 << 20, std::move(h));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ws_ && !ws_->IsOpen() && Fill(deadline)) {
        }
        return ws_ && ws_->IsOpen();
    }

    Transport transport_;
    std::unique_ptr<websocket::Peer> ws_;
    bool writeFailed_ = false;
    int fd_ = -1;
    bool peerClosed_ = false;
    wire::FrameParser frames_{1 << 20};
};

}  // namespace pelomir::testing
