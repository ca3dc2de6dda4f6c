/*
 * Gives a 2D collider's object a click stream; a null or dying collider yields an empty stream, so
 * callers can subscribe without checking first.
 */
#include "engine/ColliderExtension.h"

#include "platform/physics/Collider2D.h"
#include "platform/rx/Sources.h"

namespace pelomir {

platform::rx::Observable<platform::PointerEvent> ColliderExtension::OnPointerClickAsObservable(
    platform::BoxCollider2D* collider) {
    if (collider == nullptr || collider->IsDestroying()) return platform::rx::Empty<platform::PointerEvent>();
    return GetOrAddComponent<PointerClickTrigger>(collider->Owner()).OnPointerClickAsObservable();
}

}  // namespace pelomir
