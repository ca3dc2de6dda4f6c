#pragma once
// Solid geometry in the world, so level art can be made of shapes. Sizes and points
// are in local world units around the object's position.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

enum class ShapeKind { Rect, RoundedRect, Circle, Ellipse, Polygon, Line };

class ShapeRenderer : public Component, public Drawable {
public:
    ShapeKind Shape = ShapeKind::Rect;
    Vec2 Size{1, 1};             // rect, rounded rect, ellipse (full extents); circle uses Size.x
    float Radius = 0.1f;         // rounded-rect corners
    std::vector<Vec2> Points;    // polygon outline, or line vertices (a polyline)
    float LineWidth = 0.05f;
    Color Fill = Color::White();
    int SortingOrder = 0;

    void Draw(DrawContext& ctx) override;
};

// Outline of a shape in its local units (shared with the UI's shapes).
std::vector<Vec2> ShapeOutline(ShapeKind kind, Vec2 centre, Vec2 size, float radius, float pixelsPerUnit);

}  // namespace pelomir::platform
