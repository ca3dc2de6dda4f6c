/*
 * Follows each finger from press to release and tells the scene objects under it what happened.
 * Process hands changed touches to Feed, which keeps one PointerState per finger id and passes it
 * to Down, Move or Up. These find the object hit through Raycast, search it and its ancestors for
 * a handler and call that through Deliver. The click and drag targets are chosen at the press and
 * kept in the PointerState, so later samples are judged against them. They are held as Ref and
 * looked up again with Get, since handlers run in between and may change the scene.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace pelomir::platform {

namespace {

// Handlers run guarded like life-cycle hooks: one that throws is logged and the
// other handlers, and the other fingers' events, still arrive.
template <class T, class E>
void Deliver(SceneObject* o, E& e, void (T::*fn)(E&), const char* name) {
    if (!o) return;
    // Collected first: a handler may add or remove components.
    std::vector<Ref<Component>> targets;
    // T is a handler interface separate from Component, so the dynamic_cast crosses over to the
    // component, whose enabled state is needed here; the call below casts back.
    for (T* h : o->GetComponents<T>())
        if (auto* c = dynamic_cast<Component*>(h); c && c->IsActiveAndEnabled()) targets.emplace_back(c);
    // Checked again before each call, as an earlier handler may have destroyed or disabled this
    // one.
    for (auto& r : targets)
        if (Component* c = r.Get(); c && c->IsActiveAndEnabled())
            World::Guarded(*c, name, [&] { (dynamic_cast<T*>(c)->*fn)(e); });
}
// Unlike Deliver, this has no enabled check: SetSelected uses it, so a component that is just
// being disabled still hears that it lost the selection.
template <class T>
void DeliverAll(SceneObject* o, void (T::*fn)(), const char* name) {
    if (!o) return;
    std::vector<Ref<Component>> targets;
    for (T* h : o->GetComponents<T>())
        if (auto* c = dynamic_cast<Component*>(h)) targets.emplace_back(c);
    for (auto& r : targets)
        if (Component* c = r.Get()) World::Guarded(*c, name, [&] { (dynamic_cast<T*>(c)->*fn)(); });
}

// Nearest object from o upwards with an enabled component of any of the three drag interfaces. One
// interface is enough, so an object that handles only the end of a drag still becomes the target
// and hides those above it.
SceneObject* FindDragObject(SceneObject* o) {
    for (; o; o = o->Parent())
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component& c = o->ComponentAt(i);
            if (!c.IsActiveAndEnabled()) continue;
            if (dynamic_cast<DragHandler*>(&c) || dynamic_cast<BeginDragHandler*>(&c) || dynamic_cast<EndDragHandler*>(&c))
                return o;
        }
    return nullptr;
}

double Now() { return Time::Current().UnscaledTime(); }

}  // namespace

// Created on first use in the current context. The constructor subscribes to the input's update,
// so touches are not processed before something has called this.
EventSystem& EventSystem::Current() {
    Context& c = Context::Current();
    if (auto* e = c.Find<EventSystem>()) return *e;
    return c.Emplace<EventSystem>(c);
}

EventSystem::EventSystem(Context& context) : context_(context) {
    inputConnection_ = Input::Current().Updated().Connect([this] { Process(); });
}

EventSystem::~EventSystem() = default;

void EventSystem::Layout() {
    // Once per frame: every event of the frame sees the same layout, and a thousand
    // targets are not laid out again for each finger.
    uint64_t frame = Time::Current().FrameCount();
    // The flag covers the very first call: layoutFrame_ starts at 0, so a frame count of 0 would
    // otherwise pass for a frame already laid out.
    if (laidOut_ && frame == layoutFrame_) return;
    laidOut_ = true;
    layoutFrame_ = frame;
    for (Canvas* c : CanvasesFrontToBack()) c->Layout();
}

RaycastHit EventSystem::RaycastUi(Vec2 screen) const {
    Vec2 size = RenderSystem::CurrentOrNull() ? RenderSystem::Current().ScreenSize() : Vec2{720, 1280};
    for (Canvas* c : CanvasesFrontToBack()) {
        const auto& targets = c->RaycastTargets();
        // Walked from the end, so that of two overlapping targets in a canvas the later one wins.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            // The clip is half-open: with x 100 and w 50 it accepts 100 up to, but not including,
            // 150.
            if (it->clip && !(screen.x >= static_cast<float>(it->clip->x) && screen.y >= static_cast<float>(it->clip->y) &&
                              screen.x < static_cast<float>(it->clip->x + it->clip->w) &&
                              screen.y < static_cast<float>(it->clip->y + it->clip->h)))
                continue;
            if (!it->graphic->HitTest(it->screenToLocal.Apply(screen), it->rect)) continue;
            // For a graphic the world position is the screen point with y turned upwards: on a
            // screen 1280 high, y 100 becomes 1180.
            return {it->object, it->graphic, {screen.x, size.y - screen.y, 0}};
        }
    }
    return {};
}

RaycastHit EventSystem::Raycast(Vec2 screen) {
    Layout();
    RaycastHit h = RaycastUi(screen);
    if (h.object) return h;
    Camera* cam = Camera::Main();
    if (!cam) return {};
    Vec3 w = cam->ScreenToWorld(screen);
    // A picker replaces the physics query altogether: when it returns null the ray has hit
    // nothing, and colliders are not asked.
    if (picker_) {
        if (SceneObject* o = picker_(w.xy())) return {o, nullptr, w};
        return {};
    }
    // Without a picker of its own: the physics world's colliders, front-most first.
    if (auto* physics = PhysicsWorld2D::CurrentOrNull()) {
        auto hits = physics->OverlapPoint(w.xy());
        if (!hits.empty()) return {&hits.front()->Owner(), nullptr, w};
    }
    return {};
}

void EventSystem::SetSelected(SceneObject* o) {
    SceneObject* old = selected_.Get();
    // Choosing the same object again sends nothing. Past this point selected_ changes before the
    // callbacks, so a handler that asks for Selected already sees the new object.
    if (old == o) return;
    selected_ = Ref<SceneObject>(o);
    if (old)
        DeliverAll<SelectHandler>(old, &SelectHandler::Deselect, "Deselect");
    if (o)
        DeliverAll<SelectHandler>(o, &SelectHandler::Select, "Select");
}

// Answers for the press: Down sets overUi and Move leaves it alone. A finger that is not down
// gives false.
bool EventSystem::IsPointerOverUi(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.overUi;
}

// Compares the old and new chains from the hit object up to its root and notifies only the
// difference. Going from one button to its sibling in a panel, the first gets exit and the second
// enter, while the panel hears nothing. Exits run from the innermost object outwards, enters from
// the outermost inwards.
void EventSystem::UpdateHover(PointerState& p, SceneObject* hit) {
    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = hit; o; o = o->Parent()) chain.emplace_back(o);
    auto contains = [](const std::vector<Ref<SceneObject>>& v, const Ref<SceneObject>& r) {
        return std::find(v.begin(), v.end(), r) != v.end();
    };
    std::vector<Ref<SceneObject>> old = std::move(p.hovered);
    // Stored before any handler runs, while the loops below walk the local copies.
    p.hovered = chain;
    for (auto& r : old)
        if (!contains(chain, r)) Deliver<PointerExitHandler>(r.Get(), p.ev, &PointerExitHandler::PointerExit, "PointerExit");
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!contains(old, *it)) Deliver<PointerEnterHandler>(it->Get(), p.ev, &PointerEnterHandler::PointerEnter, "PointerEnter");
}

void EventSystem::Down(PointerState& p, Vec2 pos) {
    RaycastHit h = Raycast(pos);
    p.ev.position = p.ev.pressPosition = pos;
    p.ev.delta = {};
    p.ev.worldPosition = h.worldPosition;
    p.ev.hit = Ref<SceneObject>(h.object);
    p.ev.pressTime = Now();
    p.ev.dragging = false;
    p.overUi = h.graphic != nullptr;
    p.rawPress = Ref<SceneObject>(h.object);
    UpdateHover(p, h.object);

    // A press on something without a SelectHandler gives null here and so clears the selection;
    // this is how a tap elsewhere ends text editing.
    SceneObject* selectable = FindHandlerObject<SelectHandler>(h.object);
    SetSelected(selectable);

    SceneObject* down = FindHandlerObject<PointerDownHandler>(h.object);
    SceneObject* click = FindHandlerObject<ClickHandler>(h.object);
    p.clickTarget = Ref<SceneObject>(click);
    // Falls back to the click object, so that a button without a PointerDownHandler still counts
    // as pressed and Move can cancel it when a drag takes over.
    p.ev.pressed = Ref<SceneObject>(down ? down : click);
    p.eligibleForClick = true;
    p.dragTarget = Ref<SceneObject>(FindDragObject(h.object));
    Deliver<PointerDownHandler>(down, p.ev, &PointerDownHandler::PointerDown, "PointerDown");
}

void EventSystem::Move(PointerState& p, Vec2 pos) {
    // Taken before the position is overwritten, since it is measured from the previous sample.
    p.ev.delta = pos - p.ev.position;
    p.ev.position = pos;
    RaycastHit h = Raycast(pos);
    p.ev.hit = Ref<SceneObject>(h.object);
    p.ev.worldPosition = h.worldPosition;
    UpdateHover(p, h.object);
    SceneObject* drag = p.dragTarget.Get();
    if (!drag) return;
    // With the default threshold of 10, a press at (100, 100) moved to (106, 108) has gone exactly
    // 10 pixels and starts the drag, with a delta of (6, 8).
    if (!p.ev.dragging && Vec2::Distance(pos, p.ev.pressPosition) >= dragThreshold) {
        p.ev.dragging = true;
        // The delta of the first drag event covers the whole way from the press.
        p.ev.delta = pos - p.ev.pressPosition;
        Deliver<BeginDragHandler>(drag, p.ev, &BeginDragHandler::BeginDrag, "BeginDrag");
        SceneObject* pressed = p.ev.pressed.Get();
        // When the dragged object is also the pressed one, the press goes on and may still end in
        // a click.
        if (pressed && pressed != drag) {
            Deliver<PointerUpHandler>(pressed, p.ev, &PointerUpHandler::PointerUp, "PointerUp");
            p.eligibleForClick = false;
            // Cleared so that Up does not send a second PointerUp.
            p.ev.pressed.Reset();
        }
    }
    // The target is looked up again because BeginDrag may have destroyed it. The first Drag
    // follows BeginDrag within the same call.
    if (p.ev.dragging && p.ev.delta != Vec2{}) Deliver<DragHandler>(p.dragTarget.Get(), p.ev, &DragHandler::Drag, "Drag");
}

void EventSystem::Up(PointerState& p, Vec2 pos, bool cancelled) {
    // A release at a new place counts as a movement first, so a quick flick can still begin and
    // end a drag here.
    if (pos != p.ev.position) Move(p, pos);
    p.ev.delta = {};
    RaycastHit h = Raycast(pos);
    SceneObject* pressed = p.ev.pressed.Get();
    if (pressed) Deliver<PointerUpHandler>(pressed, p.ev, &PointerUpHandler::PointerUp, "PointerUp");
    if (!cancelled && p.eligibleForClick) {
        SceneObject* click = FindHandlerObject<ClickHandler>(h.object);
        // Compares the objects that handle the click, not the ones hit: pressing a button's label
        // and releasing on its icon is still a click.
        if (click && click == p.clickTarget.Get()) Deliver<ClickHandler>(click, p.ev, &ClickHandler::Click, "Click");
    }
    // Sent for a cancelled touch too, so a drag that began is also closed. The flag is dropped
    // only afterwards, and the handlers above still see it set.
    if (p.ev.dragging) Deliver<EndDragHandler>(p.dragTarget.Get(), p.ev, &EndDragHandler::EndDrag, "EndDrag");
    p.ev.dragging = false;
    // A lifted finger is no longer over anything.
    UpdateHover(p, nullptr);
}

void EventSystem::Feed(int id, Vec2 pos, Phase phase) {
    switch (phase) {
        case Phase::Down: {
            PointerState& p = pointers_[id];
            p = PointerState{};
            p.ev.pointerId = id;
            Down(p, pos);
            break;
        }
        case Phase::Move:
            if (auto it = pointers_.find(id); it != pointers_.end()) Move(it->second, pos);
            break;
        case Phase::Up:
        case Phase::Cancel:
            if (auto it = pointers_.find(id); it != pointers_.end()) {
                // Taken out of the map before the handlers run: to them the finger is already up,
                // and a new press fed under the same id gets its own entry.
                PointerState p = std::move(it->second);
                pointers_.erase(it);
                Up(p, pos, phase == Phase::Cancel);
            }
            break;
    }
}

void EventSystem::Process() {
    // A copy: handlers may inject touches.
    std::vector<Touch> touches = Input::Current().Touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began:
                Feed(t.fingerId, t.position, Phase::Down);
                break;
            case TouchPhase::Moved:
                Feed(t.fingerId, t.position, Phase::Move);
                break;
            // A resting finger causes no raycast, so an object moving under it gets no enter or
            // exit until the finger moves.
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                Feed(t.fingerId, t.position, Phase::Up);
                break;
            case TouchPhase::Canceled:
                Feed(t.fingerId, t.position, Phase::Cancel);
                break;
        }
    }
}

Result<Vec2> ScreenPointOf(SceneObject& o) {
    if (auto* rt = o.GetComponent<RectTransform>()) {
        // Brought up to date first, as this may be called before the frame's layout.
        rt->Refresh();
        return rt->ScreenCenter();
    }
    Camera* cam = Camera::Main();
    if (!cam) return Fail(o.Path() + ": no camera to find it on screen");
    // A collider that is not in the physics world is passed over in favour of the object's
    // position.
    if (auto* c = o.GetComponent<Collider2D>(); c && c->InWorld()) return cam->WorldToScreen(Vec3(c->WorldCentre()));
    return cam->WorldToScreen(o.GetTransform().Position());
}

}  // namespace pelomir::platform
