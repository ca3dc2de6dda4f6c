// The UI gallery played headless: the widgets answer a finger, the box reaches the
// sensor, and the picture matches the stored reference.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppSetup.h"
#include "examples/GalleryParts.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "testing/TestWorld.h"

using namespace pelomir::platform;

// root is a plain pointer to the gallery the test is working on, and Obj and At search from it. A
// test that destroys that gallery must point root at its replacement before calling either helper.
class GalleryTest : public ::testing::Test {
protected:
    // The order matters: the types are registered and the offscreen renderer is started before the
    // template is instantiated. A fatal failure here makes gtest skip the test body, so the tests
    // can use root without checking it.
    void SetUp() override {
        pelomir::app::RegisterAllTypes(TypeRegistry::Global());
        auto r = RenderSystem::Current().StartOffscreen(Content::Current().Root());
        ASSERT_TRUE(r.ok()) << r.error();
        EventSystem::Current();
        PhysicsWorld2D::Current();
        auto g = Instantiate("templates/examples/ui_gallery");
        ASSERT_TRUE(g.ok()) << g.error();
        root = *g;
        world.Step();
    }
    SceneObject& Obj(const char* path) {
        SceneObject* o = root->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Where a finger touches an object: the centre of its rect, or of a world object.
    Vec2 At(const char* path) {
        SceneObject& o = Obj(path);
        if (auto* rt = o.GetComponent<RectTransform>()) {
            // Refresh comes before the centre is read, so that the finger does not aim at an
            // outdated rect.
            rt->Refresh();
            return rt->ScreenCenter();
        }
        return Camera::Main()->WorldToScreen(o.GetTransform().Position());
    }
    // Plays one finger from press to release, with a world step after each input so the widgets
    // see it in a frame of its own. The moves are evenly spaced: with 30 frames, move 15 is
    // halfway and move 30 lands exactly on the target. With 0 frames the loop does not run, so the
    // division by frames is never reached; Tap relies on that.
    void Drag(Vec2 from, Vec2 to, int frames) {
        Input& in = Input::Current();
        in.BeginTouch(0, from);
        world.Step();
        for (int i = 1; i <= frames; ++i) {
            in.MoveTouch(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            world.Step();
        }
        in.EndTouch(0, to);
        world.Step();
    }
    void Tap(Vec2 p) { Drag(p, p, 0); }

    pelomir::testing::TestWorld world;
    SceneObject* root = nullptr;
};

// One long session in which the state carries over: the box must be in the sensor before it can be
// dragged out, and the name field must be focused before text arrives.
TEST_F(GalleryTest, ReplayDragsTheBoxIntoTheSensorAndUsesEveryControl) {
    auto* lamp = Obj("World/Sensor").GetComponent<pelomir::SensorLamp>();
    auto* sensorLabel = Obj("Canvas/Physics/SensorLabel").GetComponent<Text>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->IsLit());
    EXPECT_EQ(sensorLabel->Value, "感应区 Sensor");

    // The box follows the finger into the sensor, which lights up after the physics step.
    Drag(At("World/Crate"), At("World/Sensor"), 30);
    world.Step(5);
    EXPECT_TRUE(lamp->IsLit());
    EXPECT_EQ(lamp->Entered(), 1);
    EXPECT_EQ(sensorLabel->Value, "已触发 Triggered");
    // The box's position is looked up again because the first drag moved it. The target is a fixed
    // screen point away from the sensor.
    Drag(At("World/Crate"), {160, 1130}, 30);
    world.Step(5);
    EXPECT_FALSE(lamp->IsLit());

    // Buttons: the live one clicks, the disabled one does not.
    int played = 0, disabled = 0;
    // The counters are declared before the subscriptions that capture them by reference, so they
    // outlive them.
    auto sub_played = Obj("Canvas/Controls/PlayButton").GetComponent<Button>()->OnClick().Subscribe([&] { ++played; });
    auto sub_disabled = Obj("Canvas/Controls/Disabled").GetComponent<Button>()->OnClick().Subscribe([&] { ++disabled; });
    Tap(At("Canvas/Controls/PlayButton"));
    Tap(At("Canvas/Controls/Disabled"));
    EXPECT_EQ(played, 1);
    EXPECT_EQ(disabled, 0);

    // Typing into the name field.
    Tap(At("Canvas/Controls/Name"));
    // The text goes to whichever field is being edited, so the tap on Name must come first. The
    // step then delivers the queued commit.
    TextInput::Current().Push({TextInput::Event::Kind::Commit, "小明"});
    world.Step();
    EXPECT_EQ(Obj("Canvas/Controls/Name/Text").GetComponent<Text>()->Value, "小明");
    EXPECT_FALSE(Obj("Canvas/Controls/Name/Placeholder").ActiveSelf());
    Tap(At("Canvas/Title"));  // pressing elsewhere ends the edit
    EXPECT_FALSE(Obj("Canvas/Controls/Name").GetComponent<InputField>()->Focused());

    // The thousand-item list: scrolled by a drag, then to its end, on a handful of cells.
    auto* list = Obj("Canvas/List").GetComponent<ScrollView>();
    ASSERT_NE(list, nullptr);
    Vec2 c = At("Canvas/List");
    // The finger travels 160 units in 20 moves, and the check asks for a position beyond 100
    // instead of an exact distance.
    Drag(c + Vec2{0, 80}, c - Vec2{0, 80}, 20);
    EXPECT_GT(list->Position(), 100);
    // Items count from 0 and their labels from 1, so index 999 must read 1000. The step runs
    // before the cell is asked for.
    list->ScrollTo(999, 0);
    world.Step();
    SceneObject* last = list->CellFor(999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetComponentInChildren<Text>()->Value, "第 1000 项 · Item 1000");
    // Shows that cells are reused. With a view of 500, cells of 90 and a spacing of 10, five cells
    // fit, so at most seven may ever have been created for the thousand items.
    int visible = static_cast<int>(std::ceil(list->ViewExtent() / (list->CellExtent + list->Spacing)));
    EXPECT_LE(list->CellsCreated(), visible + 2);
}

TEST_F(GalleryTest, TheStoredInputScriptPlaysThroughTheGallery) {
    // The fixture's gallery is removed first, because the script player brings up its own and two
    // would otherwise share the screen.
    root->Destroy();
    world.Step();
    auto script = InputScript::Load("scripts/examples/ui_gallery");
    ASSERT_TRUE(script.ok()) << script.error();
    InputScriptPlayer player(std::move(script).value(), ScreenPointOf);
    ASSERT_TRUE(player.Start().ok());
    ScriptReport report = player.RunHeadless(5);
    EXPECT_TRUE(report.passed) << report.message;
    // Obj searches from root, which still points at the destroyed gallery until this assignment.
    root = player.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Obj("World/Sensor").GetComponent<pelomir::SensorLamp>()->IsLit());
    auto* spin = Obj("Canvas/Controls/PlayButton").GetComponent<pelomir::TweenOnClick>();
    EXPECT_EQ(spin->Plays(), 1);
    // The spin has finished a whole turn, the pop has settled.
    EXPECT_NEAR(std::fmod(Obj("Canvas/Controls/Star").GetTransform().LocalEulerAngles().z + 720, 360), 0, 0.5);
    EXPECT_NEAR(Obj("Canvas/Controls/Star").GetTransform().LocalScale().x, 1, 1e-3);
    EXPECT_GT(Obj("Canvas/List").GetComponent<ScrollView>()->Position(), 50);
    // Unlike the replay test, the script ends with the name field still being edited.
    EXPECT_TRUE(Obj("Canvas/Controls/Name").GetComponent<InputField>()->Focused());
}

namespace {
// Returns the picture as tightly packed ARGB rows, top row first as SDL stores them. If the file
// cannot be loaded, the result is empty and w and h keep the caller's values.
std::vector<uint32_t> LoadPng(const std::string& path, int& w, int& h) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return {};
    // Converting to one fixed format makes each pixel a single 32-bit value, whatever the PNG's
    // own depth. The conversion makes a new surface, so the loaded one can be freed at once.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    w = c->w;
    h = c->h;
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Rows are copied one by one because the pitch is in bytes and may include padding. A row 3
    // pixels wide holds 12 bytes, but with a pitch of 16 row 2 starts at byte 32.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
        std::copy(row, row + w, px.begin() + static_cast<long>(y) * w);
    }
    SDL_FreeSurface(c);
    return px;
}
}  // namespace

TEST_F(GalleryTest, ScreenshotMatchesTheStoredReference) {
    world.Step(5);
    std::string ref = std::string(PELOMIR_REFERENCE_DIR) + "/ui_gallery.png";
    // Exactly "1" rewrites the reference. The test then counts as skipped, since comparing the
    // picture with itself would prove nothing.
    if (const char* u = std::getenv("PELOMIR_UPDATE_REFERENCE"); u && std::string(u) == "1") {
        ASSERT_TRUE(RenderSystem::Current().SaveScreenshot(ref).ok());
        GTEST_SKIP() << "reference written to " << ref;
    }
    auto got = RenderSystem::Current().GetRenderer().ReadPixels();
    ASSERT_TRUE(got.ok());
    int w = 0, h = 0;
    auto want = LoadPng(ref, w, h);
    // This has to be fatal: a missing file gives an empty picture, the loop below would find no
    // differences, and the test would pass.
    ASSERT_EQ(w, CANVAS_WIDTH) << "no reference at " << ref;
    ASSERT_EQ(h, CANVAS_HEIGHT);
    // Tolerance: a channel may be off by 24 on at most 0.5 % of the pixels (font or
    // rasteriser updates), never more.
    size_t off = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        uint32_t a = (*got)[i], b = want[i];
        int worst = 0;
        // Shifts 0, 8 and 16 cover blue, green and red; alpha is left out. For 0xFF204060 against
        // 0xFF204080 the blues are 96 and 128, so worst is 32 and the pixel counts as off.
        for (int sh = 0; sh < 24; sh += 8)
            worst = std::max(worst, std::abs(static_cast<int>((a >> sh) & 0xFF) - static_cast<int>((b >> sh) & 0xFF)));
        // A difference of exactly 24 is still accepted, on however many pixels. A pixel counts
        // once even if several channels are off.
        if (worst > 24) ++off;
    }
    EXPECT_LE(off, want.size() / 200) << off << " pixels differ from " << ref;
}
