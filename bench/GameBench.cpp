// The game as a player meets it, headless on the software renderer, each figure beside
// a baseline of the same run:
//   StartToFirstFrame/Game  - a fresh process state to the level list's first drawn frame
//                             (the splash wait left out), beside /Empty: the same state
//                             with an empty world drawn once;
//   FirstLevelFrame/Drawn:0 - one step of level_001, /Drawn:1 with its drawing, for the
//                             browser's frame beside them (scripts/bench-web);
//   LevelChange             - one level to the next, from the entry to the new screen's
//                             first frame (no fade-out: the entry is called directly),
//                             beside LevelFrame: one frame of a level;
//   HeadlessFrames/Drawn:0  - 600 frames of a level as headless runs step them (pixels
//                             only for screenshots), beside /Drawn:1 rasterising each;
//   the peak resident memory after a level played a while (counter PeakRssMB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "AppSetup.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/FrameLoop.h"
#include "platform/ui/EventSystem.h"

using namespace pelomir;
using namespace pelomir::platform;

namespace {

constexpr float DT = 1.0f / 60.0f;

std::filesystem::path FreshDir() {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("pelomir-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(p);
    return p;
}

// One process state of the game, headless, as main() builds it.
struct Run {
    std::filesystem::path dir = FreshDir();
    std::unique_ptr<Context> context = std::make_unique<Context>();
    std::optional<ContextScope> scope{std::in_place, *context};

    explicit Run(bool drawEveryFrame = false) {
        SetLogLevel(LogLevel::Off);
        app::RegisterAllTypes(TypeRegistry::Global());
        (void)DeviceInfo::Current().LoadOrCreate(dir);
        FrameLoop::Current();
        MainThread::Queue();
        app::StartDesktopPlatform(dir, true);
        EventSystem::Current();
        if (auto r = RenderSystem::Current().StartOffscreen(Content::Current().Root()); !r) std::abort();
        RenderSystem::Current().SetDrawOnDemand(!drawEveryFrame);
    }
    ~Run() {
        context->Shutdown();
        scope.reset();
        context.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) FrameLoop::Current().Step(DT);
    }
    void Draw() { RenderSystem::Current().RenderFrame(true); }
    // The game started without the splash wait, first screen `first`.
    void StartGame(std::function<void()> first = {}) {
        GameManager::StartOptions o;
        o.splashSeconds = 0;
        o.firstScreen = std::move(first);
        GameManager::SetStartOptions(std::move(o));
        GameManager::onGameStart();
        WaitScreen();
    }
    void WaitScreen() {
        Step();
        for (int i = 0; i < 600 && (GameManager::SwitchInProgress() || !MainSceneController::Instance()); ++i) Step();
    }
};

void StartToFirstFrame_Game(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        run.StartGame();
        run.Draw();
    }
}
BENCHMARK(StartToFirstFrame_Game)->Unit(benchmark::kMillisecond)->Iterations(5);

void StartToFirstFrame_Empty(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        run.Step();
        run.Draw();
    }
}
BENCHMARK(StartToFirstFrame_Empty)->Unit(benchmark::kMillisecond)->Iterations(5);

void LevelChange(benchmark::State& state) {
    Run run;
    run.StartGame([] { GameManager::EnterLevelScene(0); });
    int32_t level = 0;
    for (auto _ : state) {
        level = (level + 1) % 12;
        GameManager::EnterLevelScene(level);
        run.WaitScreen();
        run.Draw();
        state.PauseTiming();
        run.Step(15);  // the fade-in, not counted
        state.ResumeTiming();
    }
}
BENCHMARK(LevelChange)->Unit(benchmark::kMillisecond)->Iterations(24);

void LevelFrame(benchmark::State& state) {
    Run run;
    run.StartGame([] { GameManager::EnterLevelScene(3); });
    for (auto _ : state) {
        run.Step();
        run.Draw();
    }
}
BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

// The first level's frame, what scripts/bench-web sets beside the browser's: the step
// alone (Drawn:0; the browser's drawing happens in its own process), and with the
// software renderer's rasterising (Drawn:1).
void FirstLevelFrame(benchmark::State& state) {
    Run run;
    run.StartGame([] { GameManager::EnterLevelScene(0); });
    run.Step(60);  // past its entrance
    for (auto _ : state) {
        run.Step();
        if (state.range(0)) run.Draw();
    }
}
BENCHMARK(FirstLevelFrame)->ArgName("Drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

long PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void HeadlessFrames(benchmark::State& state) {
    Run run(state.range(0) != 0);
    run.StartGame([] { GameManager::EnterLevelScene(9); });
    for (auto _ : state) run.Step(600);
    state.counters["PeakRssMB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}
BENCHMARK(HeadlessFrames)->ArgName("Drawn")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
