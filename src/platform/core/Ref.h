#pragma once
// Weak, generation-checked handles to scene objects and components. A handle whose
// object was destroyed reports "destroyed" and never yields a pointer.
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"

namespace pelomir::platform {

struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 = never valid
    bool operator==(const Handle&) const = default;
};

// Main thread only. Slots are reused with a new generation, so a stale handle
// can never alias a newer object at the same address.
class Object;

class HandleTable {
public:
    static Handle Add(void* ptr);
    static void Remove(Handle h);
    static bool Alive(Handle h) {
        auto& s = Slots();
        return h.generation != 0 && h.index < s.size() && s[h.index].generation == h.generation;
    }
    static size_t LiveCount();
    // The object behind a live handle, else nullptr.
    static Object* Lookup(Handle h) {
        return Alive(h) ? static_cast<Object*>(Slots()[h.index].ptr) : nullptr;
    }

private:
    struct Slot {
        void* ptr;
        uint32_t generation;
    };
    // Inline, so that checking a handle is a few loads and no call.
    static std::vector<Slot>& Slots() { return slots_; }
    static inline std::vector<Slot> slots_;
};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : handle_(HandleTable::Add(static_cast<Object*>(this))) {}
    virtual ~Object() { HandleTable::Remove(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Handle GetHandle() const { return handle_; }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), handle_(o.handle_) {}

    T* Get() const { return HandleTable::Alive(handle_) ? ptr_ : nullptr; }
    // Set at some point (may be destroyed since).
    bool IsSet() const { return handle_.generation != 0; }
    bool IsDestroyed() const { return IsSet() && !HandleTable::Alive(handle_); }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        PELOMIR_ASSERT(p != nullptr, "dereferenced a destroyed or unset Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    Handle GetHandle() const { return handle_; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Ref(); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    Handle handle_;
};

}  // namespace pelomir::platform
