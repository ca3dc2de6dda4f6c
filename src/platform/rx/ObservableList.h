#pragma once
// A list whose changes are streams: add, remove, replace and reset notices. Main thread only.
#include <cstddef>
#include <vector>

#include "platform/rx/Operators.h"
#include "platform/rx/Subjects.h"

namespace pelomir::platform::rx {

template <class T>
struct ListChange {
    enum class Kind { Add, Remove, Replace, Reset };
    Kind kind;
    size_t index = 0;  // Add, Remove, Replace
    T value{};         // Add: the new item; Remove: the removed one; Replace: the new one
    T oldValue{};      // Replace: the item it replaced
};

template <class T>
class ObservableList {
public:
    using Change = ListChange<T>;
    using Kind = typename Change::Kind;

    const std::vector<T>& Items() const { return items_; }
    size_t Count() const { return items_.size(); }
    const T& operator[](size_t i) const { return items_[i]; }

    void Add(T value) { Insert(items_.size(), std::move(value)); }
    void Insert(size_t index, T value) {
        if (index > items_.size()) index = items_.size();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), value);
        Send({Kind::Add, index, std::move(value), T{}});
    }
    // False when the index is out of range.
    bool RemoveAt(size_t index) {
        if (index >= items_.size()) return false;
        T old = std::move(items_[index]);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        Send({Kind::Remove, index, std::move(old), T{}});
        return true;
    }
    // Removes the first equal item; false when there is none.
    bool Remove(const T& value) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == value) return RemoveAt(i);
        return false;
    }
    bool Replace(size_t index, T value) {
        if (index >= items_.size()) return false;
        T old = std::move(items_[index]);
        items_[index] = value;
        Send({Kind::Replace, index, std::move(value), std::move(old)});
        return true;
    }
    // Replaces the whole content (or clears it) with one notice.
    void Reset(std::vector<T> items = {}) {
        items_ = std::move(items);
        Send({Kind::Reset, 0, T{}, T{}});
    }
    void Clear() { Reset(); }

    // Every change, in order.
    const Observable<Change>& Changes() const { return changes_.AsObservable(); }
    Observable<Change> OnAdd() const { return Of(Kind::Add); }
    Observable<Change> OnRemove() const { return Of(Kind::Remove); }
    Observable<Change> OnReplace() const { return Of(Kind::Replace); }
    Observable<Change> OnReset() const { return Of(Kind::Reset); }
private:
    Observable<Change> Of(Kind k) const {
        return changes_.AsObservable().Where([k](const Change& c) { return c.kind == k; });
    }
    void Send(const Change& c) { changes_.OnNext(c); }
    std::vector<T> items_;
    Subject<Change> changes_;
};

}  // namespace pelomir::platform::rx
