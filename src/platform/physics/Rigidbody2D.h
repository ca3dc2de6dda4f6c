#pragma once
// A 2D rigid body on a scene object. Dynamic bodies move their object after every
// physics step; kinematic ones follow MovePosition or their transform; static ones
// only their transform. Colliders on the object and below it (down to another body)
// belong to it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;

namespace pelomir::platform {

class Collider2D;

enum class BodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
public:
    BodyType2D bodyType = BodyType2D::Dynamic;
    float gravityScale = 1;
    float drag = 0;          // linear damping
    float angularDrag = 0.05f;
    float mass = 1;          // spread over the colliders by their area
    bool fixedRotation = false;

    BodyType2D BodyType() const { return bodyType; }
    void SetBodyType(BodyType2D t);
    void SetGravityScale(float s);
    void SetDrag(float d);

    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 force);
    void AddImpulse(Vec2 impulse);
    // Kinematic bodies: reach `worldPos` during the next step (sweeping contacts).
    void MovePosition(Vec2 worldPos);
    Vec2 Position() const;
    bool IsAwake() const;

    // Internal.
    b2Body* Body() const { return body_; }
    void CreateBody();
    void DestroyBody();
    void PushTransform(bool force = false);
    void PullTransform();
    void UpdateMass();
    std::vector<Collider2D*> attached;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    b2Body* body_ = nullptr;
    Vec2 lastPos_;
    float lastAngle_ = 0;
    bool hasMoveTarget_ = false;
    bool moveTargetPending_ = false;
    Vec2 moveTarget_;
};

}  // namespace pelomir::platform
