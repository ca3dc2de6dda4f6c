#pragma once
// One owning Context holds the process-wide state of every module. The program (or a
// test fixture) creates it and installs it with a ContextScope; static modules reach
// their state through Context::Current(). Teardown runs shutdown hooks (join workers,
// drop pending callbacks) and then destroys services in reverse order of creation.
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Assert.h"

namespace pelomir::platform {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The installed context; asserts when none is.
    static Context& Current();
    static Context* CurrentOrNull();

    // Safe from any thread: the slots never move, so a worker may look a service up
    // while the main thread creates another.
    template <class T>
    T* Find() {
        size_t id = TypeId<T>();
        return id < MAX_SERVICES ? static_cast<T*>(services_[id].load(std::memory_order_acquire)) : nullptr;
    }
    template <class T>
    T& Get() {
        T* p = Find<T>();
        PELOMIR_ASSERT(p != nullptr, "service not created in this context");
        return *p;
    }
    // Creates the service on first use (default constructible services).
    template <class T>
    T& Service() {
        if (T* p = Find<T>()) return *p;
        return Emplace<T>();
    }
    template <class T, class... A>
    T& Emplace(A&&... args) {
        PELOMIR_ASSERT(Find<T>() == nullptr, "service created twice");
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        Put(TypeId<T>(), owned.get(), [](void* p) { delete static_cast<T*>(p); });
        return *owned.release();
    }

    // Run at teardown before any service is destroyed, last added first.
    void AddShutdownHook(std::function<void()> hook);
    // Runs the shutdown hooks now (idempotent); the destructor calls it.
    void Shutdown();

    // The thread that installed this context last: its main thread.
    bool OnMainThread() const;

private:
    static constexpr size_t MAX_SERVICES = 512;  // kinds of service in the whole program
    template <class T>
    static size_t TypeId() {
        static const size_t id = NextTypeId();
        return id;
    }
    static size_t NextTypeId();
    // A plain function, not a closure: Emplace is instantiated once per kind of service.
    using Deleter = void (*)(void*);
    void Put(size_t id, void* ptr, Deleter deleter);

    struct Owned {
        size_t id;
        void* ptr;
        Deleter deleter;
    };
    std::array<std::atomic<void*>, MAX_SERVICES> services_{};
    std::vector<Owned> owned_;  // creation order
    std::vector<std::function<void()>> shutdownHooks_;
    bool shutDown_ = false;
    std::atomic<uintptr_t> mainThread_{0};
    friend class ContextScope;
};

// Installs a context process-wide for its lifetime; restores the previous one after.
class ContextScope {
public:
    explicit ContextScope(Context& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context* previous_;
};

}  // namespace pelomir::platform
