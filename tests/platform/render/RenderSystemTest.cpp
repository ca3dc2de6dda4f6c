/*
 * Draws small scenes off screen and checks single pixels, and also covers sprite loading,
 * screenshots and the desktop window. The canvas is 720 by 1280 and the camera shows 100 pixels
 * per unit, so the pixel positions in the tests follow from world positions around the centre
 * (360, 640). Tests that need their own content folder stop the renderer and start it again on a
 * temporary one.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "support/TempDir.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"

using namespace pelomir::platform;
using pelomir::testing::RenderFixture;

namespace {
// The colour expected where no shape covers the canvas.
constexpr uint32_t CREAM = 0xFFF6E5;
}

class RenderSystemTest : public RenderFixture {};

TEST_F(RenderSystemTest, CameraMapsWorldToScreenAndBack) {
    auto& cam = world.Create("Camera").AddComponent<Camera>();
    cam.GetTransform().SetPosition({1, 2, -10});
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(), 100);
    // The camera's own position lands in the middle of the canvas.
    Vec2 s = cam.WorldToScreen({1, 2, 0});
    EXPECT_FLOAT_EQ(s.x, 360);
    EXPECT_FLOAT_EQ(s.y, 640);
    Vec2 up = cam.WorldToScreen({2, 3, 0});  // y up in the world is y down on screen
    EXPECT_FLOAT_EQ(up.x, 460);
    EXPECT_FLOAT_EQ(up.y, 540);
    Vec3 w = cam.ScreenToWorld({100, 1000});
    // (100 - 360) / 100 is -2.6 units across, and (1000 - 640) / 100 is 3.6 units down from the
    // camera at (1, 2).
    EXPECT_NEAR(w.x, 1 - 2.6f, 1e-4);
    EXPECT_NEAR(w.y, 2 - 3.6f, 1e-4);
    EXPECT_EQ(Camera::Main(), &cam);
}

TEST_F(RenderSystemTest, ShapesDrawWhereTheCameraSaysInSortingOrder) {
    world.Create("Camera").AddComponent<Camera>();
    auto& red = world.Create("Red").AddComponent<ShapeRenderer>();
    red.Fill = {1, 0, 0, 1};
    red.Size = {2, 2};
    red.SortingOrder = 1;
    // Later in the hierarchy but a lower sorting order: drawn under the red square.
    auto& blue = world.Create("Blue").AddComponent<ShapeRenderer>();
    blue.Shape = ShapeKind::Circle;
    blue.Fill = {0, 0, 1, 1};
    blue.Size = {3, 3};
    blue.GetTransform().SetPosition({1, 0, 0});
    // Red covers x from 260 to 460. The circle is centred at 460 with a radius of 150 and covers
    // 310 to 610. So 360 lies in both, 500 in the circle alone and 300 in the red square alone.
    auto px = Frame();
    EXPECT_EQ(At(px, 360, 640), 0xFF0000u);  // overlap: red on top
    EXPECT_EQ(At(px, 500, 640), 0x0000FFu);  // circle only
    EXPECT_EQ(At(px, 10, 10), CREAM);
    // Plain field writes take effect at the next frame, with no call to announce them.
    red.SortingOrder = -1;
    px = Frame();
    EXPECT_EQ(At(px, 360, 640), 0x0000FFu);
    EXPECT_EQ(At(px, 300, 640), 0xFF0000u);  // left of the circle
}

TEST_F(RenderSystemTest, MissingSpriteIsMagentaAndNamedOnce) {
    world.Create("Camera").AddComponent<Camera>();
    auto& s = world.Create("Ghost").AddComponent<SpriteRenderer>();
    s.Sprite = "art/does_not_exist";
    auto px = Frame();
    EXPECT_EQ(At(px, 360, 640), 0xFF00FFu);
    Frame();
    // Two frames have been drawn by now, so a message per frame would give 2. The count is taken
    // before the direct load below, which could add to it.
    EXPECT_EQ(world.Log().Count("art/does_not_exist", LogLevel::Error), 1u);
    auto r = Render().Textures().LoadSprite("art/does_not_exist");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("art/does_not_exist"), std::string::npos);
}

TEST_F(RenderSystemTest, SpriteFromPngIsTintedAndFlipped) {
    // A 2x1 PNG: left pixel white, right pixel black.
    pelomir::testing::TempDir dir;
    std::filesystem::create_directories(dir / "art");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    static_cast<uint32_t*>(s->pixels)[0] = 0xFFFFFFFF;
    static_cast<uint32_t*>(s->pixels)[1] = 0xFF000000;
    ASSERT_EQ(IMG_SavePNG(s, (dir / "art/two.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The fixture has already started on the normal content folder. Starting again is what moves
    // the content root to the temporary one.
    Render().Stop();
    ASSERT_TRUE(Render().StartOffscreen(dir.Path()).ok());

    world.Create("Camera").AddComponent<Camera>();
    auto& sp = world.Create("Sprite").AddComponent<SpriteRenderer>();
    sp.Sprite = "art/two";
    // 4 units are 400 pixels, from 160 to 560. Each source pixel fills one half, and 260 and 460
    // are the middles of those halves, away from the seam.
    sp.Size = {4, 2};
    sp.Tint = {0, 1, 0, 1};
    auto px = Frame();
    // The tint multiplies the texture colour: white becomes the tint itself, and black stays
    // black, which is why both are needed to see the flip.
    EXPECT_EQ(At(px, 260, 640), 0x00FF00u);  // white tinted green
    EXPECT_EQ(At(px, 460, 640), 0x000000u);
    sp.FlipX = true;
    px = Frame();
    EXPECT_EQ(At(px, 260, 640), 0x000000u);
    EXPECT_EQ(At(px, 460, 640), 0x00FF00u);
}

// Sprite keys are checked like every content key: nothing outside the content folder
// is drawn, whether the key climbs out or a link inside the folder leads out.
TEST_F(RenderSystemTest, SpriteKeysLeadingOutOfTheContentFolderAreRefused) {
    pelomir::testing::TempDir dir;
    std::filesystem::create_directories(dir / "content/art");
    std::filesystem::create_directories(dir / "outside");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "content/art/inside.png").c_str()), 0);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "outside/secret.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The links have keys that look harmless as text, so they can be refused only by looking at
    // where the path really leads.
    std::filesystem::create_symlink(dir / "outside/secret.png", dir / "content/art/link.png");
    std::filesystem::create_directory_symlink(dir / "outside", dir / "content/linked");
    Render().Stop();
    ASSERT_TRUE(Render().StartOffscreen(dir / "content").ok());
    // The first key proves that loading from this folder works at all, so the refusals are not
    // just failed loads. A doubled slash or a backslash is refused even where the path would stay
    // inside.
    struct Case {
        const char* key;
        bool drawn;
    } cases[] = {
        {"art/inside", true},       {"../outside/secret", false}, {"art/../../outside/secret", false},
        {"art/link", false},        {"linked/secret", false},     {"art//inside", false},
        {"art\\inside", false},     {"", false},
    };
    // Built at run time because the temporary folder has no fixed path. An absolute key must not
    // replace the content root.
    std::string absolute = (dir / "outside/secret").string();
    for (auto& k : cases) EXPECT_EQ(Render().Textures().LoadSprite(k.key).ok(), k.drawn) << k.key;
    EXPECT_FALSE(Render().Textures().LoadSprite(absolute).ok());
}

TEST_F(RenderSystemTest, ScreenshotsAreByteStable) {
    world.Create("Camera").AddComponent<Camera>();
    auto& sh = world.Create("Shape").AddComponent<ShapeRenderer>();
    // Rounded corners and fractional colours are where rounding could differ from one frame to the
    // next.
    sh.Shape = ShapeKind::RoundedRect;
    sh.Size = {3, 1.5f};
    sh.Radius = 0.4f;
    sh.Fill = {1, 0.54f, 0.24f, 1};
    pelomir::testing::TempDir dir;
    world.Step();
    ASSERT_TRUE(ScreenCapture::CaptureToFile(dir / "a.png").ok());
    world.Step();
    ASSERT_TRUE(ScreenCapture::CaptureToFile(dir / "b.png").ok());
    auto a = ReadFile(dir / "a.png"), b = ReadFile(dir / "b.png");
    ASSERT_TRUE(a.ok() && b.ok());
    // Keeps two empty or truncated files from passing as equal.
    EXPECT_GT(a->size(), 100u);
    EXPECT_EQ(*a, *b);
}

TEST(ScreenCaptureTest, FailsWithoutARenderer) {
    // A plain test world, without the fixture, so no renderer has been started. The error has to
    // name the file that could not be written.
    pelomir::testing::TestWorld world;
    auto r = ScreenCapture::CaptureToFile("/tmp/never.png");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("never.png"), std::string::npos);
}

TEST(WindowTest, LetterboxesThePortraitFrameAndRemembersItsSize) {
    pelomir::testing::TestWorld world;
    pelomir::testing::TempDir dir;
    auto state = dir / "window.json";
    // Written before opening, so the window takes its size from the file. The height is half that
    // of the canvas, which forces a scaled frame with side bars.
    ASSERT_TRUE(WriteFileAtomic(state, R"({"width": 720, "height": 640, "fullscreen": false})").ok());
    WindowOptions o;
    o.stateFile = state;
    o.contentRoot = pelomir::testing::TestContentRoot();
    o.preferHardware = false;
    auto w = Window::Open(o);
    ASSERT_TRUE(w.ok()) << w.error();
    // 720x640 holds the 720x1280 frame at half size, centred: bars of 180 px each side.
    Vec2 centre = (*w)->WindowToCanvas({360, 320});
    EXPECT_NEAR(centre.x, 360, 0.5);
    EXPECT_NEAR(centre.y, 640, 0.5);
    Vec2 corner = (*w)->WindowToCanvas({180, 0});
    EXPECT_NEAR(corner.x, 0, 0.5);
    EXPECT_NEAR(corner.y, 0, 0.5);
    world.Step();  // draws into the window without a display
    EXPECT_TRUE(RenderSystem::Current().Started());
    // Closing the window also stops the render system it started and saves the state that is read
    // below.
    w->reset();
    EXPECT_FALSE(RenderSystem::Current().Started());
    auto saved = ReadFile(state);
    ASSERT_TRUE(saved.ok());
    // The file written at the start has a space after the colon. Finding the text without one
    // shows that the file was saved anew and not just left in place.
    EXPECT_NE(saved->find("\"width\":720"), std::string::npos);
    EXPECT_NE(saved->find("\"height\":640"), std::string::npos);
}
