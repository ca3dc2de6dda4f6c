#pragma once
// A list of handlers that any thread may add to or remove from; invoking runs a
// snapshot, so a handler may remove itself (or others) while the list runs. Invoked on
// the main thread. An empty list does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pelomir {

template <class... A>
class CallbackList {
public:
    using Id = uint64_t;
    using Fn = std::function<void(A...)>;

    Id Add(Fn fn) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<Slots>(*slots_);
        Id id = ++nextId_;
        next->push_back({id, std::make_shared<Fn>(std::move(fn))});
        slots_ = std::move(next);
        return id;
    }
    // Removing an id that is not (or no longer) there does nothing.
    void Remove(Id id) {
        std::lock_guard lock(mutex_);
        auto next = std::make_shared<Slots>();
        for (const auto& s : *slots_)
            if (s.id != id) next->push_back(s);
        slots_ = std::move(next);
    }
    bool Contains(Id id) const {
        std::lock_guard lock(mutex_);
        for (const auto& s : *slots_)
            if (s.id == id) return true;
        return false;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return slots_->size();
    }
    void Invoke(A... args) const {
        std::shared_ptr<const Slots> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot = slots_;
        }
        for (const auto& s : *snapshot)
            if (StillThere(s.id)) (*s.fn)(args...);
    }

private:
    struct Slot {
        Id id;
        std::shared_ptr<Fn> fn;
    };
    using Slots = std::vector<Slot>;
    // A handler removed by an earlier one in the same run is not called.
    bool StillThere(Id id) const { return Contains(id); }

    mutable std::mutex mutex_;
    std::shared_ptr<const Slots> slots_ = std::make_shared<const Slots>();
    Id nextId_ = 0;
};

}  // namespace pelomir
