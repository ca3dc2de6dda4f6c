#pragma once
// 2D colliders: box, circle, polygon; solid or trigger. Sizes are in the object's
// local units (its world scale applies). A collider without a Rigidbody2D above it is
// static geometry that follows its transform.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace pelomir::platform {

class Rigidbody2D;
class PhysicsWorld2D;
class SceneObject;

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset;
    float density = 1;
    float friction = 0.4f;
    float bounciness = 0;

    Rigidbody2D* AttachedRigidbody() const { return attached_; }
    void SetTrigger(bool trigger);
    bool OverlapPoint(Vec2 worldPos) const;
    // World-space bounds of the shape as the physics sees it now; min/max.
    Vec2 BoundsMin() const;
    Vec2 BoundsMax() const;
    Vec2 WorldCentre() const { return (BoundsMin() + BoundsMax()) * 0.5f; }
    bool InWorld() const { return built_; }

    // Internal.
    void Rebuild();
    void Detach();
    void SyncStatic();
    bool ShapeChanged() const;
    const std::vector<b2Fixture*>& Fixtures() const { return fixtures_; }
    b2Body* BodyOf() const;
    uint32_t layerBit = 1;
    std::string builtLayer;  // the object's layer when the filter was set
    uint64_t seq = 0;  // registration order: keeps contact order repeatable

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Shapes in body-local coordinates, given the collider's pose in the body.
    struct Pose {
        Vec2 position;
        float angle;  // radians
        Vec2 scale;
    };
    virtual void MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const = 0;
    static Vec2 Apply(const Pose& p, Vec2 local);

private:
    friend class PhysicsWorld2D;
    Pose PoseInBody() const;
    void CurrentBodyPose(Vec2& pos, float& angle) const;
    Rigidbody2D* attached_ = nullptr;
    b2Body* ownBody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    Pose builtPose_{};
    bool built_ = false;
    Vec2 lastPos_;
    float lastAngle_ = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    void SetSize(Vec2 s);

protected:
    void MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    void SetRadius(float r);

protected:
    void MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

// Any simple polygon (convex or not, either winding); split into convex pieces.
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;
    void SetPoints(std::vector<Vec2> p);

protected:
    void MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const override;
};

// World centre of the first enabled collider on the object (for input scripts and
// tools); empty when it has none in the world.
std::optional<Vec2> ColliderCentre(const SceneObject& object);

}  // namespace pelomir::platform
