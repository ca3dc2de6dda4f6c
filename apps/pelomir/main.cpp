// The game's entry point. Options are listed in docs/architecture.md.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

#include "AppSetup.h"
#include "platform/bridge/DesktopSdk.h"
#include "LevelRunner.h"
#include "Options.h"
#include "game/GameManager.h"
#include "game/MainSceneController.h"
#include "game/ProfileTransfer.h"
#include "platform/storage/DataFolder.h"
#include "save/SaveHandler.h"
#include "blocks/LevelPlay.h"
#include "language/GameLanguageManager.h"
#include "platform/core/Context.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/EventSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/device/DeviceInfo.h"
#include "platform/log/Log.h"
#include "platform/threading/DispatchQueue.h"
#include "platform/time/FrameLoop.h"
#ifdef __EMSCRIPTEN__
#include "WebLoop.h"
#endif

using namespace pelomir::platform;

namespace {
constexpr const char* GAME_FLOW = "game";

// One line that says how a script or solution went; the exit code says the same.
int ReportScript(const std::string& what, const ScriptReport& report) {
    std::printf("%s %s: %s\n", report.passed ? "PASS" : "FAIL", what.c_str(), report.message.c_str());
    std::fflush(stdout);
    return report.passed ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    pelomir::app::Options opt;
    std::vector<std::string> languageCodes;
    for (const auto& c : pelomir::GameLanguageManager::Choices()) languageCodes.push_back(c.code);
    if (auto done = pelomir::app::ParseOptions(argc, argv, languageCodes, opt)) return *done;

    LogLevel level = LogLevel::Info;
    ParseLogLevel(opt.logLevel, level);
    SetLogLevel(level);

    int exitCode = 0;
    {
#ifdef __EMSCRIPTEN__
        // The page outlives main's stack (WebLoop.h): the context stays on the heap.
        Context& context = *new Context;
#else
        Context context;
#endif
        ContextScope scope(context);
        // Every way out, the early error returns too, shuts the context down while it is
        // still installed (its hooks look services up); what is declared below dies first.
        struct Teardown {
            Context& context;
            ~Teardown() { context.Shutdown(); }
        } teardown{context};
        pelomir::app::RegisterAllTypes(TypeRegistry::Global());
        // Replays (headless, scripted, solved) keep the fixed seed so they repeat exactly; a
        // player's game draws a new one each launch, logged so a session can be replayed.
        if (!opt.seed && !opt.headless && opt.script.empty() && !opt.solve) opt.seed = std::random_device{}();
        if (opt.seed) {
            Random::Current().Seed(*opt.seed);
            LogInfo("app", "random seed {} (--seed {} plays the same draws)", *opt.seed, *opt.seed);
        }
        std::filesystem::path dataDir = opt.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(opt.dataDir);
        if (auto r = DeviceInfo::Current().LoadOrCreate(dataDir); !r) LogWarn("app", "device facts: {}", r.error());
        FrameLoop& loop = FrameLoop::Current();
        MainThread::Queue();  // created on the main thread before any worker can post
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (!opt.exportProfile.empty() || !opt.importProfile.empty()) {
            // Only the save store: no window, sound or game.
            storage::DataFolder::Set(dataDir);
            pelomir::SaveHandler::Initialize();
            if (!opt.importProfile.empty()) {
                auto text = ReadFile(opt.importProfile);
                auto r = text ? pelomir::ImportProfile(*text) : pelomir::Result<void>(text.failure());
                if (!r) {
                    std::fprintf(stderr, "pelomir: %s (nothing was changed)\n", r.error().c_str());
                    return 1;
                }
                std::printf("imported %s into %s (the previous save is kept as %s.bak)\n", opt.importProfile.c_str(),
                            pelomir::SaveHandler::FilePath().string().c_str(),
                            pelomir::SaveHandler::FilePath().filename().string().c_str());
            }
            if (!opt.exportProfile.empty()) {
                auto text = pelomir::ExportProfile();
                auto r = text ? WriteFileAtomic(opt.exportProfile, *text) : pelomir::Result<void>(text.failure());
                if (!r) {
                    std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                    return 1;
                }
                std::printf("exported the profile to %s\n", opt.exportProfile.c_str());
            }
            return 0;
        }
        pelomir::app::StartDesktopPlatform(dataDir, opt.headless);
        if (!opt.language.empty())
            pelomir::GameLanguageManager::SetCurrentLanguage(*pelomir::GameLanguageManager::FromCode(opt.language));

        EventSystem::Current();  // pointer events from the touch list

        std::unique_ptr<Window> window;
        std::filesystem::path contentRoot = Content::Current().Root();
        if (opt.headless) {
            if (auto r = RenderSystem::Current().StartOffscreen(contentRoot); !r) {
                std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                return 1;
            }
            RenderSystem::Current().SetDrawOnDemand(true);
        } else {
            WindowOptions wo;
            wo.preferHardware = !opt.software;
            wo.stateFile = dataDir / "window.json";
            wo.contentRoot = contentRoot;
            auto w = Window::Open(wo);
            if (!w) {
                std::fprintf(stderr, "pelomir: %s (use --headless without a display)\n", w.error().c_str());
                return 1;
            }
            window = std::move(w).value();
            Window* win = window.get();
            Input::Current().SetScreenToCanvas([win](Vec2 p) { return win->WindowToCanvas(p); });
            window->SetEventSink([](const SDL_Event& e) { Input::Current().FeedSdlEvent(e); });
            // Holding a phone, simulated: shown once the level reads a sensor.
            if (auto strip = Instantiate("templates/common/device_strip"); strip) (*strip)->KeepAcrossScenes();
            else LogWarn("app", "device strip: {}", strip.error());
        }
        // The script, when one is given: a level's script plays on that level in the
        // game's own flow, any other on its template alone.
        std::optional<InputScript> script;
        if (!opt.script.empty()) {
            pelomir::Result<InputScript> loaded = pelomir::Fail("");
            if (opt.script.size() > 5 && opt.script.ends_with(".json")) {
                auto text = ReadFile(opt.script);
                auto doc = text ? ParseContentJson(*text, opt.script) : pelomir::Result<Json>(text.failure());
                loaded = doc ? InputScript::Parse(*doc, opt.script) : pelomir::Result<InputScript>(doc.failure());
            } else {
                loaded = InputScript::Load(opt.script);
            }
            if (!loaded) {
                std::fprintf(stderr, "pelomir: %s\n", loaded.error().c_str());
                return 1;
            }
            script = std::move(loaded).value();
            if (opt.level.empty())
                if (auto lv = pelomir::app::LevelRunner::LevelOfTemplate(script->templateKey)) opt.level = *lv;
        } else if (opt.solve && !opt.level.empty()) {
            auto loaded = InputScript::Load("levels/" + opt.level + ".solution");
            if (!loaded) {
                std::fprintf(stderr, "pelomir: %s\n", loaded.error().c_str());
                return 1;
            }
            script = std::move(loaded).value();
        }
        std::string scriptName = !opt.script.empty() ? opt.script : opt.level + " solution";

        // Without a template or a non-level script, the game itself runs: splash, loading,
        // the first screen; --level enters that level at once.
        std::unique_ptr<pelomir::app::LevelRunner> runner;
        std::unique_ptr<InputScriptPlayer> player;
        pelomir::platform::rx::Disposable levelResults;
        // A script on the template "game" plays on the whole game from its splash: paths
        // start at the main scene's root (UiRoot/..., GameRoot/...) of the screen shown.
        bool flow = script && script->templateKey == GAME_FLOW && opt.level.empty();
        Connection followScreens;
        bool game = opt.templateKey.empty() && (!script || !opt.level.empty() || flow);
        if (flow) {
            player = std::make_unique<InputScriptPlayer>(std::move(*script), ScreenPointOf);
            levelResults = pelomir::WatchLevelResults(*player);
            SceneObject& holder = SceneObject::Create("Game");
            holder.KeepAcrossScenes();
            player->StartWith(holder);
            // Before the player's own input handler, so each step aims at the screen shown.
            followScreens = loop.Add(Phase::Input, [p = player.get()](const Tick&) {
                if (auto* main = pelomir::MainSceneController::Instance(); main && p->Root() != &main->Owner())
                    p->Rebind(main->Owner());
            }, -300);
        }
        if (game) {
            if (!opt.level.empty()) {
                auto r = pelomir::app::LevelRunner::Open(opt.level, std::move(script));
                if (!r) {
                    std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                    return 1;
                }
                runner = std::move(r).value();
            }
            pelomir::GameManager::onGameStart();
        } else if (script) {
            player = std::make_unique<InputScriptPlayer>(std::move(*script), ScreenPointOf);
            levelResults = pelomir::WatchLevelResults(*player);
            if (auto r = player->Start(); !r) {
                std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                return 1;
            }
        } else {
            auto r = Instantiate(opt.templateKey);
            if (!r) {
                LogError("app", "{}", r.error());
                std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                return 1;
            }
        }
        auto ready = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        LogInfo("app", "started in {:.1f} ms ({})", ready, opt.headless ? "headless" : "desktop");
        bool scripted = player || (runner && runner->HasScript());
        auto scriptDone = [&] { return player ? player->Finished() : runner && runner->HasScript() && !runner->Playing(); };
        auto scriptReport = [&]() -> const ScriptReport& { return player ? player->Report() : runner->Report(); };
        if (opt.headless && player) {
            exitCode = ReportScript(scriptName, player->RunHeadless());
        } else if (opt.headless) {
            for (int i = 0; i < opt.frames; ++i) loop.Step(1.0f / 60.0f);
            if (scripted) {
                // The level comes up, the script plays to its end, then the marks settle.
                for (int guard = 0; !scriptDone() && guard < 60 * 180; ++guard) loop.Step(1.0f / 60.0f);
                for (int i = 0; i < 30; ++i) loop.Step(1.0f / 60.0f);
                if (!scriptDone()) {
                    std::printf("FAIL %s: the level never came up\n", scriptName.c_str());
                    exitCode = 2;
                } else {
                    exitCode = ReportScript(scriptName, scriptReport());
                }
            }
            LogInfo("app", "ran {} frames", opt.frames);
        } else {
#ifdef __EMSCRIPTEN__
            // The browser paces the frames; the game's state moves to the heap with the frame.
            loop.SetClock(new SteadyClock);
            pelomir::app::ExposeToPage(*window);
            pelomir::app::RunInBrowser([loop = &loop, window = std::shared_ptr<Window>(std::move(window)),
                                        runner = std::shared_ptr<pelomir::app::LevelRunner>(std::move(runner)),
                                        player = std::shared_ptr<InputScriptPlayer>(std::move(player)),
                                        results = std::make_shared<pelomir::platform::rx::Disposable>(
                                            std::move(levelResults))] {
                if (!window->PumpEvents()) return false;
                loop->RunFrame();
                return true;
            });
#endif
            SteadyClock clock;
            loop.SetClock(&clock);
            // With --screenshot the window closes itself after --frames frames.
            int frames = 0;
            bool reported = false;
            while (window->PumpEvents()) {
                loop.RunFrame();
                if (scripted && scriptDone() && !reported) {
                    reported = true;
                    exitCode = ReportScript(scriptName, scriptReport());
                }
                // The SDK's exit (the back key when no advert took it) ends the game.
                if (auto* sdk = DesktopSdk::Find(); sdk && sdk->ExitRequested()) break;
                window->WaitForNextFrame(60);
                if (!opt.screenshot.empty() && ++frames >= opt.frames) break;
            }
        }
        if (!opt.screenshot.empty()) {
            if (auto r = RenderSystem::Current().SaveScreenshot(opt.screenshot); !r) {
                std::fprintf(stderr, "pelomir: %s\n", r.error().c_str());
                exitCode = 1;
            } else {
                LogInfo("app", "screenshot {}", opt.screenshot);
            }
        }
        player.reset();
        runner.reset();
        window.reset();
        context.Shutdown();
    }
    return exitCode;
}
