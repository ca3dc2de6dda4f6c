/*
 * Handles each trigger contact in two parts: sticking happens only while the drag is active, but
 * the punch runs either way.
 */
#include "levels/Lv138_ShootSun.h"

#include "blocks/touch/UIDragTrigger.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/tween/Tween.h"

namespace pelomir {
using namespace platform;

void Lv138_ShootSun::OnTriggerEnter2D(Collider2D& other) {
    SceneObject& hit = other.Owner();
    UIDragTriggerLocal* d = drag.Get();
    if (d && d->isDragging) {
        // A target already under the hit object keeps its place; otherwise it lands on that
        // object's origin.
        if (SceneObject* t = transTarget.Get(); t && !hit.IsChildOf(*t)) {
            t->SetParent(&hit, false);
            t->GetTransform().SetLocalPosition({});
        }
        Owner().SetActive(false);
    }
    tween::PunchScale(hit.GetTransform(), {PUNCH, PUNCH, PUNCH}, PUNCH_SECONDS, 10, 1);
}

}  // namespace pelomir
