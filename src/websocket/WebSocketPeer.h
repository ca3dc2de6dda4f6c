#pragma once
// One side of a WebSocket connection whose bytes travel over a socket the caller owns:
// what the socket reads goes in through Feed, what must be written comes out through
// the `write` handler, in order. Handlers run inside the call that caused them (Feed,
// Send, Close); none runs after `ended`. Not thread-safe: one thread (or strand) at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pelomir::websocket {

struct Handlers {
    std::function<void(std::string bytes)> write;
    std::function<void()> open;  // the upgrade is done; messages may flow
    std::function<void(std::string message)> message;  // a whole text or binary message
    // Once: a failed upgrade, a protocol error, a message over the limit, or a close.
    // `clean` is true only for a close handshake that both sides completed.
    std::function<void(bool clean, std::string why)> ended;
};

class Peer {
public:
    // The accepting side: waits for the peer's upgrade request. Requests with a body
    // and messages over `maxMessageBytes` end the connection.
    static std::unique_ptr<Peer> Server(size_t maxMessageBytes, Handlers handlers);
    // The connecting side: writes its upgrade request for `uri` (ws://host:port/path) at once.
    static std::unique_ptr<Peer> Client(const std::string& uri, size_t maxMessageBytes, Handlers handlers);
    virtual ~Peer() = default;

    // Bytes the socket read, all of them (what a finished connection cannot take is dropped).
    virtual void Feed(const char* data, size_t size) = 0;
    // The socket reached its end (or failed): the connection ends.
    virtual void Eof() = 0;
    // One text message; false when the connection is not open.
    virtual bool Send(std::string_view text) = 0;
    // Begins the close handshake (1000 normal, 1001 going away, ...).
    virtual void Close(uint16_t code, const std::string& reason) = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace pelomir::websocket
