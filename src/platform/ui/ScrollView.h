#pragma once
// A list of many items over a few recycled cells. Only the cells in view exist (at
// most the visible count plus one); a cell leaving the view is reused for the item
// entering it, so a thousand items cost what a dozen do. Dragged with inertia and
// an elastic edge; paged views snap to the nearest cell (eased, out-cubic).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::platform {

class ScrollView : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    Ref<SceneObject> CellTemplate;  // kept inactive; cells are copies of it
    Ref<RectTransform> Content;     // the cells' parent; unset: the view itself
    int ItemCount = 0;
    float CellExtent = 120;  // cell height (vertical) or width
    float Spacing = 0;
    bool Vertical = true;
    bool Paged = false;
    float SnapSeconds = 0.35f;
    bool Inertia = true;
    float DecelerationRate = 0.135f;  // velocity left after one second
    // When set, the first Text in each cell shows this with "{0}" replaced by index + 1.
    std::string CellLabelFormat;

    // Fills a cell for an item (index 0-based). Called whenever a cell shows a new item.
    void SetCellBinder(std::function<void(SceneObject& cell, int index)> binder);
    void SetItemCount(int n);
    // Re-binds the visible cells (item data changed).
    void RefreshCells();

    // Scroll offset in canvas pixels from the first item; 0..MaxPosition().
    float Position() const { return pos_; }
    void SetPosition(float p);
    float MaxPosition() const;
    float NormalizedPosition() const;
    // Eases to an item (out-cubic); 0 seconds jumps.
    void ScrollTo(int index, float seconds);
    int NearestIndex() const;

    Signal<float>& PositionChanged() { return positionChanged_; }  // normalised 0..1
    Signal<int>& SelectionChanged() { return selectionChanged_; }  // paged: the page settled on

    int CellsCreated() const { return created_; }
    int ActiveCells() const { return static_cast<int>(active_.size()); }
    SceneObject* CellFor(int index) const;
    float ViewExtent() const;  // of the content rectangle (the view itself without one)

    void BeginDrag(PointerEvent& e) override;
    void Drag(PointerEvent& e) override;
    void EndDrag(PointerEvent& e) override;

protected:
    void OnStart() override;
    void Update() override;

private:
    float Stride() const { return CellExtent + Spacing; }
    void UpdateCells();
    void Bind(SceneObject& cell, int index);
    void Place(SceneObject& cell, int index);
    SceneObject* TakeCell();
    void SnapTo(float target, float seconds);
    void Moved(float newPos);

    std::function<void(SceneObject&, int)> binder_;
    std::map<int, Ref<SceneObject>> active_;
    std::vector<Ref<SceneObject>> pool_;
    int created_ = 0;
    float pos_ = 0;
    float velocity_ = 0;
    bool dragging_ = false;
    bool snapping_ = false;
    float snapFrom_ = 0, snapTo_ = 0, snapT_ = 0, snapSeconds_ = 0;
    int lastSelection_ = 0;
    Signal<float> positionChanged_;
    Signal<int> selectionChanged_;
};

}  // namespace pelomir::platform
