/*
 * Builds a random model burger, then drops random ingredients until a piece named with TOP_BUN is
 * caught. OnCreate() records the order in `answer`, and create() starts Repeat(), whose pieces
 * either reach the trigger and go to getFood() or fall below `dropOutY`. The bun leads through
 * FinalCheck() to Compare(), which slides both burgers into place and lets StackMatches() choose
 * between `win` and `fail`. The stack has to start with a base and a top marker, because caught
 * layers go between them and the verdict counts both.
 */
#include "levels/g193_createFood.h"

#include <fmt/ranges.h>

#include "audio/SoundManager.h"
#include "blocks/touch/PointerSpace.h"
#include "blocks/touch/UIDragTrigger.h"
#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/time/Time.h"

namespace pelomir {
using namespace platform;

namespace {
// The prototypes are kept hidden, so the copy has to be switched on here. Returns null when
// cloning fails.
SceneObject* CopyShown(SceneObject& prototype, SceneObject& parent) {
    auto made = Clone(prototype, &parent);
    if (!made) {
        LogWarn("levels", "burger: cannot copy {}: {}", prototype.Path(), made.failure().message);
        return nullptr;
    }
    (*made)->SetActive(true);
    return *made;
}

// A new copy's rectangle is laid out first: else its first layout would put it back where
// the prototype sat.
void PlaceAt(SceneObject& o, Vec3 local) {
    SettleLayout(o);
    o.GetTransform().SetLocalPosition(local);
}

// Stacked layers sit one above the other by their place among the stack's children.
void Restack(SceneObject& stack, float layerHeight) {
    // Child 0 sits at height 0; with the default 34, child 2 sits at 68. Each layer keeps its own
    // z.
    for (size_t i = 0; i < stack.ChildCount(); ++i) {
        SceneObject& layer = stack.Child(i);
        PlaceAt(layer, {0, layerHeight * static_cast<float>(i), layer.GetTransform().LocalPosition().z});
    }
}

// An empty part is refused because find() would report it in every text.
bool Contains(const std::string& text, const std::string& part) { return !part.empty() && text.find(part) != std::string::npos; }
}  // namespace

void g193_createFood::OnCreate() {
    // Cleared ahead of the checks, so a failed setup leaves `answer` empty and StackMatches()
    // answers false.
    answer.clear();
    finished_ = false;
    creating_ = 0;
    SceneObject* model = startHamburger.Get();
    if (!model || fallFoods.size() < 2 || getFoods.size() != fallFoods.size()) {
        LogWarn("levels", "burger {}: needs a model and matching fall/get lists of 2 or more", Owner().Path());
        return;
    }
    for (auto& f : fallFoods)
        if (!f.Get()) return LogWarn("levels", "burger {}: a falling ingredient is missing", Owner().Path());
    for (auto& g : getFoods)
        if (!g.Get()) return LogWarn("levels", "burger {}: a stacked ingredient is missing", Owner().Path());
    Random& rng = Random::Current();
    // The upper bound is exclusive: {3, 6} gives lo 3 and hi 5. The max() below keeps the range
    // valid when y is not above x.
    int lo = static_cast<int>(layerMinMax.x), hi = static_cast<int>(layerMinMax.y) - 1;
    int layers = rng.Range(lo, std::max(lo, hi));
    // The highest filling index: with 5 entries it is 3, so draws run from 0 to 3 and entry 4, the
    // top bun, is added once after the loop.
    int fillings = static_cast<int>(fallFoods.size()) - 2;
    for (int i = 0; i < layers; ++i) {
        int a = rng.Range(0, fillings);
        CopyShown(*getFoods[static_cast<size_t>(a)].Get(), *model);
        answer.push_back(a);
    }
    CopyShown(*getFoods.back().Get(), *model);
    answer.push_back(static_cast<int32_t>(fallFoods.size()) - 1);
    Restack(*model, layerHeight);
    LogDebug("levels", "burger: the order is {} at {:.4f} s", fmt::join(answer, ","), Time::Current().TimeSinceStart());
}

// Forgetting the id lets create() start a new repetition later.
void g193_createFood::OnDisable() { creating_ = 0; }

void g193_createFood::create() {
    // One repetition at a time: a second start (a reset, a double tap) must not double it.
    if (creating_ || finished_ || !fallParent.Get()) return;
    creating_ = StartRoutine(*this, Repeat());
}

void g193_createFood::stopCreate() {
    if (creating_) StopRoutine(creating_);
    creating_ = 0;
}

Routine g193_createFood::Repeat() {
    Ref<g193_createFood> self(this);
    for (;;) {
        // The component may be gone after a wait, so it is checked before each drop. The first
        // piece drops before any waiting.
        if (!self) co_return;
        self->DropOne();
        // The floor of 0.1 s keeps a zero or negative `time` from flooding the level with pieces.
        co_await Wait(std::max(0.1f, self->time));
    }
}

void g193_createFood::DropOne() {
    SceneObject* parent = fallParent.Get();
    if (!parent || fallFoods.empty()) return;
    size_t pick = static_cast<size_t>(Random::Current().Range(0, static_cast<int>(fallFoods.size()) - 1));
    SceneObject* proto = fallFoods[pick].Get();
    if (!proto) return;
    // Maps a value in 0 to 1 onto -250 to 250: 0.75 gives x 125.
    float x = (Random::Current().Value() * 2 - 1) * 250;
    if (SceneObject* piece = CopyShown(*proto, *parent)) PlaceAt(*piece, {x, 0, 0});
    LogDebug("levels", "burger: {} drops at x {} at {:.4f} s", proto->Name(), x, Time::Current().TimeSinceStart());
}

void g193_createFood::Update() {
    // Ingredients nobody caught fall out of the picture and are done with.
    if (SceneObject* parent = fallParent.Get())
        for (SceneObject* piece : parent->Children())
            if (piece->ActiveSelf() && piece->GetTransform().LocalPosition().y < dropOutY) piece->Destroy();
}

// Only direct children of `fallParent` count as ingredients; other colliders that touch the
// trigger are ignored.
void g193_createFood::OnTriggerEnter2D(Collider2D& other) {
    SceneObject* parent = fallParent.Get();
    SceneObject& piece = other.Owner();
    if (parent && piece.Parent() == parent && !finished_) getFood(piece);
}

void g193_createFood::getFood(SceneObject& tr) {
    SceneObject* stack = getParent.Get();
    if (!stack || finished_) return;
    // The marker is taken before copying, while it is still the last child.
    SceneObject* top = stack->ChildCount() ? &stack->Child(stack->ChildCount() - 1) : nullptr;
    LogDebug("levels", "burger: catches {} at ({}, {}) over the plate at {} at {:.4f} s", tr.Name(), tr.GetTransform().Position().x,
             tr.GetTransform().Position().y, Owner().GetTransform().Position().x, Time::Current().TimeSinceStart());
    for (auto& g : getFoods) {
        SceneObject* proto = g.Get();
        // The stacked look is found by name, not by index: the caught piece's name must contain
        // the prototype's name.
        if (!proto || !Contains(tr.Name(), proto->Name())) continue;
        CopyShown(*proto, *stack);
        // The copy was appended behind the marker; moving the marker to the end puts the new layer
        // directly below it.
        if (top) top->SetSiblingIndex(stack->ChildCount() - 1);
    }
    Restack(*stack, layerHeight);
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Bubble);
    bool last = Contains(tr.Name(), TOP_BUN);
    // Hiding the piece first takes it out of play at once, and Update() skips inactive pieces.
    tr.SetActive(false);
    tr.Destroy();
    if (!last) return;
    stopCreate();
    finished_ = true;
    if (SceneObject* parent = fallParent.Get()) parent->SetActive(false);
    // The hidden marker remains a child of the stack, so StackMatches() still counts it.
    if (top) top->SetActive(false);
    FinalCheck();
}

void g193_createFood::FinalCheck() {
    // The search climbs from the stack through its ancestors and stops dragging at the nearest
    // trigger only.
    for (SceneObject* o = getParent.Get(); o; o = o->Parent())
        if (auto* drag = o->GetComponent<UIDragTriggerLocal>()) {
            drag->bStopDrag = true;
            break;
        }
    StartRoutine(*this, Compare());
}

Routine g193_createFood::Compare() {
    Ref<g193_createFood> self(this);
    co_await Wait(std::max(0.0f, time));
    // The wait may outlive the component, so from here on members are reached through `self`.
    if (!self) co_return;
    SceneObject* model = self->startHamburger.Get();
    SceneObject* stack = self->getParent.Get();
    if (!model || !stack) co_return;
    model->SetActive(true);
    // Side by side in the model's space: the stack rides on the catcher, which the player
    // may have left anywhere, even where the model comes to rest.
    Vec3 beside = stack->GetTransform().Position();
    if (const SceneObject* space = model->Parent()) {
        Vec3 local = space->GetTransform().InverseTransformPoint(beside);
        beside = space->GetTransform().TransformPoint({180, local.y, local.z});
    } else {
        beside.x = 180;
    }
    // The catcher carries its stack along (the dish with it); a stack of its own goes alone.
    SceneObject& mover = stack->Parent() == &Owner() ? Owner() : *stack;
    // The mover gets the stack's offset, not its target: with the catcher at x 300, the stack at
    // 310 and the target at 180, the catcher moves by -130 to 170.
    TweenWorldMove(mover, mover.GetTransform().Position() + (beside - stack->GetTransform().Position()), 1, Ease::InOutQuad);
    TweenLocalMove(*model, {-150, model->GetTransform().LocalPosition().y, 0}, 1, Ease::InOutQuad, [self] {
        g193_createFood* s = self.Get();
        if (!s) return;
        // The verdict hangs on the model's slide alone; both slides start together and take one
        // second.
        NodeController* verdict = s->StackMatches() ? s->win.Get() : s->fail.Get();
        if (verdict) verdict->CheckCompletion();
    });
}

bool g193_createFood::StackMatches() const {
    SceneObject* stack = getParent.Get();
    // The 2 stands for base and marker: three fillings and a bun make 4 answers, so the stack
    // needs 6 children. An extra or missing layer fails here.
    if (!stack || answer.empty() || stack->ChildCount() != answer.size() + 2) return false;
    for (size_t i = 0; i < answer.size(); ++i) {
        size_t a = static_cast<size_t>(answer[i]);
        SceneObject* want = a < fallFoods.size() ? fallFoods[a].Get() : nullptr;
        // Child 0 is the base, so answer i is compared with child i + 1.
        if (!want || !Contains(stack->Child(i + 1).Name(), want->Name())) return false;
    }
    return true;
}

bool g193_createFood::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "create") create();
    else if (method == "stopCreate") stopCreate();
    else return false;
    return true;
}

}  // namespace pelomir
