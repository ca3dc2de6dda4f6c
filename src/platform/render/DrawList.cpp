/*
 * Collects a frame's geometry in one shared mesh and records which range of it each draw item
 * owns. Add opens an item and closes the one before it, whose counts are known only then. Finish
 * must come last: it closes the final item and sorts, after which items_.back() is no longer the
 * newest.
 */
#include "platform/render/DrawList.h"

#include <algorithm>

namespace pelomir::platform {

void DrawList::Clear() {
    mesh_.Clear();
    items_.clear();
    clip_.reset();
    seq_ = 0;
}

void DrawList::CloseLast() {
    if (items_.empty()) return;
    DrawItem& it = items_.back();
    // Nonzero counts mean the item is already closed; rebasing its indices twice would corrupt
    // them.
    if (it.indexCount != 0 || it.vertexCount != 0) return;
    it.vertexCount = static_cast<uint32_t>(mesh_.vertices.size()) - it.firstVertex;
    it.indexCount = static_cast<uint32_t>(mesh_.indices.size()) - it.firstIndex;
    // For an item starting at vertex 40, indices 40, 41, 42 become 0, 1, 2.
    for (uint32_t i = it.firstIndex; i < it.firstIndex + it.indexCount; ++i)
        mesh_.indices[i] -= static_cast<int>(it.firstVertex);
}

Mesh& DrawList::Add(int group, int order, TextureId texture, const void* tag) {
    CloseLast();
    // An empty previous item is reused so empty draws cost nothing.
    if (!items_.empty() && items_.back().indexCount == 0) items_.pop_back();
    DrawItem it;
    it.group = group;
    it.order = order;
    it.seq = seq_++;
    it.texture = texture;
    it.clip = clip_;
    it.tag = tag;
    it.firstVertex = static_cast<uint32_t>(mesh_.vertices.size());
    it.firstIndex = static_cast<uint32_t>(mesh_.indices.size());
    items_.push_back(it);
    return mesh_;
}

void DrawList::Finish() {
    CloseLast();
    if (!items_.empty() && items_.back().indexCount == 0) items_.pop_back();
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
}

}  // namespace pelomir::platform
