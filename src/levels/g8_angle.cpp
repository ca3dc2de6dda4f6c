#include "levels/g8_angle.h"

#include <cmath>

#include "levels/LevelAngles.h"
#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

// A direction just below the right (-10 degrees) is as near the right as one just above:
// the angle is taken signed, never as 350.
float g8_angle::Share(Vec2 direction) { return std::abs(DirectionAngle(direction)) / 180.0f; }

void g8_angle::OnComplete() {
    SceneObject* i = item.Get();
    SceneObject* t = target.Get();
    if (i && t) {
        Vec3 from = i->GetTransform().Position();
        Vec3 to = t->GetTransform().Position();
        float a = Share({to.x - from.x, to.y - from.y});
        Vec3 p = i->GetTransform().LocalPosition();
        i->GetTransform().SetLocalPosition({moveMinMax.x + (1 - a) * (moveMinMax.y - moveMinMax.x), p.y, 0});
    }
    FinishActing = true;
}

}  // namespace pelomir
