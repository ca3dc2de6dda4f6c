#pragma once
// Turns the frame's touches into pointer events. Each touch is raycast against the
// canvases' graphics (highest canvas first, front to back within it; masks clip,
// canvas groups that do not block let the ray through) and then, if no graphic took
// it, against 2D colliders under the main camera (the physics point query). Events per finger, in the order
// down -> begin drag -> drag -> end drag -> up -> click; enter and exit as the finger
// moves over objects. A click needs the release over the object pressed; a drag
// taken by another object (a scroll view under a button) cancels the press.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {

class Context;
class Graphic;

struct RaycastHit {
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;  // null for a collider
    Vec3 worldPosition;
};

class EventSystem {
public:
    explicit EventSystem(Context& context);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;
    static EventSystem& Current();

    // Pixels a press must move before it becomes a drag.
    float dragThreshold = 10;

    // World point (units) -> the collider's object under it, or null. Unset: the
    // physics world's point query.
    using WorldPicker = std::function<SceneObject*(Vec2 worldPoint)>;
    void SetWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

    // The front-most target at a canvas position (lays the canvases out first, once a frame).
    RaycastHit Raycast(Vec2 screen);
    // UI only, with the canvases as they were last laid out (benchmarks).
    RaycastHit RaycastUi(Vec2 screen) const;

    // Processes the current touch list (called after the input update every frame).
    void Process();
    // Feeds one pointer sample directly (tests without the input module's touch list).
    enum class Phase { Down, Move, Up, Cancel };
    void Feed(int pointerId, Vec2 position, Phase phase);

    SceneObject* Selected() const { return selected_.Get(); }
    void SetSelected(SceneObject* o);
    bool IsPointerDown(int pointerId) const { return pointers_.count(pointerId) != 0; }
    // Whether any pointer is over a UI graphic now (game code ignores world taps then).
    bool IsPointerOverUi(int pointerId) const;

private:
    struct PointerState {
        PointerEvent ev;
        Ref<SceneObject> rawPress;   // the object hit at the press
        Ref<SceneObject> clickTarget;
        Ref<SceneObject> dragTarget;
        std::vector<Ref<SceneObject>> hovered;  // hit and its ancestors
        bool eligibleForClick = false;
        bool overUi = false;
    };
    void Down(PointerState& p, Vec2 pos);
    void Move(PointerState& p, Vec2 pos);
    void Up(PointerState& p, Vec2 pos, bool cancelled);
    void UpdateHover(PointerState& p, SceneObject* hit);
    void Layout();

    Context& context_;
    std::map<int, PointerState> pointers_;
    Ref<SceneObject> selected_;
    WorldPicker picker_;
    Connection inputConnection_;
    bool laidOut_ = false;
    uint64_t layoutFrame_ = 0;
};

// Where a finger touches an object, in canvas pixels: the centre of its rectangle,
// else of its 2D collider, else its position, under the main camera (input scripts).
Result<Vec2> ScreenPointOf(SceneObject& o);

// First object from `o` upwards with an active, enabled component implementing T.
template <class T>
SceneObject* FindHandlerObject(SceneObject* o) {
    for (; o; o = o->Parent())
        for (T* h : o->GetComponents<T>())
            if (auto* c = dynamic_cast<Component*>(h); c && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

}  // namespace pelomir::platform
