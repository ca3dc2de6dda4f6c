/*
 * Converts points, rotations and scales between an object's own space and the world. Just the
 * local values are stored, so each world getter climbs the parent chain recursively, and each
 * world setter turns its value into a local one first. Without a parent, local and world values
 * are the same.
 */
#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

namespace pelomir::platform {

const Transform* Transform::ParentTransform() const {
    SceneObject* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    localEuler_ = localRotation_.EulerAngles();
}

void Transform::SetLocalEulerAngles(Vec3 d) {
    localEuler_ = d;
    localRotation_ = Quat::Euler(d);
}

Quat Transform::Rotation() const {
    const Transform* p = ParentTransform();
    return p ? p->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat q) {
    const Transform* p = ParentTransform();
    // World rotation is parent times local, so the parent's inverse goes on the left; quaternion
    // products do not commute.
    SetLocalRotation(p ? p->Rotation().Inverse() * q : q);
}

Vec3 Transform::LossyScale() const {
    const Transform* p = ParentTransform();
    return p ? Vec3::Scale(p->LossyScale(), localScale_) : localScale_;
}

// Scale comes first, then rotation, then position. Unrotated, with position 1 and scale 2 on an
// axis, 3 becomes 1 + 2 * 3 = 7.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 v = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    const Transform* p = ParentTransform();
    return p ? p->TransformPoint(v) : v;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Transform* p = ParentTransform();
    Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
    Vec3 v = localRotation_.Inverse() * (inParent - localPosition_);
    // A flattened axis has no inverse; 0 keeps infinities and NaN out of the result.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

Vec3 Transform::Position() const {
    const Transform* p = ParentTransform();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 pos) {
    const Transform* p = ParentTransform();
    localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
}

}  // namespace pelomir::platform
