/*
 * Keeps a scene object's pose and a Box2D body in step. PushTransform carries outside changes of
 * the transform into the body, and PullTransform carries simulated motion back. Both compare
 * against lastPos_ and lastAngle_, the pose the two sides last agreed on, to tell whether anything
 * moved. OnEnable creates the body from the public fields and OnDisable tears it down, so the
 * setters store a value as well as passing it to a live body. Angles are degrees here and radians
 * in Box2D.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2DInternal.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace pelomir::platform {

using namespace physics_detail;

namespace {
b2BodyType ToB2Type(BodyType2D t) {
    switch (t) {
        case BodyType2D::Dynamic: return b2_dynamicBody;
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}
}  // namespace

void Rigidbody2D::OnEnable() {
    PhysicsWorld2D& w = PhysicsWorld2D::Current();
    CreateBody();
    w.AddBody(*this);
    // Colliders already in the world below us now belong to this body.
    for (Collider2D* c : Owner().GetComponentsInChildren<Collider2D>())
        if (c->IsActiveAndEnabled() && c->InWorld()) c->Rebuild();
}

void Rigidbody2D::OnDisable() {
    PhysicsWorld2D* w = PhysicsWorld2D::CurrentOrNull();
    if (!w || !body_) return;
    // A copy, so changes to attached during Detach cannot upset the loop, and the same colliders
    // can be rebuilt once the body is gone.
    auto colliders = attached;
    for (Collider2D* c : colliders) c->Detach();
    w->RemoveBody(*this);
    DestroyBody();
    // They fall back to a body further up, or become static geometry.
    for (Collider2D* c : colliders)
        if (c->IsActiveAndEnabled()) c->Rebuild();
}

void Rigidbody2D::CreateBody() {
    b2BodyDef def;
    def.type = ToB2Type(bodyType);
    // Recording the starting pose here keeps the next unforced PushTransform from seeing a move
    // that never happened.
    WorldPose(Owner(), lastPos_, lastAngle_);
    def.position = ToB2(lastPos_);
    def.angle = lastAngle_ * DEG2RAD;
    def.linearDamping = drag;
    def.angularDamping = angularDrag;
    def.gravityScale = gravityScale;
    def.fixedRotation = fixedRotation;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = PhysicsWorld2D::Current().B2().CreateBody(&def);
}

void Rigidbody2D::DestroyBody() {
    if (!body_) return;
    body_->GetWorld()->DestroyBody(body_);
    body_ = nullptr;
}

// Box2D derives mass from the fixtures; this rescales the result to the mass field. Inertia scales
// by the same ratio: fixtures giving mass 4 and inertia 2 with mass set to 1 give s = 0.25 and
// inertia 0.5. A zero mass on either side keeps Box2D's own values.
void Rigidbody2D::UpdateMass() {
    if (!body_ || bodyType != BodyType2D::Dynamic) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    if (md.mass > 0 && mass > 0) {
        float s = mass / md.mass;
        md.mass = mass;
        md.I *= s;
        body_->SetMassData(&md);
    }
}

void Rigidbody2D::PushTransform(bool force) {
    if (!body_) return;
    Vec2 p;
    float a;
    WorldPose(Owner(), p, a);
    if (force || !Near(p, lastPos_) || !NearAngle(a, lastAngle_)) {
        body_->SetTransform(ToB2(p), a * DEG2RAD);
        // SetTransform does not wake a sleeping body, and PullTransform skips sleeping ones.
        body_->SetAwake(true);
        lastPos_ = p;
        lastAngle_ = a;
    }
    if (hasMoveTarget_) {
        hasMoveTarget_ = false;
        // Distance divided by the step length is the velocity that covers it in exactly one step.
        body_->SetLinearVelocity(ToB2((moveTarget_ - p) / PhysicsWorld2D::STEP));
        body_->SetAwake(true);
        moveTargetPending_ = true;
    } else if (moveTargetPending_) {
        // The move took one step; stop where it arrived.
        moveTargetPending_ = false;
        body_->SetLinearVelocity(b2Vec2(0, 0));
    }
}

void Rigidbody2D::PullTransform() {
    if (!body_ || bodyType == BodyType2D::Static || !body_->IsAwake()) return;
    Vec2 p = FromB2(body_->GetPosition());
    float a = body_->GetAngle() * RAD2DEG;
    // lastPos_ stays unchanged here, so slow drift adds up over several calls until it passes the
    // tolerance and is written out.
    if (Near(p, lastPos_) && NearAngle(a, lastAngle_)) return;
    Transform& t = Owner().GetTransform();
    t.SetPosition({p.x, p.y, t.Position().z});
    // The new rotation is purely about z, so it is written only after a real turn; otherwise any
    // tilt of the object survives.
    if (!NearAngle(a, lastAngle_)) t.SetRotation(Quat::AngleAxis(a, {0, 0, 1}));
    // Remember what the transform reads back, so only outside moves teleport the body.
    WorldPose(Owner(), lastPos_, lastAngle_);
}

void Rigidbody2D::SetBodyType(BodyType2D t) {
    bodyType = t;
    if (body_) {
        body_->SetType(ToB2Type(t));
        // Box2D's SetType recomputes the mass from the fixtures, so the mass field has to be
        // applied again.
        UpdateMass();
    }
}

void Rigidbody2D::SetGravityScale(float s) {
    gravityScale = s;
    if (body_) body_->SetGravityScale(s);
}

void Rigidbody2D::SetDrag(float d) {
    drag = d;
    if (body_) body_->SetLinearDamping(d);
}

Vec2 Rigidbody2D::Velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : Vec2{}; }

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::AngularVelocity() const { return body_ ? body_->GetAngularVelocity() * RAD2DEG : 0; }

void Rigidbody2D::SetAngularVelocity(float d) {
    if (body_) body_->SetAngularVelocity(d * DEG2RAD);
}

void Rigidbody2D::AddForce(Vec2 f) {
    if (body_) body_->ApplyForceToCenter(ToB2(f), true);
}

void Rigidbody2D::AddImpulse(Vec2 i) {
    if (body_) body_->ApplyLinearImpulseToCenter(ToB2(i), true);
}

// Only records the target; the next PushTransform turns it into a velocity, and a later call
// before then replaces it.
void Rigidbody2D::MovePosition(Vec2 worldPos) {
    hasMoveTarget_ = true;
    moveTarget_ = worldPos;
}

Vec2 Rigidbody2D::Position() const { return body_ ? FromB2(body_->GetPosition()) : lastPos_; }

bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }

}  // namespace pelomir::platform
