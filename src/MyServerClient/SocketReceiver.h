#pragma once
// Takes one whole response off a connection and hands it, verified, to the main thread.
#include <functional>
#include <string>

#include "wire/Wire.h"

namespace pelomir {

class SocketState;

class SocketReceiver {
public:
    SocketReceiver(std::function<void(const MySocketResponse&)> success, std::function<void()> fail)
        : successCallback(std::move(success)), failCallback(std::move(fail)) {}

    // Socket thread: takes SB and the connection's key, then on the main thread reads,
    // verifies and runs exactly one callback; failCallback also runs when
    // successCallback throws.
    void OnReceive(SocketState& state) const;

    std::function<void(const MySocketResponse&)> successCallback;
    std::function<void()> failCallback;
};

}  // namespace pelomir
