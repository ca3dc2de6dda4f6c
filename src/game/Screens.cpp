/*
 * Draws two screens from the shared UI builders, each under its own camera and canvas. The splash
 * is built once and stays as it is. The loading screen keeps references to its bar and percent
 * text, and each update copies the current loading progress into both.
 */
#include "game/Screens.h"

#include <fmt/format.h>

#include <cmath>

#include "assets/AssetsHandler.h"
#include "game/PlainUi.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"

namespace pelomir {

using namespace platform;
using namespace plainui;

namespace {
void Background(SceneObject& owner) {
    SceneObject& cam = SceneObject::Create("Camera", &owner);
    cam.AddComponent<Camera>().BackgroundColor = CREAM;
}
}  // namespace

void SplashScreen::OnCreate() {
    Background(Owner());
    SceneObject& canvas = ScreenCanvas("Canvas", &Owner(), 0);
    SceneObject& logo = Ui("Logo", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {260, 260});
    Panel(logo, ORANGE, 64, true).RaycastTarget = false;
    SceneObject& q = Ui("Mark", &logo, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 6}, {0, 0});
    Label(q, "?", 190, WHITE, true);
    // Anchored to the logo's upper right corner, with its centre 18 units inward on both axes.
    SceneObject& dot = Ui("Spark", &logo, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-18, -18}, {64, 64});
    auto& star = dot.AddComponent<UIShape>();
    star.Shape = ShapeKind::Circle;
    star.Tint = YELLOW;
    star.RaycastTarget = false;
    // The anchors span the full width, so the x size is an addition to it and stays 0.
    SceneObject& name = Ui("Name", &canvas, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -60}, {0, 90});
    Label(name, "pelomir", 72, INK, true);
    SceneObject& tag = Ui("Tagline", &canvas, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -140}, {0, 60});
    Label(tag, "每一关，都藏着一个小把戏", 34, MUTED, false);
    SceneObject& small = Ui("Small", &canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 40});
    Label(small, "适度游戏益脑，沉迷游戏伤身", 26, MUTED, false);
}

void LoadingScreen::OnCreate() {
    Background(Owner());
    SceneObject& canvas = ScreenCanvas("Canvas", &Owner(), 0);
    SceneObject& title = Ui("Title", &canvas, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 90}, {0, 70});
    Label(title, "加载中…", 40, INK, true);
    SceneObject& track = Ui("Track", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 36});
    Panel(track, WHITE, 18, true).RaycastTarget = false;
    // Negative size shrinks the stretched rect by 8 in all, a margin of 4 on each side: 512x28
    // inside the 520x36 track.
    SceneObject& fill = Ui("Fill", &track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -8});
    auto& img = fill.AddComponent<Image>();
    img.Tint = ORANGE;
    img.Type = ImageType::Filled;
    img.Method = FillMethod::Horizontal;
    img.FillOrigin = 0;
    img.FillAmount = 0;
    img.RaycastTarget = false;
    fill_ = &img;
    SceneObject& pct = Ui("Percent", &canvas, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -60}, {0, 50});
    percent_ = &Label(pct, "0%", 30, MUTED, false);
    // Shows the real progress from the start. It comes last because Update needs both references
    // set.
    Update();
}

void LoadingScreen::Update() {
    float p = AssetsHandler::LoadingProgress();
    if (auto* f = fill_.Get()) f->FillAmount = p;
    // Rounded down, so 0.999 shows 99% and 100% appears only when loading is complete.
    if (auto* t = percent_.Get()) t->SetText(fmt::format("{}%", static_cast<int>(std::floor(p * 100))));
}

// Reads the amount back from the bar itself, or 0 when the bar is gone.
float LoadingScreen::Shown() const {
    auto* f = fill_.Get();
    return f ? f->FillAmount : 0;
}

}  // namespace pelomir
