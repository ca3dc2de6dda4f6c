/*
 * Brings up the main scene behind an opaque mask, tells the registered handlers that it is ready,
 * then fades the mask back to its authored opacity. Handlers and the current instance live in a
 * list kept per Context, so handlers outlast any one controller and are called again for each new
 * one. The remaining methods fade the mask for screen changes and place or clear templates under
 * the UI and game canvases.
 */
#include "game/MainSceneController.h"

#include <atomic>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/ui/Canvas.h"

namespace pelomir {

using namespace platform;

namespace {
struct ReadyList {
    std::mutex mutex;
    // The vector is never changed once published: adding or removing a handler swaps in a new
    // copy. A reader that holds the old pointer can go on iterating without the lock.
    std::shared_ptr<const std::vector<std::pair<uint64_t, MainSceneController::Handler>>> handlers =
        std::make_shared<std::vector<std::pair<uint64_t, MainSceneController::Handler>>>();
    uint64_t nextId = 1;
    Ref<MainSceneController> instance;
};
ReadyList& R() { return Context::Current().Service<ReadyList>(); }
}  // namespace

uint64_t MainSceneController::AddOnReady(Handler handler) {
    ReadyList& r = R();
    std::lock_guard lock(r.mutex);
    auto copy = std::make_shared<std::vector<std::pair<uint64_t, Handler>>>(*r.handlers);
    uint64_t id = r.nextId++;
    copy->emplace_back(id, std::move(handler));
    r.handlers = std::move(copy);
    return id;
}

void MainSceneController::RemoveOnReady(uint64_t id) {
    ReadyList& r = R();
    std::lock_guard lock(r.mutex);
    auto copy = std::make_shared<std::vector<std::pair<uint64_t, Handler>>>(*r.handlers);
    // An id that is not in the list removes nothing.
    std::erase_if(*copy, [id](const auto& h) { return h.first == id; });
    r.handlers = std::move(copy);
}

MainSceneController* MainSceneController::Instance() {
    // Find can come back empty when no list exists yet in this Context, so asking for the instance
    // does not need one.
    auto* r = Context::Current().Find<ReadyList>();
    return r ? r->instance.Get() : nullptr;
}

void MainSceneController::OnCreate() {
    ReadyList& r = R();
    // Set before the handlers run, so they can already reach this controller through Instance().
    r.instance = this;
    if (auto* mask = MaskImage.Get()) {
        // Saved before the mask is made opaque, because FadeIn needs it as its target. With an
        // authored alpha of 0, the mask goes to 1 here and back to 0.
        authoredAlpha_ = mask->Tint.a;
        mask->Tint.a = 1;  // the new screen comes up covered, then fades in
    }
    std::shared_ptr<const std::vector<std::pair<uint64_t, Handler>>> handlers;
    {
        // The lock covers only the pointer copy. Handlers may therefore add or remove handlers
        // without a deadlock; such changes take effect from the next controller, not in this
        // round.
        std::lock_guard lock(r.mutex);
        handlers = r.handlers;
    }
    for (const auto& [id, h] : *handlers) {
        // One handler's exception is logged and the rest still run, as does the fade that uncovers
        // the screen.
        try {
            h();
        } catch (const std::exception& e) {
            LogError("game", "main scene ready handler: {}", e.what());
        }
    }
    FadeIn(0.2f);
}

void MainSceneController::OnDestroy() {
    // Cleared only if it still points here, so a controller that goes away late does not wipe out
    // its successor's entry.
    if (auto* r = Context::Current().Find<ReadyList>(); r && r->instance.Get() == this) r->instance = Ref<MainSceneController>();
    if (fade_.IsActive()) fade_.Kill(false);
}

void MainSceneController::Update() {
    // The mask takes the taps while it shows at all, so nothing is pressed mid-change.
    if (auto* mask = MaskImage.Get()) mask->RaycastTarget = mask->Tint.a > 0.001f;
}

float MainSceneController::MaskAlpha() const {
    auto* mask = MaskImage.Get();
    return mask ? mask->Tint.a : 0;
}

void MainSceneController::Fade(float to, float duration, tween::Ease ease, std::function<void()> finishAction) {
    // One fade at a time: two running together would both write the mask's alpha.
    if (fade_.IsActive()) fade_.Kill(false);
    Image* mask = MaskImage.Get();
    if (!mask) {
        // Without a mask there is nothing to wait for, so the action runs at once, before Fade
        // returns. Callers must cope with both timings.
        if (finishAction) finishAction();
        return;
    }
    Ref<Image> ref(mask);
    // From the opacity it has now: a fade that interrupts another does not jump.
    fade_ = tween::To<float>(
                &mask->Owner(), [ref] { auto* m = ref.Get(); return m ? m->Tint.a : 0.0f; },
                [ref](float a) { if (auto* m = ref.Get()) m->Tint.a = a; }, to, duration)
                .SetEase(ease)
                .SetIgnoreTimeScale(true);
    if (finishAction) fade_.OnComplete(std::move(finishAction));
}

void MainSceneController::FadeIn(float duration, std::function<void()> finishAction) {
    Fade(authoredAlpha_, duration, tween::Ease::InQuad, std::move(finishAction));
}

void MainSceneController::FadeOut(float duration, std::function<void()> finishAction) {
    Fade(1.0f, duration, tween::Ease::Unset, std::move(finishAction));
}

namespace {
// A new screen's rectangles are laid out at once: colliders on UI objects must be where
// they will be drawn before the first physics step, or a level's triggers would meet
// at the origin (a ground catching an apple that never fell).
void LayOut(SceneObject& o) {
    // The descent stops at the first active canvas on each branch; objects without one are
    // searched through their children.
    if (auto* canvas = o.GetComponent<Canvas>(); canvas && o.ActiveInHierarchy()) {
        canvas->Layout();
        return;
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) LayOut(o.Child(i));
}

Result<SceneObject*> Place(const TemplateAsset& asset, SceneObject* parent) {
    auto r = asset.Instantiate(parent);
    // Only a successful instance is laid out; a failure goes back to the caller unchanged.
    if (r) LayOut(**r);
    return r;
}
}  // namespace

Result<SceneObject*> MainSceneController::InstantiateUiAsset(const TemplateAsset& asset) {
    return Place(asset, UiCanvas.Get());
}

Result<SceneObject*> MainSceneController::InstantiateGameAsset(const TemplateAsset& asset) {
    return Place(asset, GameCanvas.Get());
}

void MainSceneController::ClearRoots() {
    for (SceneObject* root : {UiCanvas.Get(), GameCanvas.Get()}) {
        // A canvas that is not set is passed over. The roots themselves stay, ready for the next
        // templates.
        if (!root) continue;
        for (size_t i = 0; i < root->ChildCount(); ++i) root->Child(i).Destroy();
    }
}

}  // namespace pelomir
