/*
 * Checks that compare a measured value with a configured range or, for FrogJumpCheck, with another
 * object's height. Most measure at the moment Check is called; VelocityCheck instead samples the
 * position each frame in Update, and its Check reads the last speed. Bounds are inclusive for
 * distance, rotation, speed and fill amount, but exclusive for angles and scale.
 */
#include "blocks/motion/DistanceCheck.h"

#include <algorithm>
#include <cmath>

#include "blocks/touch/PointerSpace.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace pelomir {
using namespace platform;

namespace {
// Unsigned angle in degrees between two 3D directions; 0 for a zero vector.
float Unsigned(Vec3 a, Vec3 b) {
    float la = a.Length(), lb = b.Length();
    if (la <= 0 || lb <= 0) return 0;
    // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
    // return NaN.
    float c = std::clamp(Vec3::Dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}
}  // namespace

bool DistanceCheck::Check() {
    SceneObject* a = t1.Get();
    SceneObject* b = t2.Get();
    if (!a || !b) return false;
    Vec3 p = a->GetTransform().Position(), q = b->GetTransform().Position();
    // Depth is ignored. For points (0, 0) and (3, 4) d is 5, or 3 with checkX, or 4 with checkY;
    // with both flags set the y gap wins, as it is assigned last.
    float d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    if (checkX) d = std::fabs(p.x - q.x);
    if (checkY) d = std::fabs(p.y - q.y);
    if (LogDistance) LogInfo("level", "{}", d);
    return MinDistance <= d && d <= MaxDistance;
}

bool AngleCheck::Check() {
    SceneObject* o = origin.Get();
    SceneObject* t = target.Get();
    if (!o || !t) return false;
    Vec3 v = t->GetTransform().Position() - o->GetTransform().Position();
    // One unsigned angle cannot tell left from right, so two are taken. For an unrotated origin, a
    // target straight to the right gives u = 90 and r = 0, one straight to the left u = 90 and r =
    // 180.
    float u = Unsigned(v, o->GetTransform().TransformDirection({0, 1, 0}));
    float r = Unsigned(v, o->GetTransform().TransformDirection({1, 0, 0}));
    if (LogUp) LogInfo("level", "up:{}", u);
    if (LogRight) LogInfo("level", "right:{}", r);
    return minRightAngle < r && r < maxRightAngle && minUpAngle < u && u < maxUpAngle;
}

bool ScaleCheck::Check() {
    SceneObject* t = TargetTransfrom.Get();
    if (!t) return false;
    Vec3 s = t->GetTransform().LocalScale();
    auto inside = [&](float v) { return MinScale < v && v < MaxScale; };
    // CheckX takes precedence over CheckY; with neither set, both axes must lie inside the range.
    if (CheckX) return inside(s.x);
    if (CheckY) return inside(s.y);
    return inside(s.x) && inside(s.y);
}

bool rotateCheck::Check() {
    SceneObject* t = tr.Get();
    if (!t) return false;
    Vec3 e = t->GetTransform().EulerAngles();
    LogInfo("level", "{}: euler ({}, {}, {})", t->Name(), e.x, e.y, e.z);
    // minMaxAngle holds the lower bound in x and the upper in y, and only the z angle is tested.
    return minMaxAngle.x <= e.z && e.z <= minMaxAngle.y;
}

void VelocityCheck::OnCreate() {
    // The layout is settled before the first sample, so that a move into place is not measured as
    // speed by the first Update.
    if (SceneObject* t = transTarget.Get()) SettleLayout(*t);
    if (SceneObject* t = transTarget.Get()) last_ = t->GetTransform().Position();
}

void VelocityCheck::Update() {
    SceneObject* t = transTarget.Get();
    if (!t) return;
    Vec3 now = t->GetTransform().Position();
    float dt = Time::Current().DeltaTime();
    // A paused frame (dt 0) keeps the last speed instead of dividing by zero.
    if (dt > 0) fCurVelocity = (last_ - now).Length() / dt;
    // Stored on paused frames too, so a move made during a pause does not count towards the next
    // speed.
    last_ = now;
}

bool VelocityCheck::Check() { return minVelocity <= fCurVelocity && fCurVelocity <= maxVelocity; }

bool ImgFillAmountCheck::Check() {
    Image* img = TargetSlider.Get();
    return img && minValue <= img->FillAmount && img->FillAmount <= maxValue;
}

bool FrogJumpCheck::Check() {
    SceneObject* f = transFrog.Get();
    SceneObject* t = transTreeTop.Get();
    return f && t && f->GetTransform().Position().y > t->GetTransform().Position().y;
}

}  // namespace pelomir
