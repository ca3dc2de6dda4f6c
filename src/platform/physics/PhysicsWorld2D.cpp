/*
 * Runs a Box2D world in fixed steps and turns its contacts into enter, stay and exit calls on
 * listener components. Each step pushes transforms in, steps Box2D, pulls bodies back, then finds
 * trigger overlaps with a separate query pass. Solid contacts arrive through Box2D's listener,
 * trigger changes from comparing two passes, and both wait in one queue that Deliver empties
 * outside the Box2D step. Layer names become filter bits shared by contacts, triggers and queries.
 * Point and ray queries sync transforms first, so they see moves made since the last step.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "platform/core/Context.h"
#include "platform/core/World.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2DInternal.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

using namespace physics_detail;

namespace {
enum class Ev { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
using Key = std::pair<uint64_t, uint64_t>;

// Every fixture in this world must carry its Collider2D in the user data: contact callbacks and
// queries dereference the result unchecked.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// Puts the lower registration number first, so (a, b) and (b, a) give one key. Maps keyed this way
// also iterate in registration order, not pointer order.
Key KeyOf(Collider2D* a, Collider2D* b) { return a->seq < b->seq ? Key{a->seq, b->seq} : Key{b->seq, a->seq}; }
}  // namespace

// Listens to Box2D and keeps the pair state between steps. Its callbacks run inside Box2D, so they
// only record and queue; no user handler is called from here.
struct PhysicsWorld2D::Impl : b2ContactListener {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    uint64_t nextSeq = 1;
    std::vector<std::string> layers;
    uint16_t ignore[16] = {};

    struct Event {
        Ev kind;
        Ref<Collider2D> a, b;
        Vec2 relVel, point, normal;  // as seen from a
    };
    std::vector<Event> queue;
    struct Pair {
        Collider2D* a;
        Collider2D* b;
    };
    // Pairs that overlapped at the last step; the next pass is compared with them to tell enter
    // from stay and to find exits.
    std::map<Key, Pair> triggers;
    // Number of fixture contacts per solid pair. A polygon split into pieces can touch the same
    // box with several fixtures, yet the pair is one collision.
    std::map<Key, int> touching;
    // Contacts of a collider being rebuilt (new size, pose, owner body) end and begin
    // again inside Box2D; they are held here and only reported if they stay ended.
    Collider2D* rebuilding = nullptr;
    std::map<Key, Pair> suspended;

    static bool Solid(b2Contact* c) { return !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor(); }

    void BeginContact(b2Contact* c) override {
        if (!Solid(c)) return;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        Key k = KeyOf(a, b);
        // Only the first fixture contact is an enter. With two pieces landing on a box the count
        // goes 1, 2 and the second returns here; EndContact queues the exit when it falls back to
        // 0.
        if (++touching[k] != 1) return;
        if (suspended.erase(k)) return;  // the same touch, rebuilt
        b2WorldManifold m;
        c->GetWorldManifold(&m);
        b2Body* ba = c->GetFixtureA()->GetBody();
        b2Body* bb = c->GetFixtureB()->GetBody();
        Vec2 point = c->GetManifold()->pointCount > 0 ? FromB2(m.points[0]) : FromB2(ba->GetPosition());
        // Velocity of b minus that of a at the contact point, so spin is included. With a at rest
        // and b falling at 3, a sees (0, -3).
        Vec2 rel = FromB2(bb->GetLinearVelocityFromWorldPoint(ToB2(point)) - ba->GetLinearVelocityFromWorldPoint(ToB2(point)));
        queue.push_back({Ev::CollisionEnter, a, b, rel, point, FromB2(m.normal)});
    }
    void EndContact(b2Contact* c) override {
        if (!Solid(c)) return;
        Collider2D* a = ColliderOf(c->GetFixtureA());
        Collider2D* b = ColliderOf(c->GetFixtureB());
        Key k = KeyOf(a, b);
        auto it = touching.find(k);
        if (it == touching.end() || --it->second > 0) return;
        touching.erase(it);
        if (rebuilding && (a == rebuilding || b == rebuilding)) {
            // The count is already erased, so if the touch returns BeginContact counts it as 1
            // again and finds this entry, which cancels both the exit and a second enter.
            suspended[k] = a->seq < b->seq ? Pair{a, b} : Pair{b, a};
            return;
        }
        queue.push_back({Ev::CollisionExit, a, b, {}, {}, {}});
    }
};

PhysicsWorld2D::PhysicsWorld2D(Context& context) : context_(context), impl_(std::make_unique<Impl>()) {
    impl_->world.SetContactListener(impl_.get());
    impl_->layers.push_back("Default");
    phaseHandler_ = FrameLoop::Current().Add(Phase::Physics, [this](const Tick& t) { Advance(t.dt); });
    Time::Current().SetFixedDeltaTime(STEP);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // Disconnected first, so that no frame tick can call Advance during teardown.
    phaseHandler_.Disconnect();
    // Components that outlive us must not reach into the dead Box2D world.
    for (Collider2D* c : impl_->colliders) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
    }
    for (Rigidbody2D* rb : impl_->bodies) {
        rb->body_ = nullptr;
        rb->attached.clear();
    }
}

PhysicsWorld2D* PhysicsWorld2D::CurrentOrNull() {
    Context* ctx = Context::CurrentOrNull();
    return ctx ? ctx->Find<PhysicsWorld2D>() : nullptr;
}

PhysicsWorld2D& PhysicsWorld2D::Current() {
    Context& ctx = Context::Current();
    if (auto* p = ctx.Find<PhysicsWorld2D>()) return *p;
    // Both are requested before the physics world is built; its constructor registers with the
    // frame loop straight away.
    World::Current();
    FrameLoop::Current();
    return ctx.Emplace<PhysicsWorld2D>(ctx);
}

b2World& PhysicsWorld2D::B2() { return impl_->world; }
Vec2 PhysicsWorld2D::Gravity() const { return FromB2(impl_->world.GetGravity()); }
void PhysicsWorld2D::SetGravity(Vec2 g) { impl_->world.SetGravity(ToB2(g)); }
size_t PhysicsWorld2D::BodyCount() const { return static_cast<size_t>(impl_->world.GetBodyCount()); }

// --- layers ---

uint32_t PhysicsWorld2D::LayerBit(std::string_view layer) {
    if (layer.empty()) layer = "Default";
    auto& names = impl_->layers;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == layer) return 1u << i;
    if (names.size() >= 16) {
        LogWarn("physics", "more than 16 layers; '{}' shares the last one", layer);
        return 1u << 15;
    }
    names.emplace_back(layer);
    return 1u << (names.size() - 1);
}

uint32_t PhysicsWorld2D::LayerMask(std::initializer_list<std::string_view> layers) {
    uint32_t m = 0;
    for (auto l : layers) m |= LayerBit(l);
    return m;
}

// Expects a single set bit, as LayerBit returns. Bit 4 is slot 2; if slot 2 ignores slot 3, the
// result is 0xFFFF without 8, or 0xFFF7.
uint16_t PhysicsWorld2D::MaskFor(uint32_t bit) {
    int i = std::countr_zero(bit);
    return static_cast<uint16_t>(0xFFFFu & ~static_cast<uint32_t>(impl_->ignore[i]));
}

void PhysicsWorld2D::IgnoreLayerCollision(std::string_view a, std::string_view b, bool ignoreIt) {
    int ia = std::countr_zero(LayerBit(a)), ib = std::countr_zero(LayerBit(b));
    auto set = [&](int x, int y) {
        if (ignoreIt)
            impl_->ignore[x] = static_cast<uint16_t>(impl_->ignore[x] | (1u << y));
        else
            impl_->ignore[x] = static_cast<uint16_t>(impl_->ignore[x] & ~(1u << y));
    };
    set(ia, ib);
    set(ib, ia);
    // Fixtures hold their own copy of the mask, so existing ones must be rewritten for the new
    // rule to reach them.
    for (Collider2D* c : impl_->colliders)
        for (b2Fixture* f : c->Fixtures()) {
            b2Filter filter = f->GetFilterData();
            filter.maskBits = MaskFor(c->layerBit);
            f->SetFilterData(filter);
        }
}

bool PhysicsWorld2D::LayersCollide(std::string_view a, std::string_view b) {
    // Looking up a name registers it, so even this question can use up a layer slot.
    uint32_t ba = LayerBit(a), bb = LayerBit(b);
    return (MaskFor(ba) & bb) != 0 && (MaskFor(bb) & ba) != 0;
}

// --- membership ---

void PhysicsWorld2D::AddBody(Rigidbody2D& rb) { impl_->bodies.push_back(&rb); }

void PhysicsWorld2D::RemoveBody(Rigidbody2D& rb) { std::erase(impl_->bodies, &rb); }

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    // Adding a collider again gives it a new number, so it moves to the end of the contact order.
    c.seq = impl_->nextSeq++;
    impl_->colliders.push_back(&c);
}

// Until EndRebuild, touches of this collider that end are parked rather than reported. There is
// one slot, so rebuilds must not nest.
void PhysicsWorld2D::BeginRebuild(Collider2D& c) { impl_->rebuilding = &c; }
void PhysicsWorld2D::EndRebuild() { impl_->rebuilding = nullptr; }

// Turns parked touches into exits: those involving one collider, or all of them when given null.
void PhysicsWorld2D::FlushSuspended(Collider2D* only) {
    for (auto it = impl_->suspended.begin(); it != impl_->suspended.end();) {
        if (only && it->second.a != only && it->second.b != only) {
            ++it;
            continue;
        }
        impl_->queue.push_back({Ev::CollisionExit, it->second.a, it->second.b, {}, {}, {}});
        it = impl_->suspended.erase(it);
    }
}

// Parked touches, solid contacts and trigger pairs must all be closed while the collider can still
// be named in events. Its trigger pairs leave the map too, or the next step would report their
// exits again from a stale pointer.
void PhysicsWorld2D::RemoveCollider(Collider2D& c) {
    FlushSuspended(&c);
    c.Detach();  // Box2D reports the solid contacts ending
    std::erase(impl_->colliders, &c);
    for (auto it = impl_->triggers.begin(); it != impl_->triggers.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            impl_->queue.push_back({Ev::TriggerExit, it->second.a, it->second.b, {}, {}, {}});
            it = impl_->triggers.erase(it);
        } else {
            ++it;
        }
    }
    Deliver();
}

// --- stepping ---

void PhysicsWorld2D::Advance(float dt) {
    int n = stepper_.Steps(dt);
    // Each step delivers its own events, so handlers run between the steps of one frame.
    for (int i = 0; i < n; ++i) StepOnce();
}

void PhysicsWorld2D::SyncTransforms() {
    for (Rigidbody2D* rb : impl_->bodies) rb->PushTransform();
    // Rebuilding may re-enter the list through contact callbacks; walk a copy.
    auto colliders = impl_->colliders;
    for (Collider2D* c : colliders) {
        // A layer change needs only new filter data, not new shapes, so it is handled apart from
        // ShapeChanged.
        if (c->Owner().Layer() != c->builtLayer) {
            c->builtLayer = c->Owner().Layer();
            c->layerBit = LayerBit(c->builtLayer);
            for (b2Fixture* f : c->Fixtures()) {
                b2Filter filter = f->GetFilterData();
                filter.categoryBits = static_cast<uint16>(c->layerBit);
                filter.maskBits = MaskFor(c->layerBit);
                f->SetFilterData(filter);
            }
        }
        if (c->ShapeChanged())
            c->Rebuild();
        else if (!c->AttachedRigidbody())
            c->SyncStatic();
    }
}

void PhysicsWorld2D::StepOnce() {
    SyncTransforms();
    impl_->world.Step(STEP, 8, 3);
    // Must follow the Box2D step, since that is where rebuilt fixtures get the chance to touch
    // again.
    FlushSuspended(nullptr);  // rebuilt contacts that did not come back have ended
    for (Rigidbody2D* rb : impl_->bodies) rb->PullTransform();

    // Triggers: our own overlap pass, so kinematic and static sides meet as well.
    std::map<Key, Impl::Pair> now;
    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> hits;
        bool ReportFixture(b2Fixture* f) override {
            hits.push_back(f);
            return true;
        }
    };
    for (Collider2D* t : impl_->colliders) {
        if (!t->isTrigger) continue;
        for (b2Fixture* ft : t->Fixtures()) {
            Query q;
            // The box query only yields candidates; b2TestOverlap below checks the real shapes.
            impl_->world.QueryAABB(&q, ft->GetAABB(0));
            for (b2Fixture* f : q.hits) {
                Collider2D* o = ColliderOf(f);
                if (o == t || f->GetBody() == ft->GetBody()) continue;
                if (!t->AttachedRigidbody() && !o->AttachedRigidbody()) continue;
                const b2Filter &fa = ft->GetFilterData(), &fb = f->GetFilterData();
                if (!(fa.categoryBits & fb.maskBits) || !(fb.categoryBits & fa.maskBits)) continue;
                Key k = KeyOf(t, o);
                // Two triggers find each other from both sides, and split polygons can match
                // several times; one entry per pair is enough.
                if (now.count(k)) continue;
                if (b2TestOverlap(ft->GetShape(), 0, f->GetShape(), 0, ft->GetBody()->GetTransform(), f->GetBody()->GetTransform()))
                    now[k] = t->seq < o->seq ? Impl::Pair{t, o} : Impl::Pair{o, t};
            }
        }
    }
    for (auto& [k, p] : now)
        impl_->queue.push_back({impl_->triggers.count(k) ? Ev::TriggerStay : Ev::TriggerEnter, p.a, p.b, {}, {}, {}});
    for (auto& [k, p] : impl_->triggers)
        if (!now.count(k)) impl_->queue.push_back({Ev::TriggerExit, p.a, p.b, {}, {}, {}});
    // Stored before Deliver, because a handler may cause RemoveCollider to run, and that searches
    // this map for pairs to close.
    impl_->triggers = std::move(now);
    ++steps_;
    Deliver();
}

void PhysicsWorld2D::Deliver() {
    // The batch is taken out first: a handler that removes a collider queues more exits and calls
    // Deliver again, which must not touch the list being walked.
    auto events = std::move(impl_->queue);
    impl_->queue.clear();
    auto send = [](Collider2D& self, Collider2D& other, const Impl::Event& e, bool mirrored) {
        std::vector<SceneObject*> targets{&self.Owner()};
        if (Rigidbody2D* rb = self.AttachedRigidbody(); rb && &rb->Owner() != &self.Owner()) targets.push_back(&rb->Owner());
        // Velocity and normal are stored as a sees them and negated for b, so (0, -3) for a
        // reaches b as (0, 3).
        Collision2D col{&self, &other, other.AttachedRigidbody(), mirrored ? -e.relVel : e.relVel, e.point,
                        mirrored ? -e.normal : e.normal};
        for (SceneObject* o : targets)
            for (ContactListener2D* l : o->GetComponents<ContactListener2D>()) {
                auto* c = dynamic_cast<Component*>(l);
                // Tested just before each call, so a listener disabled by an earlier handler is
                // skipped.
                if (!c || !c->IsActiveAndEnabled()) continue;
                try {
                    switch (e.kind) {
                        case Ev::TriggerEnter: l->OnTriggerEnter2D(other); break;
                        case Ev::TriggerStay: l->OnTriggerStay2D(other); break;
                        case Ev::TriggerExit: l->OnTriggerExit2D(other); break;
                        case Ev::CollisionEnter: l->OnCollisionEnter2D(col); break;
                        case Ev::CollisionExit: l->OnCollisionExit2D(col); break;
                    }
                } catch (const std::exception& ex) {
                    LogError("physics", "contact handler on {} threw: {}", o->Path(), ex.what());
                }
            }
    };
    for (auto& e : events) {
        Collider2D* a = e.a.Get();
        Collider2D* b = e.b.Get();
        if (!a || !b) continue;
        send(*a, *b, e, false);
        // Checked again because handlers on the first side may have destroyed either collider.
        if (e.a.Get() && e.b.Get()) send(*b, *a, e, true);
    }
}

// --- queries ---

namespace {
// Sibling indices from root to object: the third child of the second root gives {1, 2}. Compared
// lexicographically, a child sorts after its parent {1}, so descending order puts it in front.
std::vector<size_t> HierarchyKey(const SceneObject& o) {
    std::vector<size_t> key;
    for (const SceneObject* p = &o; p; p = p->Parent()) {
        if (p->Parent()) {
            key.push_back(p->SiblingIndex());
        } else {
            auto roots = World::Current().Roots();
            key.push_back(static_cast<size_t>(std::find(roots.begin(), roots.end(), p) - roots.begin()));
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}
}  // namespace

std::vector<Collider2D*> PhysicsWorld2D::OverlapPoint(Vec2 p, uint32_t layerMask) {
    SyncTransforms();
    struct Query : b2QueryCallback {
        b2Vec2 p;
        uint32_t mask;
        std::vector<Collider2D*> hits;
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            // A split polygon can contain the point in more than one piece, so each collider is
            // added once.
            if ((c->layerBit & mask) && f->TestPoint(p) && std::find(hits.begin(), hits.end(), c) == hits.end())
                hits.push_back(c);
            return true;
        }
    } q;
    q.p = ToB2(p);
    q.mask = layerMask;
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    impl_->world.QueryAABB(&q, box);
    struct Sorted {
        Collider2D* c;
        float z;
        std::vector<size_t> order;
    };
    std::vector<Sorted> s;
    for (Collider2D* c : q.hits) s.push_back({c, c->GetTransform().Position().z, HierarchyKey(c->Owner())});
    std::stable_sort(s.begin(), s.end(), [](const Sorted& a, const Sorted& b) {
        if (a.z != b.z) return a.z > b.z;
        return a.order > b.order;
    });
    std::vector<Collider2D*> out;
    for (auto& x : s) out.push_back(x.c);
    return out;
}

PhysicsWorld2D::RayHit PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    SyncTransforms();
    RayHit hit;
    float len = direction.Length();
    // A direction too short to normalise, or a distance of zero or less, gives an empty hit.
    if (len < 1e-9f || distance <= 0) return hit;
    Vec2 d = direction / len;
    struct Cb : b2RayCastCallback {
        uint32_t mask;
        RayHit* hit;
        float distance;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            Collider2D* c = ColliderOf(f);
            // In Box2D, -1 skips this fixture and lets the ray go on at its current length.
            if (!(c->layerBit & mask)) return -1;
            hit->collider = c;
            hit->point = FromB2(point);
            hit->normal = FromB2(normal);
            hit->distance = fraction * distance;
            // Returning the fraction shortens the ray, so a later report can only be nearer and
            // the last one written wins. With distance 10, a hit at 0.25 stores 2.5 and ends the
            // search beyond it.
            return fraction;  // keep looking for nearer ones
        }
    } cb;
    cb.mask = layerMask;
    cb.hit = &hit;
    cb.distance = distance;
    Vec2 end = origin + d * distance;
    impl_->world.RayCast(&cb, ToB2(origin), ToB2(end));
    return hit;
}

}  // namespace pelomir::platform
