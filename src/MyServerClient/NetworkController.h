#pragma once
// The socket layer of the key-code client. Every operation that takes a SocketState
// runs on the client's socket thread unless it says otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "wire/Wire.h"

namespace asio {
class io_context;
}

namespace pelomir {

class SocketState;

class NetworkController {
public:
    // Resolves `hostname` (first address that is not IPv6, else read as an IP), then
    // connects asynchronously (in the browser: opens ws://hostname:port/); `callbackFunction` runs on the socket thread when the
    // connect completes. A failure to connect ends in the state's OnClosed.
    static std::shared_ptr<SocketState> ConnectToServer(asio::io_context& io,
                                                        std::function<void(SocketState&)> callbackFunction,
                                                        const std::string& hostname, uint16_t port,
                                                        std::function<void()> onClosed);
    // Installs the handler for the next phase and hands it any messages that arrived
    // before it (a peer may send ahead; messages keep their order).
    static void SetCallBack(SocketState& state, std::function<void(SocketState&)> handler);
    // Keeps one receive running; each whole message goes to CallBackFunction. Idempotent.
    static void StartReceive(SocketState& state);
    // Bytes that arrived: each whole message goes to the handler (or waits for one).
    // False when the connection is gone afterwards.
    static bool Received(SocketState& state, std::string_view bytes);
    // Any thread: signs the request under the connection's key, frames it and queues it;
    // writes go out one at a time in order. Fails when the text holds a terminator.
    static Result<void> Send(SocketState& state, MySocketRequest request, int sendTimeoutMs);
    static void DisconnectSocket(SocketState& state);
    static bool IsConnected(SocketState& state);
    // True when the response's SIGN matches under `key` (exact text).
    static bool Verify(const MySocketResponse& response, std::string_view key);

    // The request as it goes on the wire, with NOISE and SIGN filled in.
    static std::string SignAndConvert(SocketState& state, MySocketRequest request);
    static std::string GenerateNonceStr();
    // Fail with an argument error (pelomir::Error) on empty input.
    static std::string ComputeMD5(std::string_view text);
    static std::string ComputeHMACSHA256(std::string_view data, std::string_view key);

    // The log never shows the device id, the greeting's time stamp or a typed code.
    static std::string Redacted(std::string_view text);
};

}  // namespace pelomir
