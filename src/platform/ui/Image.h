#pragma once
// A sprite or a solid colour in the rectangle: simple (stretched), sliced (nine
// patches with fixed borders) or filled (part of it, by a fill method, origin and
// amount). A solid colour may have rounded corners and a soft shadow (panels).
#include <string>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/ui/Graphic.h"

namespace pelomir::platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
// Origins by method: Horizontal Left/Right; Vertical Bottom/Top; Radial90 BottomLeft,
// TopLeft, TopRight, BottomRight; Radial180 Bottom, Left, Top, Right; Radial360
// Bottom, Right, Top, Left (as 0..3).

struct SliceBorder {
    float Left = 0, Right = 0, Top = 0, Bottom = 0;  // sprite pixels
};

class Image : public Graphic {
public:
    std::string Sprite;  // content key; empty = solid colour
    bool AnimSetSprite(const AssetKey& k) override { return Sprite = k.key, true; }
    ImageType Type = ImageType::Simple;
    FillMethod Method = FillMethod::Radial360;
    int FillOrigin = 0;
    float FillAmount = 1;
    bool FillClockwise = true;
    SliceBorder Border;
    float CornerRadius = 0;     // solid colour only
    Color ShadowColor{0, 0, 0, 0};
    Vec2 ShadowOffset{0, -6};   // canvas pixels, y up
    float ShadowSoftness = 8;
    // Above 0, a touch needs at least this opacity at its point to hit the image.
    float AlphaHitTestMinimumThreshold = 0;

    void Populate(DrawContext& ctx, const GraphicState& s) override;
    bool HitTest(Vec2 local, const RectF& rect) const override;
};

// The filled part of the unit square (u right, v up) as a convex polygon (a fan from
// its first point for the radial methods). Empty when nothing is filled.
std::vector<Vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise);

}  // namespace pelomir::platform
