#pragma once
// The main-thread task queue for the Java side: the SDK's listener threads and the UI
// thread post actions; the main thread swaps the list out once per frame (Dispatchers
// phase) and runs each action in its own exception guard. A task posted while the list
// runs waits for the next frame.
//
// One dispatcher for the whole run, created explicitly at start-up on the main thread
// (CreateAtStartup); posting never creates it, and a task posted when none exists is
// dropped with an error line.
#include <functional>

#include "platform/core/Component.h"
#include "platform/rx/Rx.h"
#include "platform/core/ReentrantList.h"

namespace pelomir {

class MainLoopDispatcher : public platform::Component {
public:
    // Main thread: makes the scene object "MainLoopDispatcher" (kept across scenes)
    // with the dispatcher on it, or returns the existing one.
    static MainLoopDispatcher& CreateAtStartup();
    // The live dispatcher, made on first use like CreateAtStartup (main thread only).
    static MainLoopDispatcher& Instance();
    static bool Exists();

    // Any thread.
    static void PostTask(std::function<void()> action);

    // True when the application gains focus, false when it loses it (main thread).
    static platform::rx::Observable<bool> OnAppFocusChange();

    ~MainLoopDispatcher() override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Unpublish();
    platform::Connection frameHandler_;
    platform::Connection focusConnection_;
    bool published_ = false;
};

}  // namespace pelomir
