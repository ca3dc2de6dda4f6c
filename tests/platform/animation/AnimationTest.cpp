/*
 * Checks keyframe animation at three levels: clips posed directly at a given time, components that
 * advance clips or state graphs as the test world steps, and clips and graphs loaded from JSON.
 * Direct calls to Apply give exact values, while tests that run on the frame clock allow a
 * tolerance in mid-motion. Small builders make the keys, a sliding clip and a door graph, so the
 * expected numbers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/animation/AnimationTarget.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Template.h"
#include "support/TempDir.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;
using pelomir::testing::TempDir;
using pelomir::testing::TestWorld;

namespace {

// Stands in for an image: a colour, and a sprite key.
struct Paint : Component, AnimationTarget {
    Color color;
    AssetKey sprite;
    // The comma expression stores the colour first and then returns true, which reports that the
    // value is supported.
    bool AnimGetColor(Color& c) const override { return c = color, true; }
    void AnimSetColor(Color c) override { color = c; }
    bool AnimGetAlpha(float& a) const override { return a = color.a, true; }
    // Alpha lives inside the colour, so a colour track and an alpha track write the same field and
    // the later write wins.
    void AnimSetAlpha(float a) override { color.a = a; }
    bool AnimSetSprite(const AssetKey& k) override { return sprite = k, true; }
};

AnimKey K(float t, std::vector<float> v, AnimEase e = AnimEase::Linear) { return AnimKey{t, std::move(v), {}, e}; }
AnimKey S(float t, const char* sprite) { return AnimKey{t, {}, {sprite}, AnimEase::Linear}; }

// Moves x from 0 to 10 over the given time, so x is 10 * t / seconds. The empty path targets the
// object the clip is applied to. Each call makes a new clip, so tests can change one freely.
std::shared_ptr<AnimationClip> Slide(float seconds, bool loop = false) {
    auto c = std::make_shared<AnimationClip>();
    c->name = "slide";
    c->loop = loop;
    c->tracks.push_back({"", AnimProperty::Position, {K(0, {0, 0}), K(seconds, {10, 0})}});
    return c;
}

struct AnimationTest : ::testing::Test {
    TestWorld w;
};

}  // namespace

TEST_F(AnimationTest, ClipPlaysOnTheFrameClockAndReportsTheEnd) {
    auto& o = w.Create("Door");
    o.GetTransform().SetLocalPosition({0, 0, 5});
    auto& p = o.AddComponent<ClipPlayer>();
    // Automatic play is off so that the explicit Play below is what starts the clip.
    p.playAutomatically = false;
    p.clip = Slide(1.0f);
    std::vector<std::string> done;
    p.Finished().Connect([&](const std::string& n) { done.push_back(n); }).Release();
    ASSERT_TRUE(p.Play());
    w.StepSeconds(0.5);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 0.2f);
    EXPECT_EQ(o.GetTransform().LocalPosition().z, 5) << "two values leave z alone";
    w.GetTime().SetTimeScale(0);
    w.Step(10);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 5, 0.2f) << "scaled time drives clips";
    w.GetTime().SetTimeScale(1);
    // 0.5 and 0.6 seconds make 1.1, past the end of the clip; x must rest at exactly 10 and the
    // end must be reported once.
    w.StepSeconds(0.6);
    EXPECT_EQ(o.GetTransform().LocalPosition().x, 10);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(done, (std::vector<std::string>{"slide"}));
    EXPECT_FALSE(p.Play("nope"));
    EXPECT_FLOAT_EQ(p.DefaultClipLength(), 1.0f);
}

TEST_F(AnimationTest, LoopingClipWrapsAndNeverFinishes) {
    auto& o = w.Create("Fan");
    auto& p = o.AddComponent<ClipPlayer>();
    p.playAutomatically = false;
    p.clip = Slide(1.0f, true);
    int done = 0;
    p.Finished().Connect([&](const std::string&) { ++done; }).Release();
    p.Play();
    // 2.25 seconds is two full loops plus 0.25, which puts x at 2.5.
    w.StepSeconds(2.25);
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 2.5f, 0.2f);
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_EQ(done, 0);
}

TEST_F(AnimationTest, EveryPropertyKind) {
    auto& root = w.Create("Root");
    auto& lamp = w.Create("Lamp", &root);
    auto& paint = lamp.AddComponent<Paint>();
    auto c = std::make_shared<AnimationClip>();
    c->tracks = {
        {"Lamp", AnimProperty::Rotation, {K(0, {0}), K(1, {360})}},
        {"Lamp", AnimProperty::Scale, {K(0, {1, 1}), K(1, {3, 3, 3})}},
        {"Lamp", AnimProperty::Color, {K(0, {1, 0, 0}), K(1, {0, 0, 1, 0.5f})}},
        {"Lamp", AnimProperty::Alpha, {K(0.75f, {0.25f})}},
        {"Lamp", AnimProperty::Sprite, {S(0, "art/off"), S(0.5f, "art/on")}},
        {"Lamp", AnimProperty::Active, {K(0, {1}), K(0.9f, {0})}},
        {"Missing/Part", AnimProperty::Position, {K(0, {1, 1})}},  // skipped, no crash
    };
    // Halfway between the keys: rotation 0 to 360 gives 180, scale 1 to 3 gives 2, and red 1 to 0
    // gives 0.5. The lone alpha key at 0.75 also holds before its own time. Sprites switch rather
    // than blend, and the key at exactly 0.5 already counts.
    c->Apply(root, 0.5f);
    EXPECT_FLOAT_EQ(lamp.GetTransform().LocalEulerAngles().z, 180) << "angles interpolate, not wrap";
    EXPECT_FLOAT_EQ(lamp.GetTransform().LocalScale().x, 2);
    EXPECT_FLOAT_EQ(paint.color.r, 0.5f);
    EXPECT_FLOAT_EQ(paint.color.a, 0.25f) << "alpha track runs after colour";
    EXPECT_EQ(paint.sprite.key, "art/on");
    EXPECT_TRUE(lamp.ActiveSelf());
    c->Apply(root, 0.95f);
    EXPECT_FALSE(lamp.ActiveSelf());
    // Going back in time must undo the later pose. Lamp is inactive at this point, so the path
    // lookup has to find inactive objects too, or the clip could not switch it on again.
    c->Apply(root, 0.2f);
    EXPECT_EQ(paint.sprite.key, "art/off");
    EXPECT_TRUE(lamp.ActiveSelf());
}

TEST_F(AnimationTest, EaseAndStepKeys) {
    auto& o = w.Create("O");
    auto c = std::make_shared<AnimationClip>();
    // The ease on a key shapes the stretch that follows it: x holds 0 until time 1, then eases
    // from 10 to 20.
    c->tracks = {{"", AnimProperty::Position, {K(0, {0, 0}, AnimEase::Step), K(1, {10, 0}, AnimEase::EaseInOut), K(2, {20, 0})}}};
    c->Apply(o, 0.99f);
    EXPECT_EQ(o.GetTransform().LocalPosition().x, 0);
    c->Apply(o, 1.25f);
    // A quarter of the way through, the ease gives 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, so x is
    // 11.5625.
    EXPECT_NEAR(o.GetTransform().LocalPosition().x, 10 + 10 * 0.15625f, 1e-4f);
    c->Apply(o, 7);
    EXPECT_EQ(o.GetTransform().LocalPosition().x, 20) << "clamped to the clip";
}

namespace {
// Builds a one-layer door graph. Closed is a single-key pose, Opening slides for 0.5 seconds, and
// Open loops with x held at 10.
std::shared_ptr<AnimatorController> DoorGraph() {
    auto g = std::make_shared<AnimatorController>();
    g->parameters = {{"open", AnimParamType::Trigger, 0}, {"locked", AnimParamType::Bool, 0}};
    auto closed = std::make_shared<AnimationClip>();
    closed->tracks = {{"", AnimProperty::Position, {K(0, {0, 0})}}};
    auto opening = Slide(0.5f);
    auto open = std::make_shared<AnimationClip>();
    open->loop = true;
    open->tracks = {{"", AnimProperty::Position, {K(0, {10, 0}), K(1, {10, 1})}}};
    AnimLayer base{"Base", "Closed", {{"Closed", closed}, {"Opening", opening}, {"Open", open}}, {}};
    // Opening needs the trigger set and the lock off, both at once. Opening to Open has no
    // condition and waits for the exit time of 1.0, the full clip. The empty source name matches
    // any state.
    base.transitions = {
        {"Closed", "Opening", {{"open", AnimConditionMode::If, 0}, {"locked", AnimConditionMode::IfNot, 0}}},
        {"Opening", "Open", {}, true, 1.0f},
        {"", "Closed", {{"locked", AnimConditionMode::If, 0}}},
    };
    // The layer is copied here, so its transitions must be filled in before this line.
    g->layers = {base};
    return g;
}
}  // namespace

TEST_F(AnimationTest, AnimatorStatesTriggersExitTimesAndFinished) {
    auto& o = w.Create("Door");
    auto& a = o.AddComponent<Animator>();
    a.controller = DoorGraph();
    std::vector<std::string> finished;
    a.StateFinished().Connect([&](int, const std::string& s) { finished.push_back(s); }).Release();
    // The controller was assigned after the component was added, so switching it off and on lets
    // it start with the graph in place.
    a.SetEnabled(false);
    a.SetEnabled(true);
    w.Step();
    EXPECT_TRUE(a.IsInState("Closed"));
    a.SetTrigger("open");
    w.Step();
    EXPECT_TRUE(a.IsInState("Opening"));
    EXPECT_FALSE(a.GetBool("open")) << "the trigger was used up";
    // 0.6 seconds outlasts the 0.5 second slide, so the exit time passes without any parameter
    // being set.
    w.StepSeconds(0.6);
    EXPECT_TRUE(a.IsInState("Open"));
    // A pose of no length is over as soon as it starts; the looping state never is.
    EXPECT_EQ(finished, (std::vector<std::string>{"Closed", "Opening"}));
    a.SetBool("locked", true);
    w.Step();
    EXPECT_TRUE(a.IsInState("Closed")) << "from any state";
    a.SetTrigger("open");
    w.Step(3);
    EXPECT_TRUE(a.IsInState("Closed")) << "locked doors stay shut";
    a.SetTrigger("nonsense");  // a warning, nothing else
}

TEST_F(AnimationTest, ScrubbingAFrozenState) {
    auto& o = w.Create("Dial");
    auto& a = o.AddComponent<Animator>();
    auto g = std::make_shared<AnimatorController>();
    // Neither layer names a starting state, and Idle has no clip at all; Turn exists only on the
    // second layer.
    g->layers = {{"Base", "", {{"Idle", nullptr}}, {}}, {"Top", "", {{"Turn", Slide(2.0f)}}, {}}};
    a.controller = g;
    a.SetEnabled(false);
    a.SetEnabled(true);
    a.SetSpeed(0);
    // Layer -1 searches the layers. The start is a fraction of the clip: 0.5 of 2 seconds is 1
    // second, so x is 5, and speed 0 keeps it there.
    ASSERT_TRUE(a.Play("Turn", -1, 0.5f)) << "found on the second layer";
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 5) << "posed at once";
    w.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().x, 5);
    EXPECT_FLOAT_EQ(a.NormalizedTime(1), 0.5f);
    EXPECT_FALSE(a.Play("Turn", 0)) << "not on that layer";
}

TEST_F(AnimationTest, ClipsAndGraphsLoadAsSettingsAssets) {
    TempDir dir;
    Content::Current().SetRoot(dir.Path());
    RegisterAnimationTypes(TypeRegistry::Global());
    // Keys contain a slash, so the folder is created first. The temporary stream closes at the end
    // of its statement, which puts the text on disk before anything loads it.
    auto write = [&](const std::string& key, const std::string& text) {
        auto p = dir / (key + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    };
    write("anim/blink", R"({"format":"pelomir-asset/1","type":"AnimationClip","fields":{"loop":true,
        "tracks":[{"path":"Eye","property":"scale","keys":[{"t":0,"v":[1,1]},{"t":0.2,"v":[1,0.1],"ease":"EaseInOut"},{"t":0.4,"v":[1,1]}]},
                  {"path":"Eye","property":"position","keys":[{"t":0,"v":[1]}]}]}})");
    write("anim/face", R"({"format":"pelomir-asset/1","type":"AnimatorController","fields":{
        "parameters":[{"name":"happy","type":"Bool"}],
        "layers":[{"name":"Base","states":[{"name":"Blink","clip":{"asset":"anim/blink"}}]}]}})");
    auto clip = LoadSettingsAsset<AnimationClip>("anim/blink");
    ASSERT_TRUE(clip.ok()) << clip.error();
    // The JSON gives no name, so the clip takes the last part of its key.
    EXPECT_EQ((*clip)->Name(), "blink");
    // The length comes from the latest key, at 0.4.
    EXPECT_FLOAT_EQ((*clip)->Length(), 0.4f);
    auto& face = w.Create("Face");
    auto& eye = w.Create("Eye", &face);
    (*clip)->Apply(face, 0.2f);
    EXPECT_FLOAT_EQ(eye.GetTransform().LocalScale().y, 0.1f);
    EXPECT_TRUE(w.Log().Contains("keys need at least 2 values")) << "the one-number position key is reported";

    auto graph = LoadSettingsAsset<AnimatorController>("anim/face");
    ASSERT_TRUE(graph.ok()) << graph.error();
    // This compares pointers: the graph must hold the very clip loaded earlier, not an equal copy.
    EXPECT_EQ((*graph)->layers.at(0).states.at(0).clip, *clip) << "assets are shared by key";
    // An unknown property must fail the whole load, with an error that names the asset's key.
    write("anim/bad", R"({"format":"pelomir-asset/1","type":"AnimationClip","fields":{"tracks":[{"property":"wobble"}]}})");
    auto bad = LoadSettingsAsset<AnimationClip>("anim/bad");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("anim/bad"), std::string::npos) << bad.error();
}
