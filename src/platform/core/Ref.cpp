/*
 * Gives each added object a table slot, reusing the most recently freed one first, and keeps the
 * live count in step as slots are taken and returned.
 */
#include "platform/core/Ref.h"

namespace pelomir::platform {
namespace {
std::vector<uint32_t>& FreeList() {
    static std::vector<uint32_t> f;
    return f;
}
size_t g_live = 0;
}  // namespace

Handle HandleTable::Add(void* ptr) {
    auto& s = Slots();
    auto& f = FreeList();
    ++g_live;
    if (!f.empty()) {
        uint32_t i = f.back();
        f.pop_back();
        s[i].ptr = ptr;
        return {i, s[i].generation};
    }
    s.push_back({ptr, 1});
    return {static_cast<uint32_t>(s.size() - 1), 1};
}

void HandleTable::Remove(Handle h) {
    if (!Alive(h)) return;
    auto& s = Slots();
    s[h.index].ptr = nullptr;
    // The new generation makes outstanding handles stale; 0 is skipped because it means never
    // valid.
    if (++s[h.index].generation == 0) s[h.index].generation = 1;
    FreeList().push_back(h.index);
    --g_live;
}

size_t HandleTable::LiveCount() { return g_live; }

}  // namespace pelomir::platform
