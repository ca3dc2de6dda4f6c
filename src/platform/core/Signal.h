#pragma once
// A plain callback list for notices inside the platform layer (the rx module builds
// streams on top). Main thread only; the rules are those of ReentrantList: a callback
// connected during an emit is first called on the next one, one disconnected during an
// emit is not called afterwards, and a callback may disconnect itself.
#include <functional>

#include "platform/core/ReentrantList.h"

namespace pelomir::platform {

template <class... A>
class Signal {
public:
    // The callback stays connected while the returned connection lives.
    Connection Connect(std::function<void(A...)> fn) { return slots_.Connect(std::move(fn)); }
    void Emit(A... args) {
        slots_.Walk([&](std::function<void(A...)>& fn) { fn(args...); });
    }
    size_t Count() const { return slots_.Size(); }

private:
    ReentrantList<std::function<void(A...)>> slots_;
};

}  // namespace pelomir::platform
