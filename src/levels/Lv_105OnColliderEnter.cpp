/*
 * Passes a trigger contact on to the touched object's own NodeController; objects without one are
 * ignored.
 */
#include "levels/Lv_105OnColliderEnter.h"

#include "engine/NodeController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"

namespace pelomir {
using namespace platform;

void Lv_105OnColliderEnter::OnTriggerEnter2D(Collider2D& other) {
    if (auto* nc = other.Owner().GetComponent<NodeController>()) nc->CheckCompletion();
}

}  // namespace pelomir
