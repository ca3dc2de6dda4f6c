// Frame cost of the scene model: updates, instantiation, routines, component lookups.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/time/FrameLoop.h"
#include "platform/time/Routine.h"

using namespace pelomir::platform;

namespace {
// Times the scene model against worlds filled before the measured loop starts. Most cases build a
// Fixture, which installs a context of their own, and then drive either one subsystem directly or
// a whole frame step. Two baselines time bare virtual calls with no context, as a floor to read
// the component figures against. In the ten-thousand cases the items processed are objects times
// iterations, so the throughput reads per object.
struct Ticker : Component {
    int n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};
struct Idle : Component {};
struct IFace {
    virtual ~IFace() = default;
};
struct Wanted : Component, IFace {};
struct Other1 : Component {};

// Member order matters: the scope installs ctx before FrameLoop::Current() looks the loop up. The
// destructor body runs before any member is destroyed, so Shutdown still finds the context
// installed.
struct Fixture {
    Context ctx;
    ContextScope scope{ctx};
    FrameLoop& loop = FrameLoop::Current();
    ~Fixture() { ctx.Shutdown(); }
};

void BM_UpdateTenThousand(benchmark::State& st) {
    Fixture f;
    for (int i = 0; i < 10000; ++i) SceneObject::Create("o").AddComponent<Ticker>();
    World& w = World::Current();
    w.RunUpdate();  // starts them
    for (auto _ : st) w.RunUpdate();
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_UpdateTenThousand);

// Baseline: a plain virtual call per component, same objects.
void BM_BaselineVirtualCall(benchmark::State& st) {
    std::vector<std::unique_ptr<Ticker>> v;
    // Made directly rather than through AddComponent, so the loop pays only for walking the
    // pointers and the call.
    for (int i = 0; i < 10000; ++i) v.push_back(std::make_unique<Ticker>());
    struct Caller : Ticker {
        static void Call(Component& c) { static_cast<Caller&>(c).Update(); }
    };
    for (auto _ : st)
        for (auto& t : v) Caller::Call(*t);
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_BaselineVirtualCall);

// Idle overrides no callback, so this is the price of a whole frame step when no component has
// work to do.
void BM_FrameWithTenThousandIdle(benchmark::State& st) {
    Fixture f;
    for (int i = 0; i < 10000; ++i) SceneObject::Create("o").AddComponent<Idle>();
    for (auto _ : st) f.loop.Step(1.0f / 60.0f);
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_FrameWithTenThousandIdle);

// Root and 199 children make 200 objects with two components each, 400 in all. The second
// component of a child with an odd index starts disabled, which is 99 of them.
nlohmann::json MakeTemplate() {
    nlohmann::json root = {{"name", "Root"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 199; ++i)
        root["children"].push_back({{"name", "C" + std::to_string(i)},
                                    {"transform", {{"position", {i, i, 0}}}},
                                    {"components", {{{"type", "BenchIdle"}}, {{"type", "BenchIdle"}, {"enabled", i % 2 == 0}}}}});
    root["components"] = {{{"type", "BenchIdle"}}, {{"type", "BenchIdle"}}};
    return {{"format", "pelomir-template/1"}, {"root", root}};
}

void BM_Instantiate200Objects400Components(benchmark::State& st) {
    Fixture f;
    // The name must match the type strings in MakeTemplate and be registered before the first
    // instantiation.
    TypeRegistry::Global().AddComponent<Idle>("BenchIdle", {});
    auto doc = MakeTemplate();
    for (auto _ : st) {
        auto r = InstantiateJson(doc, "bench", nullptr);
        // Removal is kept out of the timing, and without it the copies would pile up from one
        // iteration to the next.
        st.PauseTiming();
        (*r)->Destroy();
        World::Current().RunEndOfFrame();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate200Objects400Components)->Unit(benchmark::kMicrosecond);

Routine WaitForever() {
    for (;;) co_await NextFrame();
}

void BM_ResumeTenThousandRoutines(benchmark::State& st) {
    Fixture f;
    auto& host = SceneObject::Create("h").AddComponent<Idle>();
    for (int i = 0; i < 10000; ++i) StartRoutine(host, WaitForever());
    auto& runner = RoutineRunner::Current();
    auto& time = Time::Current();
    for (auto _ : st) {
        // The frame loop is not stepped here, so time is advanced by hand before the routines run.
        time.Advance(1.0f / 60.0f, 0);
        runner.Run();
    }
    st.SetItemsProcessed(st.iterations() * 10000);
}
BENCHMARK(BM_ResumeTenThousandRoutines);

void BM_GetComponentInterfaceOfEight(benchmark::State& st) {
    Fixture f;
    auto& o = SceneObject::Create("o");
    // Wanted goes in last and alone implements IFace, so a search in the order of adding meets
    // seven misses first.
    for (int i = 0; i < 7; ++i) o.AddComponent<Other1>();
    o.AddComponent<Wanted>();
    for (auto _ : st) benchmark::DoNotOptimize(o.GetComponent<IFace>());
}
BENCHMARK(BM_GetComponentInterfaceOfEight);

void BM_BaselineVirtualCallOne(benchmark::State& st) {
    auto t = std::make_unique<Ticker>();
    struct Caller : Ticker {
        static void Call(Component& c) { static_cast<Caller&>(c).Update(); }
    };
    for (auto _ : st) Caller::Call(*t);
}
BENCHMARK(BM_BaselineVirtualCallOne);
}  // namespace

BENCHMARK_MAIN();
