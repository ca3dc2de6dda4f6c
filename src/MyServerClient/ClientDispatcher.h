#pragma once
// The key-code client's hand-over to the main thread: actions posted from the socket
// thread run in the Dispatchers phase of the next frame, each in its own guard; then
// the next queued request is started if none is in flight. One per process.
#include <functional>

#include "platform/core/Component.h"
#include "platform/time/FrameLoop.h"
#include "platform/core/ReentrantList.h"

namespace pelomir {

class ClientDispatcher : public platform::Component {
public:
    static ClientDispatcher* Instance();
    // Any thread.
    static void RunOnMainThread(std::function<void()> task);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void DispatchFrame();
    platform::Connection phase_;
    bool registered_ = false;
};

}  // namespace pelomir
