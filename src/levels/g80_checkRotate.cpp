/*
 * Matches each dial's nowAngle against its accepted steps; a lost dial fails, while an empty
 * answers list passes.
 */
#include "levels/g80_checkRotate.h"

#include <algorithm>

#include "levels/g80_rotateAction.h"

namespace pelomir {

bool g80_checkRotate::Check() {
    return std::all_of(answers.begin(), answers.end(), [](const Answer& a) {
        const g80_rotateAction* r = a.item.Get();
        return r && std::find(a.answer.begin(), a.answer.end(), r->nowAngle) != a.answer.end();
    });
}

}  // namespace pelomir
