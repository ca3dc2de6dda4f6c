#pragma once
// One frame's drawing, collected from the scene and sorted before it reaches the
// backend: by group (world, then canvases), by order (sorting order) and, within
// equal keys, in hierarchy order (the order things were added).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/Mesh.h"

namespace pelomir::platform {

struct DrawItem {
    int group = 0;  // 0 world sprites and shapes, 1 canvases
    int order = 0;  // sorting order within the group
    uint32_t seq = 0;
    TextureId texture = 0;
    std::optional<RectI> clip;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    const void* tag = nullptr;  // the component that drew it (tests, debugging)
};

class DrawList {
public:
    enum Group { WORLD = 0, CANVAS = 1 };

    void Clear();
    // Starts an item; geometry added to the returned mesh belongs to it until the next Add.
    Mesh& Add(int group, int order, TextureId texture, const void* tag);
    // Clip for the items added from now on (nullopt = none).
    void SetClip(std::optional<RectI> clip) { clip_ = clip; }
    const std::optional<RectI>& Clip() const { return clip_; }
    // Closes the last item and sorts; indices become relative to each item's vertices.
    void Finish();

    const std::vector<DrawItem>& Items() const { return items_; }
    const Mesh& Geometry() const { return mesh_; }
    size_t TriangleCount() const { return mesh_.indices.size() / 3; }

private:
    void CloseLast();
    Mesh mesh_;
    std::vector<DrawItem> items_;
    std::optional<RectI> clip_;
    uint32_t seq_ = 0;
};

}  // namespace pelomir::platform
