// Drawing and UI hot paths. Compare within one run: the gallery frame against an
// empty frame, the 1,000-target raycast against a 10-target one.
#include <benchmark/benchmark.h>

#include "AppSetup.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;

namespace {

// A fresh headless world (torn down while still installed, like the tests').
struct Headless {
    pelomir::testing::TestWorld world;
    Headless() {
        SetLogLevel(LogLevel::Warn);
        pelomir::app::RegisterAllTypes(TypeRegistry::Global());
        if (auto r = RenderSystem::Current().StartOffscreen(Content::Current().Root()); !r) throw std::runtime_error(r.error());
        EventSystem::Current();
    }
};

void Frames(benchmark::State& state, const char* templateKey) {
    Headless h;
    if (templateKey) (void)Instantiate(templateKey).value();
    FrameLoop& loop = FrameLoop::Current();
    loop.Step(1.0f / 60);
    for (auto _ : state) loop.Step(1.0f / 60);
    state.counters["triangles"] = static_cast<double>(RenderSystem::Current().LastFrame().TriangleCount());
}
void BM_EmptyFrame(benchmark::State& state) { Frames(state, nullptr); }
void BM_GalleryFrame(benchmark::State& state) { Frames(state, "templates/examples/ui_gallery"); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

// N small images in a grid; the pointer lands on the one drawn first (at the back),
// so every target is tested.
void BM_Raycast(benchmark::State& state) {
    Headless h;
    int n = static_cast<int>(state.range(0));
    auto& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    auto& c = canvas.AddComponent<Canvas>();
    for (int i = 0; i < n; ++i) {
        auto& o = SceneObject::Create("T", &canvas);
        o.AddComponent<RectTransform>().SetRect({0, 1}, {0, 1}, {0, 1}, {static_cast<float>(i % 40) * 18, -static_cast<float>(i / 40) * 18}, {16, 16});
        o.AddComponent<Image>();
    }
    c.Layout();
    EventSystem& es = EventSystem::Current();
    for (auto _ : state) benchmark::DoNotOptimize(es.RaycastUi({8, 8}));
    state.counters["targets"] = static_cast<double>(c.RaycastTargets().size());
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Scrolling the gallery's 1,000-item list end to end; cells created must stay small.
void BM_ScrollThousand(benchmark::State& state) {
    Headless h;
    SceneObject* g = Instantiate("templates/examples/ui_gallery").value();
    FrameLoop::Current().Step(1.0f / 60);
    auto* list = g->Find("Canvas/List")->GetComponent<ScrollView>();
    float p = 0;
    for (auto _ : state) {
        p += 37;
        if (p > list->MaxPosition()) p = 0;
        list->SetPosition(p);
    }
    state.counters["cellsCreated"] = list->CellsCreated();
    state.counters["visible"] = std::ceil(list->ViewExtent() / (list->CellExtent + list->Spacing));
}
BENCHMARK(BM_ScrollThousand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
