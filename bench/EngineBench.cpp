// Cost of node runs: a chain of 1,000 nodes, each with one instant action and one child.
// Each action takes its frame (a delay of 0 still waits one), so a run of the chain is
// 1,000 frames; the idle baseline steps the same world for as many frames with no run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/CommandHandler.h"
#include "engine/NodeCompleteAction.h"
#include "engine/NodeController.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"

namespace {
std::atomic<long> g_allocs{0};
}

// Counts every allocation of the program; new and delete are replaced together, so the
// compiler's pairing warning does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

using namespace pelomir;
using namespace pelomir::platform;

namespace {

constexpr int N = 1000;

struct InstantAction : NodeCompleteAction {
    void OnComplete() override { FinishActing = true; }
};

struct Chain {
    Context ctx;
    ContextScope scope{ctx};
    FrameLoop& loop = FrameLoop::Current();
    std::vector<NodeController*> nodes;

    explicit Chain(bool withActions) {
        SetLogLevel(LogLevel::Error);  // the queue's start/end lines would dominate
        for (int i = 0; i < N; ++i) {
            auto& o = SceneObject::Create("n");
            o.SetActive(false);
            nodes.push_back(&o.AddComponent<NodeController>());
            if (withActions) o.AddComponent<InstantAction>();
        }
        for (int i = 0; i + 1 < N; ++i) nodes[i]->CompleteChildNodes = {nodes[i + 1]};
        for (auto* n : nodes) n->Owner().SetActive(true);
        loop.Step(1 / 60.0f);
    }
    ~Chain() { ctx.Shutdown(); }
    bool Busy() { return CommandHandler::FindQueue(0)->ActionQueue.Count() != 0; }
};

void Report(benchmark::State& st, long allocs) {
    st.counters["per_node_ns"] = benchmark::Counter(
        static_cast<double>(st.iterations()) * N, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    st.counters["allocs_per_node"] = static_cast<double>(allocs) / (static_cast<double>(st.iterations()) * N);
}

void BM_ChainInstantActions(benchmark::State& st) {
    Chain c(true);
    long allocs = 0;
    for (auto _ : st) {
        long before = g_allocs.load();
        c.nodes[0]->CheckCompletion();
        while (c.Busy()) c.loop.Step(1 / 60.0f);
        allocs += g_allocs.load() - before;
    }
    Report(st, allocs);
}
BENCHMARK(BM_ChainInstantActions)->Unit(benchmark::kMillisecond);

// Baseline: the same world stepped for as many frames, nothing running.
void BM_BaselineIdleFrames(benchmark::State& st) {
    Chain c(true);
    long allocs = 0;
    for (auto _ : st) {
        long before = g_allocs.load();
        for (int i = 0; i < N + 1; ++i) c.loop.Step(1 / 60.0f);
        allocs += g_allocs.load() - before;
    }
    Report(st, allocs);
}
BENCHMARK(BM_BaselineIdleFrames)->Unit(benchmark::kMillisecond);

// The same chain without actions: the whole run completes inside CheckCompletion.
void BM_ChainNoActions(benchmark::State& st) {
    Chain c(false);
    long allocs = 0;
    for (auto _ : st) {
        long before = g_allocs.load();
        c.nodes[0]->CheckCompletion();
        allocs += g_allocs.load() - before;
    }
    Report(st, allocs);
}
BENCHMARK(BM_ChainNoActions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
