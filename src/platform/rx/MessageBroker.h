#pragma once
// The process-wide message broker: Publish<T>(msg) delivers synchronously to the
// subscribers of T, by the delivery rules of Subjects.h:
//   * to the subscribers present when publishing began, in subscription order;
//   * a subscriber disposed during a delivery is not called afterwards;
//   * a subscriber added during a delivery is first called on the next publish;
//   * a publish from inside a delivery is delivered at once (nested), in order.
// A subscriber that throws ends its own subscription (its error handler, or the log);
// the publisher and the other subscribers go on. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/rx/Subjects.h"

namespace pelomir::platform::rx {

class MessageBroker {
public:
    static MessageBroker& Current();
    MessageBroker() = default;
    MessageBroker(const MessageBroker&) = delete;
    MessageBroker& operator=(const MessageBroker&) = delete;

    template <class T>
    void Publish(const T& message) {
        if (auto* c = Find<T>()) c->Emit(message);
    }
    template <class T>
    Observable<T> Messages() {
        return Slot<T>().stream;
    }
    template <class T>
    size_t SubscriberCount() {
        auto* c = Find<T>();
        return c ? c->Count() : 0;
    }

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct TypedSlot final : SlotBase {
        std::shared_ptr<detail::SubjectCore<T>> core = std::make_shared<detail::SubjectCore<T>>();
        Observable<T> stream{[c = core](Observer<T> o) { return c->Add(std::move(o)); }};
        ~TypedSlot() override { core->Orphan(core); }
    };
    static size_t NextTypeId();
    template <class T>
    static size_t TypeId() {
        static const size_t id = NextTypeId();
        return id;
    }
    template <class T>
    detail::SubjectCore<T>* Find() {
        size_t id = TypeId<T>();
        if (id >= slots_.size() || !slots_[id]) return nullptr;
        return static_cast<TypedSlot<T>*>(slots_[id].get())->core.get();
    }
    template <class T>
    TypedSlot<T>& Slot() {
        size_t id = TypeId<T>();
        if (id >= slots_.size()) slots_.resize(id + 1);
        if (!slots_[id]) slots_[id] = std::make_unique<TypedSlot<T>>();
        return static_cast<TypedSlot<T>&>(*slots_[id]);
    }
    std::vector<std::unique_ptr<SlotBase>> slots_;
};

}  // namespace pelomir::platform::rx
