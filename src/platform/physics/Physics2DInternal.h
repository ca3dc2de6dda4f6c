#pragma once
// Shared by the physics sources only (includes Box2D).
#include <box2d/box2d.h>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace pelomir::platform::physics_detail {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// The z angle of a world rotation, degrees.
inline float AngleZ(const Quat& q) {
    Vec3 x = q * Vec3{1, 0, 0};
    return std::atan2(x.y, x.x) * RAD2DEG;
}

inline void WorldPose(const SceneObject& o, Vec2& pos, float& angleDeg) {
    const Transform& t = o.GetTransform();
    pos = t.Position().xy();
    angleDeg = AngleZ(t.Rotation());
}

inline bool Near(Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f; }
inline bool NearAngle(float a, float b) { return std::fabs(DeltaAngle(a, b)) < 1e-4f; }

}  // namespace pelomir::platform::physics_detail
