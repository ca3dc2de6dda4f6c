#pragma once
// An ordered list that its own callbacks may change while it is walked. Every list of
// handlers, subscribers, components, routines and tweens in the platform is one of these.
// Main thread only.
//
//   * A walk visits the entries present when it began, by ascending order value (equal
//     orders in the order they were added).
//   * An entry removed during a walk is a tombstone: no walk visits it any more, but its
//     value lives until the outermost walk ends, so a callback may remove itself (and
//     everything its closure holds stays valid while it runs).
//   * An entry added during a walk waits aside and joins, by its order, when the
//     outermost walk ends: no walk visits it early and no entry is visited twice.
//   * Walks nest: a callback may walk the same list again.
//   * Values are destroyed after the list's own bookkeeping, so their destructors may
//     use the list too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelomir::platform {

// Names one entry of one list; stays unique for the list's life (slot + generation).
struct ListKey {
    uint32_t slot = 0;  // 1-based; 0 is no entry
    uint32_t gen = 0;
    explicit operator bool() const { return slot != 0; }
    bool operator==(const ListKey&) const = default;
    uint64_t Packed() const { return (static_cast<uint64_t>(slot) << 32) | gen; }
    static ListKey Unpack(uint64_t v) { return {static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)}; }
};

namespace detail {
class ListAnchor {
public:
    virtual bool Remove(ListKey key) = 0;
    virtual bool Contains(ListKey key) const = 0;

protected:
    ~ListAnchor() = default;
};
}  // namespace detail

// Owns one entry of a list: destroying or reassigning it removes the entry. Safe to
// outlive the list. Move-only.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::ListAnchor> anchor, ListKey key) : anchor_(std::move(anchor)), key_(key) {}
    Connection(Connection&& o) noexcept : anchor_(std::move(o.anchor_)), key_(std::exchange(o.key_, {})) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            anchor_ = std::move(o.anchor_);
            key_ = std::exchange(o.key_, {});
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (!key_) return;
        ListKey k = std::exchange(key_, {});
        auto a = std::exchange(anchor_, {}).lock();
        if (a) a->Remove(k);
    }
    bool Connected() const {
        auto a = anchor_.lock();
        return a && key_ && a->Contains(key_);
    }
    // Lets go without removing: the entry then lasts as long as its list.
    void Release() {
        anchor_.reset();
        key_ = {};
    }

private:
    std::weak_ptr<detail::ListAnchor> anchor_;
    ListKey key_;
};

// T must be default-constructible and movable: a removed value is replaced by T{}.
template <class T>
class ReentrantList {
public:
    ReentrantList() = default;
    ReentrantList(const ReentrantList&) = delete;
    ReentrantList& operator=(const ReentrantList&) = delete;
    // Connections follow their entries to the new list. Not while walking.
    ReentrantList(ReentrantList&& o) noexcept { Take(o); }
    ReentrantList& operator=(ReentrantList&& o) noexcept {
        if (this != &o) {
            Clear();
            if (anchor_) anchor_->list = nullptr;
            Take(o);
        }
        return *this;
    }
    ~ReentrantList() {
        if (anchor_) anchor_->list = nullptr;
    }

    ListKey Add(T value, int order = 0) {
        uint32_t slot = NewSlot();
        Entry e{std::move(value), slot, order, true};
        if (depth_) {
            slots_[slot].index = static_cast<uint32_t>(pending_.size());
            slots_[slot].pending = true;
            pending_.push_back(std::make_unique<Entry>(std::move(e)));
        } else {
            Insert(std::move(e));
        }
        ++live_;
        return {slot + 1, slots_[slot].gen};
    }
    // Add, owned by the returned connection.
    Connection Connect(T value, int order = 0) {
        ListKey k = Add(std::move(value), order);
        return Connection(Anchor(), k);
    }

    bool Remove(ListKey key) {
        Entry* e = Locate(key);
        if (!e) return false;
        Kill(*e);
        if (depth_ == 0) {
            [[maybe_unused]] T dying = std::exchange(e->value, T{});  // destroyed last
            if (holes_ > 16 && holes_ * 4 > items_.size()) Compact(nullptr);
        }
        return true;
    }
    bool Contains(ListKey key) const { return Locate(key) != nullptr; }
    T* Find(ListKey key) {
        Entry* e = Locate(key);
        return e ? &e->value : nullptr;
    }
    // Removes every entry.
    void Clear() {
        if (depth_) {
            for (auto& e : items_)
                if (e.live) Kill(e);
            for (auto& p : pending_)
                if (p->live) Kill(*p);
            return;
        }
        std::vector<Entry> dying = std::move(items_);
        std::vector<std::unique_ptr<Entry>> dyingPending = std::move(pending_);
        items_.clear();
        pending_.clear();
        for (auto& e : dying)
            if (e.live) FreeSlot(e.slot);
        holes_ = 0;
        live_ = 0;
    }

    size_t Size() const { return live_; }
    bool Empty() const { return live_ == 0; }
    bool Walking() const { return depth_ > 0; }

    // f(T&) -> void, or bool: false removes the entry.
    template <class F>
    void Walk(F&& f) {
        Hold guard(*this);
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = items_[i];
            if (!e.live) [[unlikely]]
                continue;
            if constexpr (std::is_same_v<std::invoke_result_t<F&, T&>, bool>) {
                if (!f(e.value) && e.live) Kill(e);
            } else {
                f(e.value);
            }
        }
    }
    // Visits every entry, those waiting to join included (for searches and counts).
    template <class F>
    void ForEach(F&& f) {
        Hold guard(*this);
        Walk(f);
        const size_t n = pending_.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = *pending_[i];
            if (!e.live) continue;
            if constexpr (std::is_same_v<std::invoke_result_t<F&, T&>, bool>) {
                if (!f(e.value) && e.live) Kill(e);
            } else {
                f(e.value);
            }
        }
    }
    template <class F>
    void ForEach(F&& f) const {
        for (auto& e : items_)
            if (e.live) f(e.value);
        for (auto& p : pending_)
            if (p->live) f(p->value);
    }

    // While one is alive, the list behaves as during a walk (for a step run outside one).
    class Hold {
    public:
        explicit Hold(ReentrantList& l) : l_(l) { ++l_.depth_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (--l_.depth_ == 0 && (l_.dirty_ || !l_.pending_.empty())) [[unlikely]]
                l_.Settle();
        }

    private:
        ReentrantList& l_;
    };

private:
    struct Entry {
        T value;
        uint32_t slot;
        int order;
        bool live;
    };
    struct Slot {
        uint32_t index = 0;
        uint32_t gen = 0;
        bool used = false;
        bool pending = false;
    };
    struct AnchorFor final : detail::ListAnchor {
        ReentrantList* list = nullptr;
        bool Remove(ListKey k) override { return list && list->Remove(k); }
        bool Contains(ListKey k) const override { return list && list->Contains(k); }
    };

    void Take(ReentrantList& o) noexcept {
        items_ = std::move(o.items_);
        pending_ = std::move(o.pending_);
        slots_ = std::move(o.slots_);
        free_ = std::move(o.free_);
        anchor_ = std::move(o.anchor_);
        if (anchor_) anchor_->list = this;
        live_ = std::exchange(o.live_, 0);
        holes_ = std::exchange(o.holes_, 0);
        depth_ = 0;
        dirty_ = std::exchange(o.dirty_, false);
        o.items_.clear();
        o.pending_.clear();
        o.slots_.clear();
        o.free_.clear();
    }
    std::weak_ptr<detail::ListAnchor> Anchor() {
        if (!anchor_) {
            anchor_ = std::make_shared<AnchorFor>();
            anchor_->list = this;
        }
        return anchor_;
    }

    uint32_t NewSlot() {
        uint32_t s;
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            s = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& sl = slots_[s];
        sl.used = true;
        if (++sl.gen == 0) sl.gen = 1;
        return s;
    }
    void FreeSlot(uint32_t s) {
        slots_[s].used = false;
        free_.push_back(s);
    }
    Entry* Locate(ListKey key) {
        return const_cast<Entry*>(static_cast<const ReentrantList*>(this)->Locate(key));
    }
    const Entry* Locate(ListKey key) const {
        if (!key || key.slot > slots_.size()) return nullptr;
        const Slot& s = slots_[key.slot - 1];
        if (!s.used || s.gen != key.gen) return nullptr;
        return s.pending ? pending_[s.index].get() : &items_[s.index];
    }
    // Marks an entry dead; its value stays until it is safe to destroy.
    void Kill(Entry& e) {
        e.live = false;
        if (!slots_[e.slot].pending) ++holes_;
        FreeSlot(e.slot);
        --live_;
        if (depth_) dirty_ = true;
    }

    void Insert(Entry e) {
        if (items_.empty() || e.order >= items_.back().order) {
            slots_[e.slot].index = static_cast<uint32_t>(items_.size());
            slots_[e.slot].pending = false;
            items_.push_back(std::move(e));
            return;
        }
        size_t lo = 0, hi = items_.size();  // first entry of a greater order
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (e.order < items_[mid].order) hi = mid;
            else lo = mid + 1;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(lo), std::move(e));
        Reindex(lo);
    }
    void Reindex(size_t from) {
        for (size_t i = from; i < items_.size(); ++i)
            if (items_[i].live) {
                slots_[items_[i].slot].index = static_cast<uint32_t>(i);
                slots_[items_[i].slot].pending = false;
            }
    }
    // Drops dead entries, handing their values to `dying` (or destroying them, when
    // they are already empty).
    void Compact(std::vector<T>* dying) {
        size_t w = 0;
        for (size_t r = 0; r < items_.size(); ++r) {
            if (!items_[r].live) {
                if (dying) dying->push_back(std::move(items_[r].value));
                continue;
            }
            if (w != r) items_[w] = std::move(items_[r]);
            slots_[items_[w].slot].index = static_cast<uint32_t>(w);
            ++w;
        }
        items_.resize(w);
        holes_ = 0;
    }
    // After the outermost walk: dead entries go, waiting ones join. Destructors of the
    // values run last and may change the list again. Out of line: walks stay small.
    [[gnu::noinline, gnu::cold]] void Settle() {
        for (int round = 0; round < 64 && (dirty_ || !pending_.empty()); ++round) {
            std::vector<T> dying;
            std::vector<std::unique_ptr<Entry>> joining = std::move(pending_);
            pending_.clear();
            if (dirty_) {
                dirty_ = false;
                Compact(&dying);
            }
            for (auto& p : joining) {
                if (p->live) Insert(std::move(*p));
                else dying.push_back(std::move(p->value));
            }
            ++depth_;
            dying.clear();
            joining.clear();
            --depth_;
        }
    }

    std::vector<Entry> items_;
    std::vector<std::unique_ptr<Entry>> pending_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::shared_ptr<AnchorFor> anchor_;
    size_t live_ = 0;
    size_t holes_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace pelomir::platform
