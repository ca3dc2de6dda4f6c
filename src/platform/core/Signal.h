#pragma once
// A plain callback list for notices inside the platform layer (the rx module builds
// streams on top). Main thread only. Callbacks added during an emit wait for the
// next emit; callbacks removed during an emit are not called afterwards.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pelomir::platform {

template <class... A>
class Signal {
public:
    using Id = uint64_t;
    Id Connect(std::function<void(A...)> fn) {
        Id id = ++nextId_;
        slots_.push_back({id, std::make_shared<std::function<void(A...)>>(std::move(fn))});
        return id;
    }
    void Disconnect(Id id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it)
            if (it->id == id) {
                *it->fn = nullptr;
                slots_.erase(it);
                return;
            }
    }
    void Emit(A... args) {
        auto snapshot = slots_;
        for (auto& s : snapshot)
            if (*s.fn) (*s.fn)(args...);
    }
    size_t Count() const { return slots_.size(); }

private:
    struct Slot {
        Id id;
        std::shared_ptr<std::function<void(A...)>> fn;
    };
    std::vector<Slot> slots_;
    Id nextId_ = 0;
};

}  // namespace pelomir::platform
