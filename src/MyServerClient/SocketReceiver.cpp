/*
 * Carries one received message from the socket thread to the main thread. OnReceive empties the
 * connection's buffer and fixes the key there, then posts a task that parses, verifies and reports
 * the response.
 */
#include "MyServerClient/SocketReceiver.h"

#include "MyServerClient/NetworkController.h"
#include "MyServerClient/SocketState.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"

namespace pelomir {

void SocketReceiver::OnReceive(SocketState& state) const {
    std::string text = std::move(state.SB);
    state.SB.clear();
    // Like signing, verifying makes the connection's key if it does not exist yet.
    if (state.key.empty() && !(state.deviceId + state.timeStamp).empty())
        state.key = NetworkController::ComputeMD5(state.deviceId + state.timeStamp);
    // The task gets its own text, key and callbacks, so it still works if the connection or this
    // receiver is gone when it runs.
    std::string key = state.key;
    auto success = successCallback;
    auto fail = failCallback;
    if (!state.mainQueue) return;
    state.mainQueue->Post([text = std::move(text), key = std::move(key), success, fail] {
        try {
            auto response = wire::ReadResponse(text);
            if (!response) throw Error("unreadable response: " + response.error());
            platform::LogInfo("net", "got response -- code:{}, content:{}", response->RESPONSE_ID,
                              response->RESPONSE_CONTENT);
            if (!NetworkController::Verify(*response, key)) throw Error("response failed verification");
            if (success) success(*response);
            // Leaves before the fail call below, which is reached only through the catch.
            return;
        } catch (const std::exception& e) {
            platform::LogWarn("net", "request failed: {}", e.what());
        }
        if (fail) fail();
    });
}

}  // namespace pelomir
