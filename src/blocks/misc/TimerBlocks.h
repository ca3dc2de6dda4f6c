#pragma once
// Timers that run a node after a while: a label counting down whole seconds, and a
// wait that restarts whenever its object is hidden.
#include <cstdint>

#include "engine/NodeController.h"
#include "platform/core/Component.h"
#include "platform/rx/Disposable.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

// On its first frame the label shows `second`; then every second, the first tick at
// once, the label's number goes down by one; at 0 or less NC runs and it stops. The
// label must hold a whole number (a text that is not one fails the tick, logged).
class CountDown : public platform::Component {
public:
    platform::Ref<platform::Text> text;
    int32_t second = 0;
    platform::Ref<NodeController> NC;

    // One tick; false once the count has run out.
    bool Tick();

protected:
    void OnStart() override;

private:
    platform::rx::Disposable ticks_;
};

// Holds the label a designer shows a time in; no behaviour of its own.
class CountDownSetup : public platform::Component {
public:
    platform::Ref<platform::Text> txtShowTime;
};

// While its object is shown, counts frame time; past time_ it runs Nc, once for the
// component's life. Hiding it starts the wait again from 0.
class countDownOnEnableSetUp : public platform::Component {
public:
    float time_ = 0;
    platform::Ref<NodeController> Nc;
    float nowTime = 0;
    bool hasChecked = false;

protected:
    void Update() override;
    void OnDisable() override;
};

}  // namespace pelomir
