/*
 * Decides what each tap does from one remembered tile. onClick() starts the lifts, and their end
 * callbacks start the smoke or the delayed sinking, so the returned seconds must cover that whole
 * chain.
 */
#include "levels/g230_LianLianKan.h"

#include "engine/InGameEventsHandler.h"
#include "levels/g230_LLKAction.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Routine.h"

namespace pelomir {
using namespace platform;

namespace {
// Both tiles of a wrong pair come down together after a while.
Routine SinkLater(Ref<g230_LLKAction> a, Ref<g230_LLKAction> b) {
    co_await WaitRealtime(g230_LianLianKan::MISMATCH_HOLD_SECONDS);
    if (g230_LLKAction* t = a.Get()) t->Lift(-1);
    if (g230_LLKAction* t = b.Get()) t->Lift(-1);
    g230_LianLianKan::ClearSelection();
}
}  // namespace

// One selection serves all boards, since it is a static inside the function.
Ref<g230_LLKAction>& g230_LianLianKan::nowSele() {
    static Ref<g230_LLKAction> sele;
    return sele;
}

g230_LLKAction* g230_LianLianKan::NowSele() { return nowSele().Get(); }
void g230_LianLianKan::ClearSelection() { nowSele() = nullptr; }

float g230_LianLianKan::onClick(g230_LLKAction& tile) {
    g230_LLKAction* sele = NowSele();
    if (!sele) {
        tile.Lift(+1);
        nowSele() = &tile;
        return 0;
    }
    if (sele == &tile) {
        tile.Lift(-1);
        ClearSelection();
        return LIFT_SECONDS;
    }
    // The callbacks run after this call has returned, when either tile may be gone, so they hold
    // Refs and check them.
    Ref<g230_LLKAction> first(sele), second(&tile);
    if (sele->SameValue(tile)) {
        tile.Lift(+1, [first, second] {
            if (g230_LLKAction* t = second.Get()) t->Vanish();
            if (g230_LLKAction* t = first.Get()) t->Vanish([] { ClearSelection(); });
        });
        // One lift of 0.3 s plus the smoke, which takes equally long: 0.6 s.
        return 2 * LIFT_SECONDS;
    }
    tile.Lift(+1, [first, second] {
        for (const Ref<g230_LLKAction>& r : {first, second})
            if (g230_LLKAction* t = r.Get()) InGameEventsHandler::OnShowLevelResult().OnNext({t->GetTransform().Position(), false});
        RoutineRunner::Current().StartDetached(SinkLater(first, second));
    });
    // Rise 0.3 s, hold 0.6 s and sink 0.3 s make 1.2 s.
    return 2 * LIFT_SECONDS + MISMATCH_HOLD_SECONDS;
}

}  // namespace pelomir
