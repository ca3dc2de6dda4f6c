/*
 * Aims each item at one target in the XY plane, working on world positions and then, when limits
 * apply, on local angles. FinishActing is set even when there is no target.
 */
#include "levels/g25_xian.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace pelomir {
using namespace platform;

namespace {
// Degrees in -180..180, so that bounds around 0 compare as authored.
float Signed(float deg) {
    // fmod keeps the sign and stays inside ±360, so one correction is enough: 350 becomes -10.
    float d = std::fmod(deg, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

void g25_xian::OnComplete() {
    SceneObject* t = target.Get();
    if (t) {
        Vec3 to = t->GetTransform().Position();
        for (size_t j = 0; j < Items.size(); ++j) {
            SceneObject* item = Items[j].Get();
            if (!item) continue;
            Vec3 p = item->GetTransform().Position();
            float deg = std::atan2(to.y - p.y, to.x - p.x) * RAD2DEG;
            Vec3 e = item->GetTransform().EulerAngles();
            item->GetTransform().SetEulerAngles({e.x, e.y, deg});
            // Clamping follows the world turn because the bounds apply to the angle relative to
            // the parent. Items past the end of MinMaxAngle turn freely.
            if (Limit && j < MinMaxAngle.size()) {
                Vec3 local = item->GetTransform().LocalEulerAngles();
                // std::clamp needs x not above y in each pair.
                float z = std::clamp(Signed(local.z), MinMaxAngle[j].x, MinMaxAngle[j].y);
                item->GetTransform().SetLocalEulerAngles({local.x, local.y, z});
            }
        }
    }
    FinishActing = true;
}

}  // namespace pelomir
