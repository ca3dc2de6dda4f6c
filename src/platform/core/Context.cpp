/*
 * Stores services in slots indexed by a per-type id and tracks which context is installed. Put
 * publishes a pointer with release order, so a thread that finds it sees a fully built service. On
 * destruction the shutdown hooks run first, while the services still exist, and then the services
 * are deleted, newest first.
 */
#include "platform/core/Context.h"

#include <atomic>

namespace pelomir::platform {
namespace {
std::atomic<Context*> g_current{nullptr};
}

Context::Context() = default;

Context::~Context() {
    Shutdown();
    // Services may still refer to each other while dying: reverse creation order.
    while (!owned_.empty()) {
        Owned o = owned_.back();
        owned_.pop_back();
        // Cleared before the delete, so a lookup made from the destructor gets null and not a
        // dying object.
        services_[o.id].store(nullptr, std::memory_order_release);
        o.deleter(o.ptr);
    }
}

Context& Context::Current() {
    Context* c = g_current.load(std::memory_order_acquire);
    PELOMIR_ASSERT(c != nullptr, "no Context is installed");
    return *c;
}

Context* Context::CurrentOrNull() { return g_current.load(std::memory_order_acquire); }

size_t Context::NextTypeId() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Context::Put(size_t id, void* ptr, Deleter deleter) {
    // Ids start at 0, so 511 is the last that fits.
    PELOMIR_ASSERT(id < MAX_SERVICES, "more kinds of service than Context::MAX_SERVICES");
    owned_.push_back({id, ptr, deleter});  // first: a failed push leaves no published pointer
    services_[id].store(ptr, std::memory_order_release);
}

void Context::AddShutdownHook(std::function<void()> hook) { shutdownHooks_.push_back(std::move(hook)); }

void Context::Shutdown() {
    if (shutDown_) return;
    // Set before the hooks run, so a hook that calls Shutdown returns at once.
    shutDown_ = true;
    while (!shutdownHooks_.empty()) {
        // Taken off the list before it runs, so a hook may add another, which this loop then runs
        // too.
        auto hook = std::move(shutdownHooks_.back());
        shutdownHooks_.pop_back();
        hook();
    }
}

namespace {
// One address per thread, cheaper to compare than a thread id.
uintptr_t ThisThread() {
    static thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}
}  // namespace

bool Context::OnMainThread() const { return mainThread_.load(std::memory_order_relaxed) == ThisThread(); }

ContextScope::ContextScope(Context& context) : previous_(g_current.exchange(&context)) {
    context.mainThread_.store(ThisThread(), std::memory_order_relaxed);
}

ContextScope::~ContextScope() { g_current.store(previous_); }

}  // namespace pelomir::platform

#include "platform/core/Random.h"

namespace pelomir::platform {
Random& Random::Current() { return Context::Current().Service<Random>(); }
}  // namespace pelomir::platform
