// One fixed physics step with N bodies piling into a box: the sync of transforms in and
// out, Box2D's step, the trigger pass and delivery. Baseline: the transform sync alone
// (our bookkeeping per step), to read our share of the step as a ratio.
#include <benchmark/benchmark.h>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/time/FrameLoop.h"

using namespace pelomir::platform;

namespace {
struct Fixture {
    Context ctx;
    ContextScope scope{ctx};
    FrameLoop& loop = FrameLoop::Current();
    PhysicsWorld2D& physics = PhysicsWorld2D::Current();
    ~Fixture() { ctx.Shutdown(); }

    void Build(int bodies, int sensors) {
        auto wall = [](Vec2 p, Vec2 s) {
            auto& o = SceneObject::Create("wall");
            o.GetTransform().SetPosition({p.x, p.y, 0});
            o.AddComponent<BoxCollider2D>().size = s;
        };
        wall({0, -1}, {30, 1});
        wall({-15, 10}, {1, 24});
        wall({15, 10}, {1, 24});
        for (int i = 0; i < sensors; ++i) {
            auto& o = SceneObject::Create("sensor");
            o.GetTransform().SetPosition({-12.0f + 6.0f * static_cast<float>(i), 2, 0});
            auto& c = o.AddComponent<BoxCollider2D>();
            c.size = {3, 3};
            c.isTrigger = true;
        }
        for (int i = 0; i < bodies; ++i) {
            auto& o = SceneObject::Create("b");
            o.GetTransform().SetPosition({-12.0f + static_cast<float>(i % 25), 1.0f + static_cast<float>(i / 25) * 1.1f, 0});
            o.AddComponent<Rigidbody2D>();
            if (i % 2)
                o.AddComponent<CircleCollider2D>().radius = 0.45f;
            else
                o.AddComponent<BoxCollider2D>().size = {0.9f, 0.9f};
        }
    }
};

void BM_Step500Bodies(benchmark::State& st) {
    Fixture f;
    f.Build(500, 5);
    for (int i = 0; i < 50; ++i) f.physics.StepOnce();  // settle into a heap
    for (auto _ : st) f.physics.StepOnce();
    st.SetItemsProcessed(st.iterations() * 500);
}
BENCHMARK(BM_Step500Bodies)->Unit(benchmark::kMicrosecond);

void BM_SyncOnly500(benchmark::State& st) {
    Fixture f;
    f.Build(500, 5);
    for (int i = 0; i < 1000; ++i) f.physics.StepOnce();
    for (auto _ : st) f.physics.SyncTransforms();
}
BENCHMARK(BM_SyncOnly500)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
