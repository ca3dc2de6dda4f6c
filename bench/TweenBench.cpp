// 10,000 position tweens advanced by one frame, against a bare loop doing the same
// interpolation (ease + lerp + set) on the same transforms, and against a small tween
// library (Debian's libtweeny-dev, a baseline here only) stepping the same tweens, with
// the position set from its step callback and without one. Compare within one run.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <vector>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

using namespace pelomir::platform;
using namespace pelomir::platform::tween;

namespace {
constexpr int N = 10000;

struct Fixture {
    Context ctx;
    ContextScope scope{ctx};
    std::vector<Transform*> transforms;
    Fixture() {
        for (int i = 0; i < N; ++i) transforms.push_back(&SceneObject::Create("t").GetTransform());
    }
    ~Fixture() { ctx.Shutdown(); }
};

void BM_BareInterpolation(benchmark::State& st) {
    Fixture f;
    struct Item {
        Transform* t;
        Vec3 from, to;
        float elapsed;
    };
    std::vector<Item> items;
    for (auto* t : f.transforms) items.push_back({t, {0, 0, 0}, {100, 50, 0}, 0});
    const float duration = 2, dt = 1 / 60.0f;
    for (auto _ : st) {
        for (auto& it : items) {
            it.elapsed += dt;
            if (it.elapsed > duration) it.elapsed -= duration;
            float e = Evaluate(Ease::OutQuad, it.elapsed / duration);
            it.t->SetLocalPosition(it.from + (it.to - it.from) * e);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_BareInterpolation)->Unit(benchmark::kMicrosecond);

void BM_Tweens10k(benchmark::State& st) {
    Fixture f;
    for (auto* t : f.transforms) LocalMove(*t, {100, 50, 0}, 2).SetEase(Ease::OutQuad).SetLoops(-1, LoopType::Restart);
    TweenManager& m = TweenManager::Current();
    Time& time = Time::Current();
    for (auto _ : st) {
        time.Advance(1 / 60.0f, 0);
        m.Update(1 / 60.0f, 1 / 60.0f);
        benchmark::ClobberMemory();
    }
    if (m.ActiveCount() != static_cast<size_t>(N)) st.SkipWithError("tweens ended");
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_Tweens10k)->Unit(benchmark::kMicrosecond);

// Two seconds at 60 frames a second: 120 steps of one frame each, restarting at the end.
using Tweeny3 = tweeny::tween<float, float, float>;
Tweeny3 MakeTweeny() { return tweeny::from(0.f, 0.f, 0.f).to(100.f, 50.f, 0.f).during(120).via(tweeny::easing::quadraticOut); }

void BM_TweenyWithCallback10k(benchmark::State& st) {
    Fixture f;
    std::vector<Tweeny3> tweens;
    tweens.reserve(N);
    for (auto* t : f.transforms) {
        tweens.push_back(MakeTweeny());
        tweens.back().onStep([t](Tweeny3&, float x, float y, float z) {
            t->SetLocalPosition({x, y, z});
            return false;
        });
    }
    for (auto _ : st) {
        for (auto& tw : tweens) {
            tw.step(1);
            if (tw.progress() >= 1) tw.seek(0, true);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_TweenyWithCallback10k)->Unit(benchmark::kMicrosecond);

void BM_TweenyStep10k(benchmark::State& st) {
    Fixture f;
    std::vector<Tweeny3> tweens(N, MakeTweeny());
    for (auto _ : st) {
        for (size_t i = 0; i < tweens.size(); ++i) {
            auto& v = tweens[i].step(1);
            f.transforms[i]->SetLocalPosition({v[0], v[1], v[2]});
            if (tweens[i].progress() >= 1) tweens[i].seek(0, true);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * N);
}
BENCHMARK(BM_TweenyStep10k)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
