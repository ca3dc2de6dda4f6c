/*
 * Finds the first active child of the column on each tap and hides it, then slides the whole
 * column down. Child order therefore decides which block goes next.
 */
#include "levels/Lv41_Blocks.h"

#include "engine/NodeController.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

void Lv41_Blocks::WhiteBlockClick() {
    SceneObject* blocks = transBlocks.Get();
    if (!blocks) return;
    SceneObject* firstShown = nullptr;
    int shown = 0;
    for (SceneObject* c : blocks->Children())
        if (c->ActiveSelf()) {
            if (!firstShown) firstShown = c;
            ++shown;
        }
    // The last block is not hidden; it only completes the node. With none shown, the tap does
    // nothing.
    if (shown == 1) {
        if (NodeController* nc = ncResetAndFinish.Get()) nc->CheckCompletion();
        return;
    }
    if (!firstShown) return;
    firstShown->SetActive(false);
    Next();
}

void Lv41_Blocks::Next() {
    SceneObject* blocks = transBlocks.Get();
    if (!blocks) return;
    // One row is 120 units of local y.
    Vec3 to = blocks->GetTransform().LocalPosition() + Vec3{0, -120, 0};
    TweenLocalMove(*blocks, to, 0.1f, Ease::Linear);
}

bool Lv41_Blocks::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "WhiteBlockClick") WhiteBlockClick();
    else if (method == "Next") Next();
    else return false;
    return true;
}

}  // namespace pelomir
