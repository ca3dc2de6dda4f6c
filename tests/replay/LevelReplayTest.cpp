// Plays every content/levels/<key>.solution.json and <key>.wrong.json headless on the
// fixed step: the solution must clear the level and end in its recorded state digest,
// the wrong move must show the wrong mark and no clear, and what a level records with
// ActivationRecorder must look the same after a restart of the game.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "AppSetup.h"
#include "blocks/LevelPlay.h"
#include "engine/ActivationAction.h"
#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/EventSystem.h"
#include "save/SaveHandler.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

namespace pelomir {
namespace {
using namespace platform;
namespace fs = std::filesystem;

std::vector<std::string> ScriptKeys() {
    Context ctx;
    ContextScope scope(ctx);
    fs::path dir = Content::Current().Root() / "levels";
    std::vector<std::string> keys;
    if (fs::is_directory(dir))
        for (auto& e : fs::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            for (const char* kind : {".solution.json", ".wrong.json"})
                if (n.size() > std::strlen(kind) && n.ends_with(kind)) keys.push_back("levels/" + n.substr(0, n.size() - 5));
        }
    std::sort(keys.begin(), keys.end());
    return keys;
}

class Game {
public:
    explicit Game(const fs::path& data) {
        world.emplace();
        storage::DataFolder::Set(data);
        SaveHandler::Configure({});
        SaveHandler::Initialize();
        app::RegisterAllTypes(TypeRegistry::Global());
        EventSystem::Current();
    }
    std::optional<testing::TestWorld> world;
};

// Active flags of every recorded object (and its pairs) under the level.
std::vector<std::pair<std::string, bool>> RecordedStates(SceneObject& root) {
    std::vector<std::pair<std::string, bool>> out;
    for (auto* rec : root.GetComponentsInChildren<ActivationRecorder>(true)) {
        out.emplace_back(rec->Owner().Path(), rec->Owner().ActiveSelf());
        for (auto& r : rec->AdverseGos)
            if (r) out.emplace_back(r->Path(), r->ActiveSelf());
        for (auto& r : rec->PairGos)
            if (r) out.emplace_back(r->Path(), r->ActiveSelf());
    }
    return out;
}

// Where everything ended up, to see why a script went wrong.
std::string Describe() {
    std::string s;
    for (auto* root : World::Current().Roots())
        for (auto* o : root->Descendants(true)) {
            Vec3 p = o->GetTransform().Position();
            s += "  " + o->Path() + (o->ActiveInHierarchy() ? "" : " (inactive)") + " at (" + std::to_string(p.x) + ", " +
                 std::to_string(p.y) + ")\n";
        }
    return s;
}

// A content folder that was not found, or lost its scripts, must not pass as "nothing to replay".
TEST(LevelReplayScripts, AreFound) {
    auto keys = ScriptKeys();
    EXPECT_FALSE(keys.empty()) << "no level scripts under the content folder's levels/";
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const std::string& k) { return k.ends_with(".solution"); }))
        << "no solution script";
}

class LevelReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelReplay, PlaysAsScripted) {
    testing::TempDir dir;
    std::string key = GetParam();
    bool solution = key.ends_with(".solution");
    std::string templateKey;
    std::vector<std::pair<std::string, bool>> recorded;
    {
        Game game(dir.Path());
        auto out = ReplayLevelScript(key);
        ASSERT_TRUE(out) << out.error();
        EXPECT_TRUE(out->report.passed) << out->report.message << "\n" << Describe();
        if (solution) {
            EXPECT_FALSE(out->expectedHash.empty())
                << key << ".json has no state digest; after checking the replay, record \"stateHash\": \"" << out->stateHash << "\"";
            if (!out->expectedHash.empty()) {
                EXPECT_EQ(out->expectedHash, out->stateHash) << key << ": the replay drifted";
            }
        }
        auto doc = Content::Current().LoadJson(key);
        templateKey = (**doc)["template"].get<std::string>();
        for (auto* root : World::Current().Roots()) {
            if (root->IsDestroying()) continue;
            auto states = RecordedStates(*root);
            recorded.insert(recorded.end(), states.begin(), states.end());
        }
    }
    if (!solution || recorded.empty()) return;
    // A new run of the game over the same save file: the level opens as it was left.
    Game again(dir.Path());
    auto root = Instantiate(templateKey);
    ASSERT_TRUE(root) << root.error();
    again.world->Step(2);
    EXPECT_EQ(recorded, RecordedStates(**root)) << templateKey << ": recorded show/hide states were not restored";
}

INSTANTIATE_TEST_SUITE_P(Content, LevelReplay, ::testing::ValuesIn(ScriptKeys()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(info.param.find('/') + 1);
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

}  // namespace
}  // namespace pelomir
