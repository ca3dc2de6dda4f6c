#pragma once
// The root of a UI tree, drawn over the world in screen space. It lays its subtree
// out (rect transforms), draws its graphics in hierarchy order (clipped by masks,
// faded by canvas groups) and keeps the list of raycast targets the pointer event
// system tests front to back.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"

namespace pelomir::platform {

class Graphic;
class RectTransform;

class CanvasScaler : public Component {
public:
    Vec2 ReferenceResolution{720, 1280};
    float Match = 0.5f;  // 0 = scale with width, 1 = with height
    float ScaleFactor(Vec2 screen) const;
};

class Canvas : public Component, public Drawable {
public:
    int SortingOrder = 0;

    void Draw(DrawContext& ctx) override;
    bool DrawsSubtree() const override { return true; }

    // Lays the subtree out and rebuilds the draw and raycast lists.
    void Layout();
    float ScaleFactor() const { return scale_; }
    Vec2 Size() const { return size_; }

    struct RaycastTarget {
        Graphic* graphic;
        SceneObject* object;
        Affine2 screenToLocal;
        RectF rect;
        std::optional<RectI> clip;
        bool interactable;
    };
    // In draw order (back to front).
    const std::vector<RaycastTarget>& RaycastTargets() const { return targets_; }
    // Whether interaction is allowed on this object by the canvas groups above it (as of the last layout).
    static bool GroupsAllowInteraction(const SceneObject& o);
    static float GroupAlpha(const SceneObject& o);

    // Internal, for RectTransform::Refresh.
    void ApplyRoot();
    static void LayoutOne(SceneObject& o);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
        std::optional<RectI> clip;
    };
    struct Entry {
        Graphic* graphic;
        RectF rect;
        Affine2 toScreen;
        float alpha;
        std::optional<RectI> clip;
    };
    void Walk(SceneObject& o, const RectF& parentRect, const Affine2& parentToScreen, State st, bool isRoot);

    std::vector<Entry> entries_;
    std::vector<RaycastTarget> targets_;
    RectF rootRect_;
    Affine2 rootToScreen_;
    float scale_ = 1;
    Vec2 size_{720, 1280};
};

// The enabled root canvases, highest sorting order first (the pointer's order).
std::vector<Canvas*> CanvasesFrontToBack();

}  // namespace pelomir::platform
