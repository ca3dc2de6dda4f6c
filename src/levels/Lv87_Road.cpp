/*
 * Offers two level events that share no state, so neither depends on the other having run.
 */
#include "levels/Lv87_Road.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"

namespace pelomir {
using namespace platform;

void Lv87_Road::UnlinkWatermelon() {
    SceneObject* melon = transWatermelon.Get();
    SceneObject* woman = oldWoman.Get();
    if (!melon || !woman) return;
    // The melon becomes the woman's sibling; passing true keeps its world position through the
    // change of parent.
    melon->SetParent(woman->Parent(), true);
}

void Lv87_Road::EnableBoxColliders() {
    // Empty entries and cars without a box collider are skipped.
    for (auto& car : listCars)
        if (SceneObject* o = car.Get())
            if (auto* box = o->GetComponent<BoxCollider2D>()) box->SetEnabled(true);
}

bool Lv87_Road::InvokeMethod(std::string_view method, const EventCall&) {
    if (method == "UnlinkWatermelon") UnlinkWatermelon();
    else if (method == "EnableBoxColliders") EnableBoxColliders();
    else return false;
    return true;
}

}  // namespace pelomir
