#pragma once
// One connection to the key-code server. Every member is touched on the client's
// socket thread only (the asio io thread); other threads reach it by posting there.
// In the browser the connection is a WebSocket to the server's WebSocket port (a page
// cannot open TCP), carrying the same messages; the io context there runs on the main
// thread each frame.
#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "wire/Wire.h"

namespace pelomir::platform {
class DispatchQueue;
}

namespace pelomir {

class SocketState : public std::enable_shared_from_this<SocketState> {
public:
#ifdef __EMSCRIPTEN__
    explicit SocketState(asio::io_context& context) : io(context), sendTimer(context) {}
    ~SocketState();

    asio::io_context& io;
    int webSocket = 0;  // the browser's handle, 0 when none
#else
    explicit SocketState(asio::io_context& io) : TheSocket(io), resolver(io), sendTimer(io) {}

    asio::ip::tcp::socket TheSocket;
    asio::ip::tcp::resolver resolver;
#endif
    std::array<char, 1024> MessageBuffer{};
    // The whole message that just arrived, for the handler to take.
    std::string SB;
    // Runs on the socket thread for each whole message; replaced for every phase.
    std::function<void(SocketState&)> CallBackFunction;
    // Runs once when the connection ends for any reason (peer closed, error, dropped).
    std::function<void()> OnClosed;
    // Where results for the caller go (the client dispatcher's queue); not owned.
    platform::DispatchQueue* mainQueue = nullptr;

    // Per-connection signing material: set when the greeting is read.
    std::string deviceId;
    std::string timeStamp;
    std::string key;  // MD5Key of this connection, made at the first signature

    wire::FrameParser frames;
    std::deque<std::string> early;      // whole messages that came before their handler
    std::deque<std::string> sendQueue;  // framed bytes waiting to be written
    asio::steady_timer sendTimer;
    bool writing = false;
    bool receiving = false;
    std::atomic<bool> closed{false};
};

}  // namespace pelomir
