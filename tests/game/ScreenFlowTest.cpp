// Start-up, screen changes with their template lists and fades, the template loader's
// keep/release rules, and the profile's export and import.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "assets/AssetsHandler.h"
#include "blocks/LevelPlay.h"
#include "engine/InGameEventsHandler.h"
#include "engine/LevelFinishAction.h"
#include "events/signin/AttendanceController.h"
#include "game/GameFixture.h"
#include "game/MainSceneController.h"
#include "game/ProfileTransfer.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/Template.h"
#include "platform/device/DeviceInfo.h"
#include "platform/input/InputScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

namespace pelomir::testing {
namespace {

using GM = GameManager;
using platform::AssetCatalog;

// Shared set-up for the screen tests: notices from GameManager are written into order as short
// words, so that a test can compare a whole sequence at once. The callbacks capture this, which is
// why their subscriptions are gathered in subs instead of being dropped.
struct ScreenFlowTest : GameWorld {
    std::vector<std::string> order;
    platform::rx::CompositeDisposable subs;

    // Turns each notice into one word; only the level notice also carries its number. The ready
    // notice is replayed to late subscribers, so a test that calls this after the game has started
    // has to clear order before it compares.
    void Record() {
        GM::OnGameManagerReady().Subscribe([this](const platform::rx::Unit&) { order.push_back("ready"); }).AddTo(subs);
        GM::OnEnterLevel().Subscribe([this](const int32_t& n) { order.push_back("level " + std::to_string(n)); }).AddTo(subs);
        GM::OnEnterHangupScene().Subscribe([this](const platform::rx::Unit&) { order.push_back("park"); }).AddTo(subs);
        GM::OnEnterLoadingScene().Subscribe([this](const platform::rx::Unit&) { order.push_back("loading"); }).AddTo(subs);
        GM::OnEnterMainScene().Subscribe([this](const platform::rx::Unit&) { order.push_back("main"); }).AddTo(subs);
    }
    // The catalogue has to be set before Start. With levels = 12 the valid indices are 0 to 11,
    // which the range test below relies on.
    void Started(int levels) {
        GM::SetGameSetting(MakeCatalogue(levels));
        Start();
        world.Step(2);
    }
};

TEST_F(ScreenFlowTest, StartUpWaitsForTheSplashThenOpensTheLevelSelection) {
    Record();
    GM::SetGameSetting(MakeCatalogue(12));  // loaded at once, like system data
    Start(GM::SPLASH_SECONDS, nullptr);
    // 6.9 s is still inside the splash and 6.9 + 0.2 = 7.1 s is past it. The two checks bracket
    // the end of the wait without depending on one exact frame.
    world.StepSeconds(6.9);
    EXPECT_FALSE(GM::InitDone());
    EXPECT_TRUE(order.empty());
    world.StepSeconds(0.2);
    EXPECT_TRUE(GM::InitDone());
    FinishSwitch();
    // Opening the level selection is announced through the level notice with -1 in place of an
    // index, so "level -1" here means the menu and not a failed level.
    EXPECT_EQ(order, (std::vector<std::string>{"ready", "level -1", "loading", "main"}));
    EXPECT_EQ(Keys(AssetsHandler::PreloadingUiAssets()), std::vector<std::string>{"t/select"});
    ASSERT_NE(MainSceneController::Instance(), nullptr);
}

TEST_F(ScreenFlowTest, AfterAParkVisitThePlayerStartsInThePark) {
    Record();
    // Eight states for the indices 0 to 7, of which only the last differs. That is the level
    // CurrentLevel has to report below, although the screen that opens is the park.
    SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, std::vector<int32_t>{2, 2, 2, 2, 2, 2, 2, 1}, true);
    // Declared before the link because the link's functions capture it by reference. It carries
    // the park's own ready notice, which the game receives through OnHangupManagerReady.
    platform::rx::Subject<platform::rx::Unit> parkReady;
    GM::ParkLink park;
    // The park answers OnGameManagerReady with its own ready notice, within it.
    park.Initialize = [&] { GM::OnGameManagerReady().Subscribe([&](const platform::rx::Unit&) { parkReady.OnNext({}); }).AddTo(subs); };
    park.FirstIn = [] { return false; };
    park.OnHangupManagerReady = [&] { return parkReady.AsObservable(); };
    park.ExtraLevelState = [](int32_t, int32_t) { return 0; };
    GM::SetParkLink(park);
    GM::SetGameSetting(MakeCatalogue(12));
    Start(GM::SPLASH_SECONDS, nullptr);
    world.StepSeconds(7.1);
    FinishSwitch();
    // The word "park" stands where "level -1" stood in the splash test. The test asks for no
    // screen itself: the stored states and the installed park link lead there.
    EXPECT_EQ(order, (std::vector<std::string>{"ready", "park", "loading", "main"}));
    EXPECT_EQ(GM::CurrentLevel(), 7);
    EXPECT_EQ(Keys(AssetsHandler::PreloadingUiAssets()), std::vector<std::string>{"t/park"});
}

// Checks the three template lists that a level entry fills: UI and game templates for the screen
// itself, and pending ones to be loaded in the background.
TEST_F(ScreenFlowTest, LevelScreensNameTheirTemplatesAndTheNextLevels) {
    Started(30);
    // GameManager hands its setting out as const. The cast lets the test edit level 12 in place,
    // and the next entry must already use the changed values.
    auto gs = std::const_pointer_cast<GameSetting>(GM::Setting());
    gs->LevelInfos[12]->ReplaceOriginalUi = true;
    gs->LevelInfos[12]->AdditionUiAssetsReferences = {{"t/own_ui"}};
    // Level 8 names two following levels, 9 and 12 name one, and 29 names none because it is the
    // last of the 30. Level 12 shows its own UI template instead of t/bar, yet t/bar stays in its
    // pending list for later screens.
    struct Case {
        int32_t level;
        std::vector<std::string> ui, game, pending;
    } cases[] = {
        {8, {"t/bar"}, {"t/level_8"}, {"t/bar", "t/park", "t/level_9", "t/level_10"}},
        {9, {"t/bar"}, {"t/level_9"}, {"t/bar", "t/park", "t/level_10"}},
        {12, {"t/own_ui"}, {"t/level_12"}, {"t/bar", "t/park", "t/level_13"}},
        {29, {"t/bar"}, {"t/level_29"}, {"t/bar", "t/park"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GM::EnterLevelScene(c.level);
        // Read directly after the call, without a step, so the lists must be complete when
        // EnterLevelScene returns. FinishSwitch at the end of the pass keeps a running change from
        // reaching into the next case.
        EXPECT_EQ(Keys(AssetsHandler::PreloadingUiAssets()), c.ui);
        EXPECT_EQ(Keys(AssetsHandler::PreloadingGameAssets()), c.game);
        EXPECT_EQ(Keys(AssetsHandler::PendingAssets()), c.pending);
        EXPECT_EQ(GM::CurrentLevel(), c.level);
        EXPECT_EQ(GM::CurrentMainLineLevel(), c.level);
        FinishSwitch();
    }
}

TEST_F(ScreenFlowTest, IndicesOutsideTheirListsLeadBackToTheirMenu) {
    Started(12);
    Record();
    // An empty order means that no screen change may happen at all; the request is then answered
    // by a notice alone. The two level cases are the opposite: they change the screen to the level
    // selection and show no notice.
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::vector<std::string> order;
        std::vector<std::string> notices;
    } cases[] = {
        {"level -1", [] { GM::EnterLevelScene(-1); }, {"level -1", "loading", "main"}, {}},
        {"level past the end", [] { GM::EnterLevelScene(12); }, {"level -1", "loading", "main"}, {}},
        // The festival list needs the seventh level cleared: its notice, no change.
        {"festival -1", [] { GM::EnterFestivalLevel(-1); }, {}, {"festival closed"}},
        {"festival past the end", [] { GM::EnterFestivalLevel(0); }, {}, {"festival closed"}},
        // Without a park the park counts as closed.
        {"extra level -1", [] { GM::EnterExtraLevel(0, -1); }, {}, {"park closed"}},
        {"extra level of a trunk that has none", [] { GM::EnterExtraLevel(3, 0); }, {}, {"park closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        notices.clear();
        c.enter();
        // Gives a wrongly accepted request time to begin its change. Without this wait an empty
        // order could merely mean that nothing had happened yet.
        world.StepSeconds(0.3);
        FinishSwitch();
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_F(ScreenFlowTest, TwoQuickTapsChangeTheScreenOnce) {
    Started(12);
    // The taps below arrive through the level selection's events, so that screen has to be open
    // and uncovered before the first one is sent.
    GM::EnterLevelSelectScene();
    FinishSwitch();
    world.StepSeconds(0.3);  // faded in
    Record();
    order.clear();  // the replayed ready notice
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(0);
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(0);
    world.StepSeconds(0.1);
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(0);  // during the fade-out
    // Stops at the second notice, which must be "loading", so that the fourth tap falls into that
    // stage. The limit of 60 steps turns a change that never comes into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 60 && order.size() < 2; ++i) world.Step();
    ASSERT_EQ(order.back(), "loading");
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(0);  // while loading
    FinishSwitch();
    // Four taps were sent: two at once, one during the fade and one while loading. A single
    // sequence shows that the later three were dropped and not queued, since a queued one would
    // have added a second "level 0".
    EXPECT_EQ(order, (std::vector<std::string>{"level 0", "loading", "main"}));
    // A locked level answers with its notice and stays put.
    LevelSelectionEventsHandler::OnLevelSelected().OnNext(5);
    EXPECT_EQ(notices, std::vector<std::string>{"locked"});
    EXPECT_FALSE(GM::SwitchInProgress());
}

TEST_F(ScreenFlowTest, FadesStartFromTheOpacityTheMaskHas) {
    Started(12);
    GM::EnterLevelSelectScene();
    FinishSwitch();
    MainSceneController* main = MainSceneController::Instance();
    ASSERT_NE(main, nullptr);
    // The new screen comes up covered and uncovers over 0.2 s.
    EXPECT_GT(main->MaskAlpha(), 0.8f);
    world.StepSeconds(0.1);
    // Half of the 0.2 s has passed. The wide bounds that follow only ask for a mask somewhere
    // mid-way, so the check does not depend on the shape of the fade or on frame rounding.
    float half = main->MaskAlpha();
    EXPECT_GT(half, 0.05f);
    EXPECT_LT(half, 0.95f);
    // Covering again mid-way goes on from there, never back to clear first.
    main->FadeOut(0.2f);
    world.Step();
    // One step is short against 0.2 s, so a fade restarted from clear would still be far below
    // half here. Staying at or above it proves that the fade took over the current opacity.
    EXPECT_GE(main->MaskAlpha(), half);
    // 0.25 s is longer than the fade itself, so the mask must have reached its end value and
    // stopped there.
    world.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(main->MaskAlpha(), 1.0f);
    main->FadeIn(0.2f);
    world.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(main->MaskAlpha(), 0.0f);
}

// ---- the loader ----

struct LoaderTest : GameWorld {
    static constexpr const char* A = "templates/examples/empty";
    static constexpr const char* B = "templates/examples/node_chain";
    static constexpr const char* C = "templates/examples/queue_demo";
    static constexpr const char* D = "templates/examples/ui_gallery";
    platform::rx::Subject<platform::rx::Unit> loading, mainScene;
    int finished = 0;
    platform::rx::Disposable finishSub;

    // The base set-up runs first, then the handler is bound to this fixture's subjects. The
    // subscription is kept in a member so that the counter goes on working for the whole test.
    void SetUp() override {
        GameWorld::SetUp();
        AssetsHandler::Initialize(loading.AsObservable(), mainScene.AsObservable());
        finishSub = AssetsHandler::OnAssetsLoadingFinish().Subscribe([this](const platform::rx::Unit&) { ++finished; });
    }
    static std::vector<platform::AssetKey> L(std::initializer_list<const char*> keys) {
        std::vector<platform::AssetKey> out;
        for (auto* k : keys) out.push_back({k});
        return out;
    }
    // The lists have to be filled before the loading notice goes out, because that notice starts
    // the load from whatever they hold.
    void SwitchTo(std::vector<platform::AssetKey> ui, std::vector<platform::AssetKey> game, std::vector<platform::AssetKey> pending) {
        AssetsHandler::PreloadingUiAssets() = std::move(ui);
        AssetsHandler::PreloadingGameAssets() = std::move(game);
        AssetsHandler::PendingAssets() = std::move(pending);
        loading.OnNext({});
    }
    // Steps until the load has ended, but at most 60 times, so that a stuck load shows up in the
    // checks that follow instead of hanging the run.
    void Run() {
        for (int i = 0; i < 60 && AssetsHandler::Loading(); ++i) world.Step();
    }
    std::vector<std::string> KeysOf(const std::vector<std::shared_ptr<platform::TemplateAsset>>& v) {
        std::vector<std::string> out;
        for (auto& t : v) out.push_back(t->key);
        return out;
    }
};

TEST_F(LoaderTest, KeepsWhatTheNextScreenNamesAndReleasesTheRest) {
    auto& cat = AssetCatalog::Current();
    // The cases build on one another: each starts with the templates the previous one left behind,
    // so their order matters. In the second, C moves from pending to UI and B from game to
    // pending; both stay at one reference, while A drops to 0.
    struct Case {
        const char* name;
        std::vector<platform::AssetKey> ui, game, pending;
        std::vector<std::string> loadedUi, loadedGame;
        std::vector<int> refs;  // catalogue references of A, B, C, D afterwards
    } cases[] = {
        {"first screen", L({A}), L({B}), L({C}), {A}, {B}, {1, 1, 1, 0}},
        // C came in the background and is taken from the cache; A is named by nobody.
        {"second screen", L({C}), {}, L({B}), {C}, {}, {0, 1, 1, 0}},
        // A missing template is left out, the rest still loads; C goes.
        {"a template fails", L({"templates/missing", A}), L({B}), {}, {A}, {B}, {1, 1, 0, 0}},
        {"nothing to load", {}, {}, {}, {}, {}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as a difference because the counter runs on across the cases. Exactly one
        // finish notice is due per change, also when a template fails or there is nothing to load.
        int before = finished;
        SwitchTo(c.ui, c.game, c.pending);
        // With both lists empty there is nothing to divide the progress by, and it has to read as
        // complete before any step is taken.
        if (c.ui.empty() && c.game.empty()) {
            EXPECT_EQ(AssetsHandler::LoadingProgress(), 1.0f);
        }
        Run();
        world.Step(2);  // background loads finish too
        EXPECT_EQ(finished, before + 1);
        EXPECT_EQ(KeysOf(AssetsHandler::LoadedUiAssets()), c.loadedUi);
        EXPECT_EQ(KeysOf(AssetsHandler::LoadedGameAssets()), c.loadedGame);
        EXPECT_EQ(AssetsHandler::LoadingProgress(), 1.0f);
        std::vector<int> refs;
        // D is named by no case, so its count must stay 0 throughout and would reveal a reference
        // taken by mistake.
        for (auto* k : {A, B, C, D}) refs.push_back(cat.ReferenceCount(k));
        EXPECT_EQ(refs, c.refs);
    }
}

TEST_F(LoaderTest, TheBarMovesPerTemplate) {
    SwitchTo(L({A, B}), L({C, D}), {});
    std::vector<float> seen;
    while (AssetsHandler::Loading()) {
        // Sampled before each step and only while loading, so the first value is the untouched
        // bar. Three distinct values that start at 0 and never fall mean at least two advances
        // before the end.
        seen.push_back(AssetsHandler::LoadingProgress());
        world.Step();
    }
    EXPECT_EQ(seen.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(std::set<float>(seen.begin(), seen.end()).size(), 3u);  // moved in steps, not at the end only
}

TEST_F(LoaderTest, ANewerChangeCancelsTheLoadStillRunning) {
    auto& cat = AssetCatalog::Current();
    SwitchTo(L({A}), L({B}), {});
    world.Step();              // A is on its way
    SwitchTo(L({D}), {}, {});  // before it has arrived
    Run();
    // Only the newer load may report its end; a second notice would come from the cancelled one.
    // The counts of 0 for A and B show that a template arriving late is not left held either.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(KeysOf(AssetsHandler::LoadedUiAssets()), std::vector<std::string>{D});
    EXPECT_EQ(cat.ReferenceCount(A), 0);
    EXPECT_EQ(cat.ReferenceCount(B), 0);
}

// ---- a level through the game ----

struct RealLevelTest : GameWorld {
    // Looks the level up by its asset key, so that a reordered catalogue does not break the test.
    // A failed ASSERT leaves only this helper and not the calling test, which is why the caller
    // checks LevelRoot afterwards.
    void Enter(const std::string& key) {
        auto gs = platform::LoadSettingsAsset<GameSetting>(GAME_SETTING_KEY);
        ASSERT_TRUE(gs);
        index = -1;
        for (size_t i = 0; i < (*gs)->LevelInfos.size(); ++i)
            if ((*gs)->LevelInfos[i]->assetKey == "levels/" + key) index = static_cast<int32_t>(i);
        ASSERT_GE(index, 0);
        GM::SetGameSetting(*gs);
        platform::EventSystem::Current();  // taps reach the level
        AttendanceController::SetAutoShow(false);
        // Uses the start function to go straight into the level with no splash. The index is
        // copied into the lambda, so later changes to the member do not affect it.
        Start(0, [i = index] { GM::EnterLevelScene(i); });
        world.Step(2);
        FinishSwitch();
        world.Step(2);
    }
    // The level is the first child of the game canvas. Returns null while the scene, the canvas or
    // the child is absent, so callers have to check it.
    platform::SceneObject* LevelRoot() {
        auto* main = MainSceneController::Instance();
        return main && main->GameCanvas.Get() && main->GameCanvas->ChildCount() ? &main->GameCanvas->Child(0) : nullptr;
    }
    int32_t index = -1;  // the entered level's place in the catalogue
};

TEST_F(RealLevelTest, ASolvedLevelTakesNoFurtherResultUntilReset) {
    Enter("level_016");
    ASSERT_NE(LevelRoot(), nullptr);
    std::vector<bool> results;
    auto resultSub = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
        [&](const InGameEventsHandler::LevelResult& r) { results.push_back(r.IsClear); });
    // Made before the clear (a new one starts the level unsolved).
    auto& wrong = world.Create("Wrong", LevelRoot()).AddComponent<LevelFinishAction>();
    auto script = platform::InputScript::Load("levels/level_016.solution");
    ASSERT_TRUE(script);
    platform::InputScriptPlayer player(std::move(*script), ObjectScreenCentre);
    auto watch = WatchLevelResults(player);
    player.StartWith(*LevelRoot());
    // Allows up to 1800 steps for the solution; a script that gets stuck ends the loop and then
    // fails on the report with its message.
    for (int i = 0; i < 60 * 30 && !player.Finished(); ++i) world.Step();
    ASSERT_TRUE(player.Report().passed) << player.Report().message;
    world.StepSeconds(1.5);
    EXPECT_EQ(GM::GetLevelState(index), GM::CLEARED);
    EXPECT_EQ(GM::GetLevelState(index + 1), GM::UNLOCKED);
    // A wrong move after the clear shows nothing.
    EXPECT_TRUE(LevelFinishAction::bCleared());
    // The number of results shown while solving is not fixed here, so only growth after this point
    // counts.
    size_t afterClear = results.size();
    wrong.OnComplete();
    EXPECT_EQ(results.size(), afterClear);
    // The bar's reset starts the level over (it has no reset nodes of its own): the flag
    // is down and the rebuilt level reports nothing by itself.
    auto* ui = platform::World::Current().Find("Main/UiRoot/InGameUi");
    ASSERT_NE(ui, nullptr);
    size_t before = results.size();
    // Fires the button's click directly instead of tapping the screen, so the button's position
    // plays no part in this check.
    ui->Find("Bar/Reset")->GetComponent<platform::Button>()->Clicked().Emit();
    EXPECT_FALSE(LevelFinishAction::bCleared());
    world.StepSeconds(3);
    EXPECT_EQ(results.size(), before);
    // Looked up again because the reset rebuilds the level; the earlier ui pointer must not be
    // relied on after those steps.
    auto* rebuilt = platform::World::Current().Find("Main/UiRoot/InGameUi");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->Find("FinishPanel")->ActiveSelf());
}

// ---- profile export and import ----

TEST_F(ScreenFlowTest, ProfileRoundTripAndADamagedImportChangesNothing) {
    // The values are written with false and then put through together by ApplyChangesToDatabase,
    // before the export is taken. They span level lists, counters and one park value, so both
    // parts of the exported document are filled.
    SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, std::vector<int32_t>{2, 2, 1, 0}, false);
    SaveHandler::SetSystemData(GM::SP_LEVEL_DATA_TITLE, std::vector<bool>{true}, false);
    SaveHandler::SetSystemData<int32_t>(GM::KEY_COUNT_TITLE, 7, false);
    SaveHandler::SetSystemData<int32_t>(GM::SIGNUP_COUNT_TITLE, 3, false);
    SaveHandler::SetSystemData<int32_t>(GM::LAST_LEVEL_TITLE, 2, false);
    SaveHandler::SetSystemData<std::string>("save_hangup_treelevel", "4", false);
    SaveHandler::ApplyChangesToDatabase();
    auto exported = ExportProfile();
    ASSERT_TRUE(exported) << exported.error();
    auto doc = nlohmann::json::parse(*exported);
    EXPECT_EQ(doc["profile"]["KC"], 7);
    EXPECT_EQ(doc["park"]["save_hangup_treelevel"], "4");

    // The player goes on; then the export comes back.
    SaveHandler::SetSystemData<int32_t>(GM::KEY_COUNT_TITLE, 1, false);
    SaveHandler::SetSystemData(GM::LEVEL_DATA_TITLE, std::vector<int32_t>{2, 2, 2, 2}, false);
    SaveHandler::ApplyChangesToDatabase();
    ASSERT_TRUE(ImportProfile(*exported));
    EXPECT_EQ(GM::KeyCount(), 7);
    EXPECT_EQ(SaveHandler::GetSystemData<std::vector<int32_t>>(GM::LEVEL_DATA_TITLE, {}), (std::vector<int32_t>{2, 2, 1, 0}));
    // A successful import leaves a backup beside the save file, under the same name with .bak
    // added.
    EXPECT_TRUE(std::filesystem::exists(SaveHandler::FilePath().string() + ".bak"));

    auto bytes = [] {
        std::ifstream in(SaveHandler::FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the good import, as the baseline that each refused import must leave untouched.
    std::string saved = bytes();
    // One damaged profile per case: damage edits a fresh copy of the good document, and message is
    // a fragment the error has to contain, so the player or maintainer learns which value was
    // refused.
    struct Bad {
        const char* name;
        std::function<void(nlohmann::json&)> damage;
        const char* message;
    } bad[] = {
        {"a level state that does not exist", [](auto& j) { j["profile"]["LevelData"][1] = 3; }, "LevelData"},
        {"a sign-in count past seven", [](auto& j) { j["profile"]["su_c"] = 8; }, "su_c"},
        {"a missing value", [](auto& j) { j["profile"].erase("KC"); }, "KC is missing"},
        {"a foreign key in the park part", [](auto& j) { j["park"]["KC"] = 99; }, "not a park value"},
        {"a date that is no date", [](auto& j) { j["profile"]["su_d"] = "yesterday"; }, "su_d"},
        {"a newer version", [](auto& j) { j["version"] = 2; }, "newer version of the game"},
        {"not a profile", [](auto& j) { j["format"] = "pelomir-save/9"; }, "not a profile"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        auto j = doc;
        // Set before the damage is done, because the case with a missing value erases KC again. In
        // the other cases the profile part holds an acceptable change, which would show if values
        // were written before the whole document had been checked.
        j["profile"]["KC"] = 1000;  // would change something if any of it were written
        b.damage(j);
        auto r = ImportProfile(j.dump());
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(b.message), std::string::npos) << r.error();
        EXPECT_EQ(GM::KeyCount(), 7);
        // Comparing the whole file also catches a partly written import that the key count alone
        // would not reveal.
        EXPECT_EQ(bytes(), saved);
    }
    EXPECT_FALSE(ImportProfile("{ not json"));
}

}  // namespace
}  // namespace pelomir::testing
