/*
 * Turns one direction press into a step on the shared g20_moveControl board. Check() finds the
 * walker's spot by its parent, looks up the neighbour and hands the move to Walk(), or to Bump()
 * when there is none. The answer is given at the press, before the walker arrives.
 */
#include "levels/g20_moveCheck.h"

#include "engine/InGameEventsHandler.h"
#include "levels/g20_moveControl.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

bool g20_moveCheck::Check() {
    g20_moveControl* mc = moveControl.Get();
    if (!mc || mc->moveRoute.empty()) return false;
    SceneObject* walker = mc->Item.Get();
    // A press while the walker is still on its way would start a second walk from a
    // spot it has not reached.
    if (!walker || mc->Moving()) return false;

    // Entry 0, the start, serves when the walker's parent is not in the route.
    const g20_moveControl::MoveRoute* here = &mc->moveRoute[0];
    for (const auto& r : mc->moveRoute)
        if (r.Current.Get() == walker->Parent()) {
            here = &r;
            break;
        }
    // The order must follow the Direction values: up is 2 and picks `Up`.
    const Ref<SceneObject>* next[] = {&here->Left, &here->Right, &here->Up, &here->Down};
    SceneObject* target = next[static_cast<int>(direction)]->Get();
    if (!target) {
        constexpr Vec2 toward[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
        mc->Bump(toward[static_cast<int>(direction)]);
        return false;
    }

    bool answer = false, sendBack = false;
    // A spot without a child "I" is plain: the walker goes there and stays, and the answer is
    // false.
    if (target->FindChild("I")) {
        SceneObject* from = here->Current.Get();
        answer = target->Name() == "2" && from && from->Name() == "1";
        if (!answer) {
            sendBack = true;
            InGameEventsHandler::OnShowLevelResult().OnNext({target->GetTransform().Position(), false});
        }
    }
    mc->Walk(*target, sendBack);
    return answer;
}

}  // namespace pelomir
