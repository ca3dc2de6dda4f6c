#include "levels/g90_triggerCount.h"

namespace pelomir {

// While disabled it hears no exits, so the count starts again from what enters next;
// the physics world reports what is already inside as new entries.
void g90_triggerCount::OnEnable() { Count = 0; }

void g90_triggerCount::OnTriggerEnter2D(platform::Collider2D&) { ++Count; }

void g90_triggerCount::OnTriggerExit2D(platform::Collider2D&) {
    if (Count > 0) --Count;
}

}  // namespace pelomir
