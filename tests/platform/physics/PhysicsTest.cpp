/*
 * Steps a small test world and compares what the 2D physics reports with exact expectations:
 * transforms, query results and an ordered text log of contact notices. The fixture owns the log
 * and the world; its helpers build boxes, give them bodies and attach probes that append to that
 * shared log. Tests then step the world and compare the whole log, so an extra, missing or
 * reordered notice fails as well. The replay test sets up its own world twice and compares the two
 * histories as text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Template.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TestWorld;

namespace {

// Records the contact notices its object receives.
struct Probe : Component, ContactListener2D {
    // Borrowed, not owned. Probes on different objects write to the same vector, so it also shows
    // which side of a pair was told first.
    std::vector<std::string>* log;
    // Optional. Runs inside the enter notice, after its log line is written, so a test can change
    // the world from within a handler.
    std::function<void(Collider2D&)> onEnter;
    explicit Probe(std::vector<std::string>& l) : log(&l) {}
    std::string Me() { return Owner().Name(); }
    void OnTriggerEnter2D(Collider2D& o) override {
        log->push_back(Me() + " enter " + o.Owner().Name());
        if (onEnter) onEnter(o);
    }
    // Counted per other object instead of logged: the number depends on how many physics steps the
    // overlap lasts, and it would break the exact comparisons of the log.
    void OnTriggerStay2D(Collider2D& o) override { ++stays[o.Owner().Name()]; }
    void OnTriggerExit2D(Collider2D& o) override { log->push_back(Me() + " exit " + o.Owner().Name()); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        log->push_back(Me() + " hit " + c.otherCollider->Owner().Name());
        // Copied so that a test can read the normal and velocity after the notice has returned. A
        // later hit overwrites it.
        lastHit = c;
    }
    void OnCollisionExit2D(const Collision2D& c) override { log->push_back(Me() + " unhit " + c.otherCollider->Owner().Name()); }
    std::map<std::string, int> stays;
    Collision2D lastHit;
};

struct PhysicsTest : ::testing::Test {
    std::vector<std::string> log;  // outlives the world: exits arrive while it is torn down
    TestWorld w;
    // Initialised after w because it is declared after it. Swapping the two would ask for the
    // current physics world before the test world is built.
    PhysicsWorld2D& physics = PhysicsWorld2D::Current();

    // pos is a world position even when a parent is given: a wheel placed at x = 3 under a car at
    // x = 2 has its collider centre at 3. Rebuild comes last so that it sees both the size and the
    // trigger flag, which are written straight to the fields.
    SceneObject& Box(const char* name, Vec2 pos, Vec2 size, bool trigger = false, SceneObject* parent = nullptr) {
        auto& o = w.Create(name, parent);
        o.GetTransform().SetPosition({pos.x, pos.y, 0});
        auto& c = o.AddComponent<BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        c.Rebuild();
        return o;
    }
    // The body is added after the collider in most tests and before it in the car test, so both
    // orders of attachment are exercised.
    Rigidbody2D& Body(SceneObject& o, BodyType2D t = BodyType2D::Dynamic) {
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetBodyType(t);
        return rb;
    }
    Probe& Listen(SceneObject& o) { return o.AddComponent<Probe>(log); }
};

}  // namespace

TEST_F(PhysicsTest, FixedFiftyHertzStepsUnderSixtyFrames) {
    // The physics step is 0.02 s whatever the frame length. Sixty frames make one second here,
    // which gives 50 steps, so some frames run no physics step.
    w.Step(60);
    EXPECT_EQ(physics.StepCount(), 50u);
    EXPECT_FLOAT_EQ(w.GetTime().FixedDeltaTime(), 0.02f);
}

TEST_F(PhysicsTest, DynamicBoxFallsLandsAndReportsBothSides) {
    auto& ground = Box("Ground", {0, 0}, {10, 1});
    auto& crate = Box("Crate", {0, 3}, {1, 1});
    Body(crate);
    Listen(ground);
    Listen(crate);
    // The crate's underside starts at 2.5 and the ground's top is at 0.5. After 0.3 s it must be
    // moving but not have covered those 2 units, hence the empty log.
    w.StepSeconds(0.3);
    EXPECT_LT(crate.GetTransform().Position().y, 3.0f) << "the body moves its object";
    EXPECT_TRUE(log.empty());
    w.StepSeconds(2.0);
    // The ground reaches up to 0.5 and the crate is half a unit from centre to underside, so its
    // centre rests at 0.5 + 0.5 = 1.
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f) << "resting on the ground";
    EXPECT_EQ(log, (std::vector<std::string>{"Ground hit Crate", "Crate hit Ground"}));
    auto* probe = crate.GetComponent<Probe>();
    EXPECT_LT(probe->lastHit.normal.y, -0.9f) << "normal points from the crate to the ground";
    // The velocity is that of the other collider as seen from the receiver: ground (0) minus a
    // falling crate (negative y) comes out positive.
    EXPECT_GT(probe->lastHit.relativeVelocity.y, 1.0f) << "the ground comes up at the falling crate";
    log.clear();
    // Destroying one side must end the touch for both. The object being destroyed still gets its
    // own notice, and it comes first, as it did for the hit.
    ground.Destroy();
    w.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Ground unhit Crate", "Crate unhit Ground"}));
}

TEST_F(PhysicsTest, TriggerPairsNeedABodyOnOneSide) {
    // A pair needs a body on at least one side to report anything. A static body is enough; two
    // bare colliders stay silent.
    struct Case {
        const char* name;
        bool moverHasBody;
        BodyType2D type;
        bool expectEvents;
    } cases[] = {
        {"kinematic into static trigger", true, BodyType2D::Kinematic, true},
        {"dynamic into static trigger", true, BodyType2D::Dynamic, true},
        {"static body into static trigger", true, BodyType2D::Static, true},
        {"no body on either side", false, BodyType2D::Static, false},
    };
    for (auto& c : cases) {
        log.clear();
        auto& sensor = Box("Sensor", {0, 0}, {2, 2}, true);
        auto& mover = Box("Mover", {5, 0}, {1, 1});
        // Gravity is off so that the dynamic mover stays at the height where the test puts it and
        // does not fall out of the sensor.
        if (c.moverHasBody) Body(mover, c.type).SetGravityScale(0);
        auto& sp = Listen(sensor);
        Listen(mover);
        // Lets both colliders settle while they are apart, so that the enter notices can come only
        // from the move below.
        w.Step(3);
        // The sensor spans x from -1 to 1. At 0.5 the mover spans 0 to 1 and overlaps it; back at
        // 5 it spans 4.5 to 5.5 and is clear.
        mover.GetTransform().SetPosition({0.5f, 0, 0});
        w.StepSeconds(0.2);
        mover.GetTransform().SetPosition({5, 0, 0});
        w.StepSeconds(0.1);
        if (c.expectEvents) {
            EXPECT_EQ(log, (std::vector<std::string>{"Sensor enter Mover", "Mover enter Sensor", "Sensor exit Mover",
                                                     "Mover exit Sensor"}))
                << c.name;
            // 0.2 s holds about ten physics steps. Asking for five leaves room for how frames and
            // steps line up.
            EXPECT_GE(sp.stays["Mover"], 5) << c.name;
        } else {
            EXPECT_TRUE(log.empty()) << c.name;
        }
        // Both objects are reused by name in the next case, so they go now, and the extra step
        // carries the removal out before new ones are made.
        sensor.Destroy();
        mover.Destroy();
        w.Step();
    }
}

TEST_F(PhysicsTest, HandlersMayChangeTheWorldAndDisablingReportsExit) {
    auto& sensor = Box("Sensor", {0, 0}, {2, 2}, true);
    auto& ball = w.Create("Ball");
    ball.GetTransform().SetPosition({0, 3, 0});
    ball.AddComponent<CircleCollider2D>().radius = 0.25f;
    Body(ball);
    // The ball has no probe, so the log holds the sensor's side alone.
    auto& p = Listen(sensor);
    // Switching a collider off from inside a notice would corrupt Box2D if we were still in its step.
    p.onEnter = [](Collider2D& other) { other.SetEnabled(false); };
    w.StepSeconds(1.5);
    // The ball does not leave by moving. Switching its collider off counts as leaving, and the
    // exit comes once.
    EXPECT_EQ(log, (std::vector<std::string>{"Sensor enter Ball", "Sensor exit Ball"}));
    EXPECT_FALSE(ball.GetComponent<CircleCollider2D>()->InWorld());
}

TEST_F(PhysicsTest, IgnoredLayersPassThrough) {
    auto& ground = Box("Ground", {0, 0}, {10, 1});
    ground.SetLayer("Floor");
    auto& crate = w.Create("Crate");
    crate.SetLayer("Ghost");
    crate.GetTransform().SetPosition({0, 2, 0});
    crate.AddComponent<BoxCollider2D>();
    Body(crate);
    // Called after the objects have their layers and colliders, so the rule must also hold for
    // what is already in the world. The check below names the layers the other way round: the rule
    // has no direction.
    physics.IgnoreLayerCollision("Floor", "Ghost");
    EXPECT_FALSE(physics.LayersCollide("Ghost", "Floor"));
    EXPECT_TRUE(physics.LayersCollide("Ghost", "Default"));
    Listen(crate);
    w.StepSeconds(1.5);
    // The ground spans y from -0.5 to 0.5, so a crate that started at 2 and is now below -1 has
    // gone right through it.
    EXPECT_LT(crate.GetTransform().Position().y, -1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(physics.OverlapPoint({0, 0}, physics.LayerMask({"Ghost"})).empty());
    // Ignoring a pair affects contacts, not queries: a mask naming the ground's layer still finds
    // it.
    EXPECT_EQ(physics.OverlapPoint({0, 0}, physics.LayerMask({"Floor"})).size(), 1u);
}

TEST_F(PhysicsTest, OverlapPointIsFrontToBack) {
    auto& back = Box("Back", {0, 0}, {4, 4});
    auto& near = Box("Near", {0, 0}, {1, 1});
    near.GetTransform().SetPosition({0, 0, 1});  // nearer the camera
    auto& later = Box("Later", {0, 0}, {2, 2});
    auto& child = Box("Child", {0, 0}, {2, 2}, true, &back);  // a trigger counts too
    auto hits = physics.OverlapPoint({0.1f, 0.1f});
    std::vector<std::string> names;
    for (auto* c : hits) names.push_back(c->Owner().Name());
    // Greater z comes first. At equal z the object later in the hierarchy is in front: Child
    // follows its parent Back, and Later follows both, so from the front they read Later, Child,
    // Back.
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Later", "Child", "Back"}));
    (void)child;
    // Moved objects are queried where they are now, not where the last step saw them.
    later.GetTransform().SetPosition({10, 0, 0});
    // Later is 2 wide and now centred at x = 10, so it covers 9 to 11. No step has run since the
    // move; the query itself has to pick up the new position.
    EXPECT_EQ(physics.OverlapPoint({10.5f, 0}).size(), 1u);
    EXPECT_TRUE(physics.OverlapPoint({20, 20}).empty());
    // Back is 4 wide, so its left edge is at -2. A ray from -10 meets it after 8 units, before it
    // reaches Child's edge at -1 or Near's at -0.5.
    auto ray = physics.Raycast({-10, 0.1f}, {1, 0}, 30);
    ASSERT_NE(ray.collider, nullptr);
    EXPECT_EQ(ray.collider->Owner().Name(), "Back");
    EXPECT_NEAR(ray.distance, 8.0f, 0.01f);
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheBodyAndFollowScale) {
    auto& car = w.Create("Car");
    car.GetTransform().SetPosition({2, 0, 0});
    auto& rb = Body(car, BodyType2D::Kinematic);
    // The wheel has no body of its own, so its collider attaches to the one found on its parent.
    auto& wheel = Box("Wheel", {3, 0}, {0.5f, 0.5f}, false, &car);
    auto* col = wheel.GetComponent<BoxCollider2D>();
    EXPECT_EQ(col->AttachedRigidbody(), &rb);
    // The wheel is 0.5 wide around x = 3 and covers 2.75 to 3.25.
    EXPECT_TRUE(col->OverlapPoint({3.2f, 0}));
    ASSERT_TRUE(ColliderCentre(wheel).has_value());
    EXPECT_NEAR(ColliderCentre(wheel)->x, 3, 1e-4f);
    // The centre is that of a collider on the object itself. The car has a body and a child with a
    // collider, which does not count.
    EXPECT_FALSE(ColliderCentre(car).has_value());
    wheel.GetTransform().SetLocalScale({4, 4, 1});
    // Four times 0.5 is 2, so the wheel now covers 2 to 4 and takes in 3.9, which lay outside
    // before.
    EXPECT_TRUE(physics.OverlapPoint({3.9f, 0}).size() == 1) << "scaled up on the next sync";
    // One unit per second for one second takes the car from 2 to 3, and the child goes along from
    // 3 to 4.
    rb.SetVelocity({1, 0});
    w.StepSeconds(1.0);
    EXPECT_NEAR(wheel.GetTransform().Position().x, 4.0f, 0.05f);
    // Without its body the collider stays in the world as static geometry.
    car.GetComponent<Rigidbody2D>()->SetEnabled(false);
    EXPECT_EQ(col->AttachedRigidbody(), nullptr);
    EXPECT_TRUE(col->InWorld());
}

TEST_F(PhysicsTest, ConcavePolygonAndDegenerateShapes) {
    auto& l = w.Create("L");
    auto& poly = l.AddComponent<PolygonCollider2D>();
    // Box2D polygons are convex, so an L has to be split into pieces. Points in both arms and in
    // the notch show that the pieces cover the outline and not its hull.
    poly.SetPoints({{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    EXPECT_TRUE(poly.OverlapPoint({2.5f, 0.5f}));
    EXPECT_TRUE(poly.OverlapPoint({0.5f, 2.5f}));
    EXPECT_FALSE(poly.OverlapPoint({2, 2})) << "the notch of the L is empty";
    // Shapes Box2D would refuse must not bring the game down.
    poly.SetPoints({{0, 0}, {1, 1}, {2, 2}});
    // The three points lie on one line and enclose no area, so even a point on that line is not
    // inside.
    EXPECT_FALSE(poly.OverlapPoint({1, 1}));
    // A box of zero width on a dynamic body: it must get through stepping and still count as being
    // in the world.
    auto& flat = Box("Flat", {0, 0}, {0, 1});
    Body(flat);
    w.Step(5);
    EXPECT_TRUE(flat.GetComponent<BoxCollider2D>()->InWorld());
}

TEST_F(PhysicsTest, BodySettings) {
    auto& floater = Box("Floater", {0, 0}, {1, 1});
    Body(floater).SetGravityScale(0);
    auto& slider = Box("Slider", {5, 0}, {1, 1});
    auto& rb = Body(slider);
    rb.SetGravityScale(0);
    rb.SetDrag(5);
    rb.SetVelocity({10, 0});
    auto& lift = Box("Lift", {-5, 0}, {1, 1});
    auto& k = Body(lift, BodyType2D::Kinematic);
    // Two units up in one move. A body that kept the speed of that move would be well past y = 2
    // after a full second, so the check below also proves that it stops.
    k.MovePosition({-5, 2});
    w.StepSeconds(1.0);
    EXPECT_NEAR(floater.GetTransform().Position().y, 0, 1e-4f);
    // Drag must take more than nine tenths of the starting speed of 10 within the second.
    EXPECT_LT(rb.Velocity().x, 1.0f);
    EXPECT_NEAR(lift.GetTransform().Position().y, 2, 1e-3f) << "kinematic move arrives and stops";
}

TEST(PhysicsReplay, SameSceneSameHistory) {
    // Replays must come out the same every run: positions and the order of notices.
    auto run = [] {
        // Declared before the world for the same reason as in the fixture: the world goes first
        // and its probe may still write.
        std::vector<std::string> log;
        TestWorld w;
        auto& ground = w.Create("Ground");
        ground.AddComponent<BoxCollider2D>().size = {20, 1};
        auto& sensor = w.Create("Sensor");
        sensor.GetTransform().SetPosition({0, 2, 0});
        auto& sc = sensor.AddComponent<BoxCollider2D>();
        sc.size = {6, 1};
        sc.isTrigger = true;
        sensor.AddComponent<Probe>(log);
        std::vector<SceneObject*> balls;
        for (int i = 0; i < 12; ++i) {
            auto& b = w.Create(("Ball" + std::to_string(i)).c_str());
            // Twelve balls start 0.5 apart in x, from -3 to 2.5, at heights 4, 4.3 and 4.6 in
            // turn. With a radius of 0.2 none of them touch at the start.
            b.GetTransform().SetPosition({-3.0f + 0.5f * static_cast<float>(i), 4.0f + 0.3f * static_cast<float>(i % 3), 0});
            b.AddComponent<CircleCollider2D>().radius = 0.2f;
            b.AddComponent<Rigidbody2D>();
            balls.push_back(&b);
        }
        w.StepSeconds(3.0);
        std::string out;
        // Positions are written as text with six decimals, so a difference smaller than that does
        // not show.
        for (auto* b : balls) out += std::to_string(b->GetTransform().Position().x) + "," + std::to_string(b->GetTransform().Position().y) + ";";
        for (auto& l : log) out += l + ";";
        return out;
    };
    std::string first = run();
    // Guards the comparison below: two runs in which nothing happened would match as well.
    EXPECT_NE(first.find("Sensor enter Ball"), std::string::npos);
    // The second run is in the same process, so state left behind by the first would also show up
    // as a difference.
    EXPECT_EQ(first, run());
}

TEST_F(PhysicsTest, TemplatesBuildBodiesAndColliders) {
    // Comes before the templates are read, which refer to the physics components by type name.
    RegisterPhysicsTypes(TypeRegistry::Global());
    auto doc = nlohmann::json::parse(R"({"format":"pelomir-template/1","root":{"name":"Crate",
        "transform":{"position":[0,5,0]},
        "components":[{"type":"Rigidbody2D","fields":{"bodyType":"Kinematic","gravityScale":0}},
                      {"type":"BoxCollider2D","fields":{"size":[2,2],"isTrigger":true,"offset":[1,0]}}],
        "children":[{"name":"Wheel","components":[{"type":"CircleCollider2D","fields":{"radius":0.25}}]},
                    {"name":"Wedge","components":[{"type":"PolygonCollider2D","fields":{"points":[[0,0],[1,0],[0,1]]}}]}]}})");
    auto r = InstantiateJson(doc, "crate.json");
    ASSERT_TRUE(r.ok()) << r.error();
    SceneObject& crate = **r;
    auto* rb = crate.GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->BodyType(), BodyType2D::Kinematic);
    auto* box = crate.GetComponent<BoxCollider2D>();
    EXPECT_TRUE(box->isTrigger);
    // The object is at (0, 5) and the box is 2 wide with an offset of 1, so it covers x from 0 to
    // 2. Without the offset it would cover -1 to 1, and both checks here would turn round.
    EXPECT_TRUE(box->OverlapPoint({1.9f, 5}));
    EXPECT_FALSE(box->OverlapPoint({-0.5f, 5})) << "the offset moves the box";
    EXPECT_EQ(crate.Find("Wheel")->GetComponent<CircleCollider2D>()->AttachedRigidbody(), rb);
    EXPECT_EQ(physics.OverlapPoint({0.2f, 5.2f}).size(), 2u) << "wheel and wedge; the box is further right";
    auto bad = InstantiateJson(nlohmann::json::parse(R"({"format":"pelomir-template/1","root":{"name":"X",
        "components":[{"type":"Rigidbody2D","fields":{"bodyType":"Floating"}}]}})"), "bad.json");
    // An unknown body type makes the whole template fail; it does not fall back to a default type.
    EXPECT_FALSE(bad.ok());
}

TEST_F(PhysicsTest, ResizingATouchingColliderIsNotANewTouch) {
    auto& ground = Box("Ground", {0, 0}, {10, 1});
    // The crate starts 0.2 above the ground, so there is one clean first hit.
    auto& crate = Box("Crate", {0, 1.2f}, {1, 1});
    Body(crate);
    Listen(crate);
    w.StepSeconds(1.0);
    ASSERT_EQ(log, (std::vector<std::string>{"Crate hit Ground"}));
    log.clear();
    ground.GetTransform().SetLocalScale({1.5f, 1, 1});  // picked up at the next step
    w.StepSeconds(0.5);
    // Changes the shape at once, while the crate rests on it. The touch must carry over to the new
    // shape without an unhit and a second hit.
    ground.GetComponent<BoxCollider2D>()->SetSize({12, 1});
    w.StepSeconds(0.5);
    EXPECT_TRUE(log.empty()) << "still the same touch";
    ground.GetComponent<BoxCollider2D>()->offset = {100, 0};
    // The offset was written straight to its field. Setting the same size again is what makes the
    // collider take it in.
    ground.GetComponent<BoxCollider2D>()->SetSize({12, 1});
    w.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"Crate unhit Ground"})) << "moved out from under it: that touch ended";
}
