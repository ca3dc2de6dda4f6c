/*
 * Actions and components that switch objects on and off, clone them, count shown children or set
 * up images. ShowRandomChildAction and CloneSceneObject throw on missing input before they reach
 * the line that sets FinishActing, whereas ShowNextChildAction sets it first and returns quietly.
 */
#include "blocks/misc/VisibilityBlocks.h"

#include "platform/core/Random.h"
#include "platform/core/Result.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

void ShowNextChildAction::OnComplete() {
    FinishActing = true;
    SceneObject* p = parent.Get();
    if (!p) return;
    size_t n = p->ChildCount();
    for (size_t i = 0; i < n; ++i) {
        if (!p->Child(i).ActiveSelf()) continue;
        p->Child(i).SetActive(false);
        // The index wraps: with 3 children and child 2 shown, child 0 comes next. Returning right
        // after keeps the loop from meeting the newly shown child and moving on again.
        p->Child((i + 1) % n).SetActive(true);
        return;
    }
}

void ShowRandomChildAction::OnComplete() {
    SceneObject* p = Parent.Get();
    if (!p || p->ChildCount() == 0) throw Error("ShowRandomChildAction: " + (p ? p->Name() : std::string("no parent")) + " has no children");
    for (SceneObject* c : p->Children()) c->SetActive(false);
    // The upper bound is the last index, so four children give a range of 0 to 3.
    int pick = Random::Current().Range(0, static_cast<int>(p->ChildCount()) - 1);
    p->Child(static_cast<size_t>(pick)).SetActive(true);
    FinishActing = true;
}

void CloneSceneObject::OnComplete() {
    SceneObject* go = Go.Get();
    if (!go) throw Error("CloneSceneObject: nothing to clone");
    auto copy = Clone(*go, Parent.Get());
    if (!copy) throw Error("CloneSceneObject: " + copy.error());
    SceneObject& c = **copy;
    if (RandomAngle) c.GetTransform().SetLocalEulerAngles({0, 0, static_cast<float>(Random::Current().Range(0, 359))});
    // Position is set in world space, so the copy lands on Pos whatever Parent's own transform is.
    // Without Pos it stays where Clone put it.
    if (SceneObject* at = Pos.Get()) c.GetTransform().SetPosition(at->GetTransform().Position());
    c.SetActive(true);
    FinishActing = true;
}

bool ChildActiveCountCheck::Check() {
    SceneObject* t = target.Get();
    if (!t) return false;
    int32_t shown = 0;
    for (size_t i = 0; i < t->ChildCount(); ++i)
        if (t->Child(i).ActiveSelf()) ++shown;
    // Both bounds count: with 0 and 0 the check passes only when no child is active.
    return minCount <= shown && shown <= maxCount;
}

void SetImageAlpha::OnCreate() {
    for (auto& i : images)
        if (Image* img = i.Get()) img->AlphaHitTestMinimumThreshold = THRESHOLD;
}

void TimeReadyActive::OnCreate() { Owner().SetActive(true); }

}  // namespace pelomir
