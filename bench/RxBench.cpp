// Streams against the plain calls they stand for, as ratios within one run:
// Subject::OnNext to N subscribers vs N std::function calls, subscribe + dispose,
// broker publish vs a direct call, and the allocations of one node-shaped run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "platform/core/Context.h"
#include "platform/rx/Rx.h"

using namespace pelomir::platform;
using namespace pelomir::platform::rx;

// Counts heap allocations of the whole program (the node-run figure reads it).
// The replaced pair is malloc/free underneath, which the checker cannot see.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocs{0};
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
struct Fixture {
    Context ctx;
    ContextScope scope{ctx};
    ~Fixture() { ctx.Shutdown(); }
};

long sink = 0;

void BM_DirectCalls(benchmark::State& st) {
    std::vector<std::function<void(int)>> fns;
    for (int i = 0; i < st.range(0); ++i) fns.emplace_back([](int v) { sink += v; });
    int v = 0;
    for (auto _ : st) {
        ++v;
        for (auto& f : fns) f(v);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(10);

void BM_SubjectOnNext(benchmark::State& st) {
    Fixture f;
    Subject<int> s;
    std::vector<Disposable> subs;
    for (int i = 0; i < st.range(0); ++i) subs.push_back(s.AsObservable().Subscribe([](int v) { sink += v; }));
    int v = 0;
    for (auto _ : st) {
        s.OnNext(++v);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_SubjectOnNext)->Arg(1)->Arg(10);

void BM_SubscribeDispose(benchmark::State& st) {
    Fixture f;
    Subject<int> s;
    for (auto _ : st) {
        Disposable d = s.AsObservable().Subscribe([](int v) { sink += v; });
        d.Dispose();
    }
}
BENCHMARK(BM_SubscribeDispose);

struct ScoreMsg {
    int level;
    int score;
    bool first;
};

void BM_DirectStructCall(benchmark::State& st) {
    std::function<void(const ScoreMsg&)> fn = [](const ScoreMsg& m) { sink += m.score; };
    int v = 0;
    for (auto _ : st) {
        ScoreMsg m{1, ++v, false};
        fn(m);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_DirectStructCall);

void BM_BrokerPublish(benchmark::State& st) {
    Fixture f;
    MessageBroker& broker = MessageBroker::Current();
    auto d = broker.Messages<ScoreMsg>().Subscribe([](const ScoreMsg& m) { sink += m.score; });
    int v = 0;
    for (auto _ : st) {
        broker.Publish(ScoreMsg{1, ++v, false});
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_BrokerPublish);

// A node's run: stage A = its 3 actions together, stage B = its 2 children together,
// with the four life-cycle hooks around the branch; each child is a node with no
// actions and no children.
Observable<Unit> Branch(int actions, std::vector<std::function<Observable<Unit>()>> children, int& acting) {
    std::vector<Observable<Unit>> stageA;
    for (int i = 0; i < actions; ++i) stageA.push_back(ReturnUnit());
    auto stageB = Defer([children] {
        std::vector<Observable<Unit>> runs;
        for (auto& c : children) runs.push_back(c());
        return WhenAll(std::move(runs));
    });
    return WhenAll(std::move(stageA))
        .Concat(stageB)
        .DoOnSubscribe([&acting] { ++acting; })
        .DoOnCancel([&acting] { --acting; })
        .DoOnCompleted([&acting] { --acting; })
        .DoOnError([&acting](std::exception_ptr) { --acting; });
}

void BM_NodeRun(benchmark::State& st) {
    Fixture f;
    int acting = 0, done = 0;
    auto child = [&acting] { return Branch(0, {}, acting); };
    long allocs = 0, runs = 0;
    for (auto _ : st) {
        long before = g_allocs.load(std::memory_order_relaxed);
        auto run = Branch(3, {child, child}, acting);
        run.SubscribeCompleted([&done] { ++done; }).Release();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        ++runs;
    }
    if (done != runs || acting != 0) st.SkipWithError("node run did not complete");
    st.counters["allocs_per_run"] = static_cast<double>(allocs) / static_cast<double>(runs);
}
BENCHMARK(BM_NodeRun);

// The same run subscribed again from one stream built once.
void BM_NodeRunPrebuilt(benchmark::State& st) {
    Fixture f;
    int acting = 0, done = 0;
    auto child = [&acting] { return Branch(0, {}, acting); };
    auto run = Branch(3, {child, child}, acting);
    long allocs = 0, runs = 0;
    for (auto _ : st) {
        long before = g_allocs.load(std::memory_order_relaxed);
        run.SubscribeCompleted([&done] { ++done; }).Release();
        allocs += g_allocs.load(std::memory_order_relaxed) - before;
        ++runs;
    }
    if (done != runs || acting != 0) st.SkipWithError("node run did not complete");
    st.counters["allocs_per_run"] = static_cast<double>(allocs) / static_cast<double>(runs);
}
BENCHMARK(BM_NodeRunPrebuilt);
}  // namespace

BENCHMARK_MAIN();
