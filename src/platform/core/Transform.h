#pragma once
// Position, rotation and scale of a scene object relative to its parent.
#include "platform/core/Math.h"

namespace pelomir::platform {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    // Euler angles as last set (so 270 stays 270 and tweens wrap the way they were told).
    Vec3 LocalEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 degrees);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 d) { SetRotation(Quat::Euler(d)); }
    Vec3 LossyScale() const;

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    void Translate(Vec3 delta) { SetPosition(Position() + delta); }
    void Rotate(Vec3 eulerDelta) { SetLocalEulerAngles(localEuler_ + eulerDelta); }

    SceneObject& Owner() const { return owner_; }
    const Transform* ParentTransform() const;

private:
    SceneObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace pelomir::platform
