#pragma once
// The 2D physics world: Box2D stepped at a fixed 50 Hz in Phase::Physics. World units
// are metres (100 px per unit at the default camera), y up, gravity -9.81 on y.
//
// Contact notices are queued while Box2D steps and delivered after each step, never
// from inside Box2D, to every enabled component implementing ContactListener2D on the
// objects of both colliders (and of their rigid bodies). Triggers follow the usual
// rule: a pair reports only when at least one side has a Rigidbody2D (any type);
// collisions need a dynamic body. Colliders of the same rigid body never meet.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/time/Time.h"
#include "platform/core/ReentrantList.h"

class b2World;
class b2Fixture;

namespace pelomir::platform {

class Collider2D;
class Context;
class Rigidbody2D;
class TypeRegistry;

struct Collision2D {
    Collider2D* collider = nullptr;       // the receiver's own collider
    Collider2D* otherCollider = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;  // may be null
    Vec2 relativeVelocity;                // other minus own, at first touch
    Vec2 point;                           // a world contact point (enter only)
    Vec2 normal;                          // from own towards other (enter only)
};

class ContactListener2D {
public:
    virtual ~ContactListener2D() = default;
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
};

class PhysicsWorld2D {
public:
    static constexpr float PIXELS_PER_UNIT = 100;
    static constexpr float STEP = 0.02f;  // 50 Hz
    static constexpr uint32_t ALL_LAYERS = 0xFFFFu;

    explicit PhysicsWorld2D(Context& context);
    ~PhysicsWorld2D();
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;
    static PhysicsWorld2D& Current();
    static PhysicsWorld2D* CurrentOrNull();

    Vec2 Gravity() const;
    void SetGravity(Vec2 g);

    // Layers are the scene objects' layer names; up to 16 distinct names get a bit each
    // (the empty name is "Default"). All pairs collide until told otherwise.
    uint32_t LayerBit(std::string_view layer);
    uint32_t LayerMask(std::initializer_list<std::string_view> layers);
    void IgnoreLayerCollision(std::string_view a, std::string_view b, bool ignore = true);
    bool LayersCollide(std::string_view a, std::string_view b);

    // Colliders containing the world point, front to back: nearer the camera (higher
    // z) first, then later in the hierarchy (drawn on top) first. Triggers count.
    std::vector<Collider2D*> OverlapPoint(Vec2 worldPos, uint32_t layerMask = ALL_LAYERS);
    struct RayHit {
        Collider2D* collider = nullptr;
        Vec2 point, normal;
        float distance = 0;
    };
    // The first collider along the ray (triggers count), or an empty hit.
    RayHit Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = ALL_LAYERS);

    // Advances by `dt` scaled seconds in whole fixed steps (the frame loop calls it).
    void Advance(float dt);
    // One fixed step: push moved transforms, step, pull bodies, work out triggers, deliver.
    void StepOnce();
    // Copies transforms changed outside physics into the bodies (queries call it).
    void SyncTransforms();
    uint64_t StepCount() const { return steps_; }
    size_t BodyCount() const;

    // Internal, used by the components.
    b2World& B2();
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);  // queues exits and delivers them at once
    uint16_t MaskFor(uint32_t bit);
    void BeginRebuild(Collider2D& c);
    void EndRebuild();
    struct Impl;

private:
    void Deliver();
    void FlushSuspended(Collider2D* only);

    Context& context_;
    std::unique_ptr<Impl> impl_;
    Connection phaseHandler_;
    FixedStepper stepper_{STEP, 5};
    uint64_t steps_ = 0;
};

void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace pelomir::platform
