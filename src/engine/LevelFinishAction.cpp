#include "engine/LevelFinishAction.h"

#include "engine/InGameEventsHandler.h"
#include "engine/NodeController.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/input/Input.h"
#include "platform/rx/Sources.h"
#include "sdk/VorkanSdk.h"

namespace pelomir {
using namespace platform;

namespace {
struct OutcomeState {
    bool cleared = false;
};
OutcomeState& S() { return Context::Current().Service<OutcomeState>(); }

// Canvas space: UI world positions are canvas pixels with the origin bottom-left.
constexpr float CANVAS_HEIGHT = 1280.0f;

// The action runs a frame or more after the tap, when the touch may be gone: the
// position is remembered every frame while a finger is down.
struct PointerMemory {
    Vec2 last{CANVAS_HEIGHT * 0.28125f, CANVAS_HEIGHT * 0.5f};  // screen centre until touched
    rx::Disposable watch;
};
PointerMemory& Pointer() {
    auto& m = Context::Current().Service<PointerMemory>();
    if (m.watch.IsEmpty()) {
        m.watch = rx::EveryFrame(Phase::Update).Subscribe([&m](const long&) {
            const auto& touches = Input::Current().Touches();
            if (!touches.empty()) m.last = touches.front().position;
        });
    }
    return m;
}
Vec2 LastPointer() {
    const auto& touches = Input::Current().Touches();
    if (!touches.empty()) return touches.front().position;
    return Pointer().last;
}
}  // namespace

bool& LevelFinishAction::bCleared() { return S().cleared; }

void LevelFinishAction::OnCreate() { bCleared() = false; }

void LevelFinishAction::OnComplete() {
    // A solved level takes no further result, right or wrong, until it is entered again,
    // reset or rebuilt.
    if (bCleared()) {
        FinishActing = true;
        return;
    }
    // Sent once per level for the whole installation; the marker is a preference.
    if (IsClear) VorkanSdk::VorkanAnalyticsSdkController::ReportLevelFinishOnce();
    InGameEventsHandler::LevelResult result;
    SceneObject* at = PosTr.Get();
    result.ShowPosition = at ? at->GetTransform().Position() : GetTransform().Position();
    result.IsClear = IsClear;
    if (IsClear) bCleared() = true;
    InGameEventsHandler::OnShowLevelResult().OnNext(result);
    FinishActing = true;
}

void LevelFinishAtClickAction::OnCreate() {
    bCleared = false;
    Pointer();
}

void LevelFinishAtClickAction::OnComplete() {
    if ((IsClear && bCleared) || LevelFinishAction::bCleared()) {
        FinishActing = true;
        return;
    }
    Vec2 p = LastPointer();
    InGameEventsHandler::LevelResult result;
    result.ShowPosition = {p.x, CANVAS_HEIGHT - p.y, GetTransform().Position().z};
    result.IsClear = IsClear;
    bCleared = true;
    // The level as a whole counts as solved: later results of any block are ignored.
    if (IsClear) LevelFinishAction::bCleared() = true;
    InGameEventsHandler::OnShowLevelResult().OnNext(result);
    FinishActing = true;
}

bool LevelCleardCheck::Check() { return LevelFinishAction::bCleared() != bReverse; }

void ResetSetup::Setup(NodeController& nc) {
    Ref<NodeController> node(&nc);
    sub_ = InGameEventsHandler::OnReset().AsObservable().Subscribe([node](const rx::Unit&) {
        if (auto* n = node.Get()) n->CheckCompletion();
    });
}

}  // namespace pelomir
