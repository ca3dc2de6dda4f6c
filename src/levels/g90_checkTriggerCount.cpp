#include "levels/g90_checkTriggerCount.h"

#include "levels/g90_triggerCount.h"

namespace pelomir {

bool g90_checkTriggerCount::Check() {
    // A trigger without its answer (or an answer without its trigger) is never right.
    if (Items.size() != answer.size()) return false;
    for (size_t i = 0; i < Items.size(); ++i) {
        const g90_triggerCount* t = Items[i].Get();
        if (!t || t->Count != answer[i]) return false;
    }
    return true;
}

}  // namespace pelomir
