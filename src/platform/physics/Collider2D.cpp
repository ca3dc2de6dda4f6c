/*
 * Turns collider components into Box2D fixtures. Rebuild attaches to the nearest rigidbody with a
 * body, on the object or its ancestors, or else creates a static body, then bakes scale and
 * relative pose into the shapes. Later moves of a static collider go through SyncStatic, while
 * ShapeChanged tells when the baked pose no longer fits and a rebuild is due. Detach undoes a
 * build and must run before the next one. Scene angles are in degrees, Box2D angles and Pose in
 * radians.
 */
#include "platform/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics2DInternal.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace pelomir::platform {

using namespace physics_detail;

namespace {

// Positive for counter-clockwise points. The unit square from (0,0) by (1,0) and (1,1) to (0,1)
// sums to 2 and gives area 1.
float SignedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Positive when b lies to the left of the line from o to a, zero when all three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Box2D refuses (asserts on) degenerate pieces: too small, or points that weld together.
bool Usable(const std::vector<Vec2>& p) {
    if (p.size() < 3 || p.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    if (std::fabs(SignedArea(p)) < 1e-5f) return false;
    // The factors cancel: any two points closer than b2_linearSlop make the piece unusable.
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (Vec2::Distance(p[i], p[j]) < 0.5f * b2_linearSlop * 2) return false;
    return true;
}

// Expects counter-clockwise order; corners in a straight line are accepted.
bool Convex(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
    return true;
}

bool InTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
    // Points on an edge count as inside, so a vertex touching a candidate ear blocks it.
    return Cross(a, b, q) >= 0 && Cross(b, c, q) >= 0 && Cross(c, a, q) >= 0;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<std::vector<Vec2>> Triangulate(std::vector<Vec2> p) {
    std::vector<std::vector<Vec2>> out;
    size_t guard = 0;
    while (p.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < p.size(); ++i) {
            size_t ip = (i + p.size() - 1) % p.size(), in = (i + 1) % p.size();
            Vec2 a = p[ip], b = p[i], c = p[in];
            // Corners in a straight line are skipped too, since they would give a triangle without
            // area.
            if (Cross(a, b, c) <= 0) continue;  // reflex corner
            bool empty = true;
            // The ear's own corners are left out, because the border counts as inside and they
            // would block each ear.
            for (size_t j = 0; j < p.size() && empty; ++j)
                if (j != ip && j != i && j != in && InTriangle(p[j], a, b, c)) empty = false;
            if (!empty) continue;
            out.push_back({a, b, c});
            // Cutting off the tip leaves a smaller polygon with shifted indices, so the search
            // starts again. A full run on n points gives n - 2 triangles: six corners give four.
            p.erase(p.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not simple; keep what we have
    }
    if (p.size() == 3) out.push_back(p);
    return out;
}

void AddPolygon(const std::vector<Vec2>& pts, std::vector<std::unique_ptr<b2Shape>>& out) {
    // Unusable pieces are dropped without a message, so a collider can end up with fewer fixtures
    // than pieces, or none.
    if (!Usable(pts)) return;
    auto shape = std::make_unique<b2PolygonShape>();
    std::vector<b2Vec2> v;
    for (Vec2 q : pts) v.push_back(ToB2(q));
    shape->Set(v.data(), static_cast<int32>(v.size()));
    out.push_back(std::move(shape));
}

}  // namespace

Vec2 Collider2D::Apply(const Pose& p, Vec2 l) {
    // Scale comes first, then rotation, then the shift. With scale (2, 1) and a quarter turn, (1,
    // 0) becomes (2, 0), then (0, 2), plus the position.
    Vec2 s{l.x * p.scale.x, l.y * p.scale.y};
    float c = std::cos(p.angle), n = std::sin(p.angle);
    return Vec2{s.x * c - s.y * n, s.x * n + s.y * c} + p.position;
}

void Collider2D::OnEnable() {
    PhysicsWorld2D::Current().AddCollider(*this);
    Rebuild();
}

void Collider2D::OnDisable() {
    // The world may already be gone at shutdown, and this lookup allows for that.
    if (PhysicsWorld2D* w = PhysicsWorld2D::CurrentOrNull()) w->RemoveCollider(*this);
}

Collider2D::Pose Collider2D::PoseInBody() const {
    Vec3 ls = GetTransform().LossyScale();
    Pose p{{0, 0}, 0, {ls.x, ls.y}};
    // On the rigidbody's own object, or with a static body, the body sits at the object's pose and
    // only the scale remains.
    if (attached_ && &attached_->Owner() != &Owner()) {
        Vec2 rp, cp;
        float ra, ca;
        WorldPose(attached_->Owner(), rp, ra);
        WorldPose(Owner(), cp, ca);
        Vec2 d = cp - rp;
        float r = -ra * DEG2RAD;
        // Turns the world offset back by the body's angle. A body at (1, 0) turned 90 degrees with
        // a child at (1, 2) has the offset (0, 2), which becomes (2, 0) in the body.
        p.position = {d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r)};
        p.angle = (ca - ra) * DEG2RAD;
    }
    return p;
}

// Compares pose and scale only; a change of size, density or friction isn't noticed here.
bool Collider2D::ShapeChanged() const {
    if (!built_) return false;
    Pose p = PoseInBody();
    return !Near(p.position, builtPose_.position) || std::fabs(p.angle - builtPose_.angle) > 1e-5f ||
           !Near(p.scale, builtPose_.scale);
}

b2Body* Collider2D::BodyOf() const {
    if (ownBody_) return ownBody_;
    return attached_ ? attached_->Body() : nullptr;
}

void Collider2D::Detach() {
    // Must come before the pointers below are cleared, as BodyOf finds the body through them.
    // Without a body there is nothing to destroy, and the list is just emptied.
    if (b2Body* body = BodyOf())
        for (b2Fixture* f : fixtures_) body->DestroyFixture(f);
    fixtures_.clear();
    if (ownBody_) {
        ownBody_->GetWorld()->DestroyBody(ownBody_);
        ownBody_ = nullptr;
    }
    if (attached_) {
        std::erase(attached_->attached, this);
        // Runs after this collider has left the list and its fixtures are gone, so the mass no
        // longer counts it.
        attached_->UpdateMass();
        attached_ = nullptr;
    }
    built_ = false;
}

void Collider2D::Rebuild() {
    PhysicsWorld2D& w = PhysicsWorld2D::Current();
    // Box2D ends the contacts of destroyed fixtures during Detach, and the world is told that this
    // stretch belongs to a rebuild.
    w.BeginRebuild(*this);
    Detach();
    w.EndRebuild();
    Rigidbody2D* rb = nullptr;
    // Walks from the object up to the root; a rigidbody that has no body yet is passed over in
    // favour of one further up.
    for (SceneObject* o = &Owner(); o && !rb; o = o->Parent())
        for (Rigidbody2D* r : o->GetComponents<Rigidbody2D>())
            if (r->Body()) {
                rb = r;
                break;
            }
    b2Body* body;
    if (rb) {
        attached_ = rb;
        rb->attached.push_back(this);
        body = rb->Body();
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        // The pose is remembered so that SyncStatic can tell later whether the object has moved.
        WorldPose(Owner(), lastPos_, lastAngle_);
        def.position = ToB2(lastPos_);
        def.angle = lastAngle_ * DEG2RAD;
        ownBody_ = w.B2().CreateBody(&def);
        body = ownBody_;
    }
    builtLayer = Owner().Layer();
    layerBit = w.LayerBit(builtLayer);
    // Needs attached_ to be set already, since the pose is relative to that body.
    builtPose_ = PoseInBody();
    std::vector<std::unique_ptr<b2Shape>> shapes;
    MakeShapes(builtPose_, shapes);
    for (auto& s : shapes) {
        b2FixtureDef fd;
        fd.shape = s.get();
        fd.density = density;
        fd.friction = friction;
        fd.restitution = bounciness;
        fd.isSensor = isTrigger;
        fd.filter.categoryBits = static_cast<uint16>(layerBit);
        fd.filter.maskBits = w.MaskFor(layerBit);
        // Leads from a fixture back to its collider, so the fixture must not outlive this object.
        // CreateFixture copies the shape, which is why `shapes` can be freed on return.
        fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
        fixtures_.push_back(body->CreateFixture(&fd));
    }
    // Once, after the last fixture, so the mass is worked out from the complete set.
    if (rb) rb->UpdateMass();
    built_ = true;
}

// Moves only the static body made by Rebuild; attached colliders follow their rigidbody. A changed
// scale needs a rebuild instead, as it is part of the shapes.
void Collider2D::SyncStatic() {
    if (!ownBody_) return;
    Vec2 p;
    float a;
    WorldPose(Owner(), p, a);
    if (Near(p, lastPos_) && NearAngle(a, lastAngle_)) return;
    ownBody_->SetTransform(ToB2(p), a * DEG2RAD);
    lastPos_ = p;
    lastAngle_ = a;
}

// Reads the scene transform, not the Box2D body, so queries see a move made since the last sync.
void Collider2D::CurrentBodyPose(Vec2& pos, float& angle) const {
    if (attached_)
        WorldPose(attached_->Owner(), pos, angle);
    else
        WorldPose(Owner(), pos, angle);
}

void Collider2D::SetTrigger(bool trigger) {
    isTrigger = trigger;
    if (built_) Rebuild();
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    Vec2 bp;
    float a;
    CurrentBodyPose(bp, a);
    // The shapes are stored in body space, so they are tested under the current pose directly; the
    // fixture's own test would use the body's stored transform.
    b2Transform xf(ToB2(bp), b2Rot(a * DEG2RAD));
    for (b2Fixture* f : fixtures_)
        if (f->GetShape()->TestPoint(xf, ToB2(p))) return true;
    return false;
}

Vec2 Collider2D::BoundsMin() const {
    Vec2 bp;
    float a;
    CurrentBodyPose(bp, a);
    // Without fixtures both bounds are the object's position, which makes a box of zero size
    // there.
    if (fixtures_.empty()) return GetTransform().Position().xy();
    b2Transform xf(ToB2(bp), b2Rot(a * DEG2RAD));
    Vec2 m{1e30f, 1e30f};
    for (b2Fixture* f : fixtures_) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, xf, 0);
        m = {std::min(m.x, box.lowerBound.x), std::min(m.y, box.lowerBound.y)};
    }
    return m;
}

Vec2 Collider2D::BoundsMax() const {
    Vec2 bp;
    float a;
    CurrentBodyPose(bp, a);
    // Same fallback as BoundsMin, so the two stay consistent.
    if (fixtures_.empty()) return GetTransform().Position().xy();
    b2Transform xf(ToB2(bp), b2Rot(a * DEG2RAD));
    Vec2 m{-1e30f, -1e30f};
    for (b2Fixture* f : fixtures_) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, xf, 0);
        m = {std::max(m.x, box.upperBound.x), std::max(m.y, box.upperBound.y)};
    }
    return m;
}

// --- shapes ---

void BoxCollider2D::SetSize(Vec2 s) {
    size = s;
    if (InWorld()) Rebuild();
}

void BoxCollider2D::MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const {
    Vec2 h = size * 0.5f;
    std::vector<Vec2> pts{Apply(pose, offset + Vec2{-h.x, -h.y}), Apply(pose, offset + Vec2{h.x, -h.y}),
                          Apply(pose, offset + Vec2{h.x, h.y}), Apply(pose, offset + Vec2{-h.x, h.y})};
    // A negative scale on one axis mirrors the box and makes its points clockwise; reversing
    // restores the order.
    if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    AddPolygon(pts, out);
}

void CircleCollider2D::SetRadius(float r) {
    radius = r;
    if (InWorld()) Rebuild();
}

void CircleCollider2D::MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const {
    auto c = std::make_unique<b2CircleShape>();
    c->m_p = ToB2(Apply(pose, offset));
    // A circle can't become an ellipse, so the larger scale wins: radius 0.5 under scale (2, -3)
    // gives 1.5.
    c->m_radius = std::fabs(radius) * std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
    if (c->m_radius < b2_linearSlop) return;
    out.push_back(std::move(c));
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> p) {
    points = std::move(p);
    if (InWorld()) Rebuild();
}

void PolygonCollider2D::MakeShapes(const Pose& pose, std::vector<std::unique_ptr<b2Shape>>& out) const {
    std::vector<Vec2> pts;
    // The offset is added before scaling, so it grows with the object.
    for (Vec2 q : points) pts.push_back(Apply(pose, q + offset));
    if (pts.size() < 3) return;
    // Convex and Triangulate both rely on counter-clockwise order, so this has to come first.
    if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
    // A convex outline within Box2D's vertex limit stays one shape; others are cut into triangles,
    // each its own fixture on the same body.
    if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices) && Convex(pts)) {
        AddPolygon(pts, out);
        return;
    }
    for (auto& tri : Triangulate(pts)) AddPolygon(tri, out);
}

std::optional<Vec2> ColliderCentre(const SceneObject& o) {
    // The first enabled collider that is in the world decides; if there is none, the result is
    // empty.
    for (Collider2D* c : o.GetComponents<Collider2D>())
        if (c->IsActiveAndEnabled() && c->InWorld()) return c->WorldCentre();
    return std::nullopt;
}

}  // namespace pelomir::platform
