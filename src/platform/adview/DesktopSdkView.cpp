#include "platform/adview/DesktopSdkView.h"

#include <fmt/core.h>

#include "platform/bridge/DesktopAndroidViews.h"
#include "platform/bridge/DesktopSdk.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir::platform {

namespace {
SceneObject& Panel(const char* name, SceneObject& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size,
                   Color color, ShapeKind shape = ShapeKind::Rect) {
    SceneObject& o = SceneObject::Create(name, &parent);
    o.AddComponent<RectTransform>().SetRect(aMin, aMax, pivot, pos, size);
    auto& s = o.AddComponent<UIShape>();
    s.Shape = shape;
    s.Tint = color;
    return o;
}

Text& Label(SceneObject& parent, const char* text, int size, Color color, TextAnchor align = TextAnchor::MiddleCenter) {
    SceneObject& o = SceneObject::Create("Label", &parent);
    o.AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& t = o.AddComponent<Text>();
    t.Value = text;
    t.FontSize = size;
    t.Tint = color;
    t.Alignment = align;
    t.RaycastTarget = false;
    return t;
}

Button& MakeButton(SceneObject& parent, const char* name, const char* text, Vec2 pos, Color color) {
    SceneObject& o = Panel(name, parent, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, pos, {240, 88}, color, ShapeKind::RoundedRect);
    o.GetComponent<UIShape>()->Radius = 44;
    Label(o, text, 34, Color::White());
    return o.AddComponent<Button>();
}

const Color kShade{0.05f, 0.05f, 0.08f, 0.92f};
const Color kAccent{0.98f, 0.55f, 0.16f, 1};
const Color kGrey{0.45f, 0.45f, 0.5f, 1};
const Color kPlaceholder{0.82f, 0.86f, 0.92f, 1};
const Color kInk{0.17f, 0.17f, 0.2f, 1};
}  // namespace

DesktopSdkView& DesktopSdkView::Create() {
    SceneObject& root = SceneObject::Create("DesktopSdkView");
    root.KeepAcrossScenes();
    root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SortingOrder = 10000;
    root.AddComponent<CanvasScaler>();
    return root.AddComponent<DesktopSdkView>();
}

void DesktopSdkView::OnCreate() { Build(); }

void DesktopSdkView::Build() {
    SceneObject& root = Owner();
    // Native Android views: below the adverts, above the game.
    SceneObject& views = SceneObject::Create("AndroidViews", &root);
    views.AddComponent<RectTransform>().SetRect({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    androidViews_ = &views;

    // Banner: a strip along the bottom edge.
    SceneObject& banner = Panel("Banner", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 110}, kPlaceholder);
    bannerText_ = &Label(banner, "", 28, kInk);
    banner.SetActive(false);
    banner_ = &banner;

    // Native advert: a card in the lower part of the screen; tapping it is its click.
    SceneObject& native = Panel("Native", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 140}, {660, 420}, kPlaceholder,
                                ShapeKind::RoundedRect);
    nativeText_ = &Label(native, "", 30, kInk);
    nativeButton_ = &native.AddComponent<Button>();
    nativeButton_->Clicked().Connect([this] { PressNative(); }).Release();
    native.SetActive(false);
    native_ = &native;

    // Full-screen advert: blocks the game while it shows.
    SceneObject& overlay = Panel("Overlay", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, kShade);
    SceneObject& titleBox = SceneObject::Create("Title", &overlay);
    titleBox.AddComponent<RectTransform>().SetRect({0, 0.55f}, {1, 0.75f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    title_ = &Label(titleBox, "", 44, Color::White());
    SceneObject& countBox = SceneObject::Create("Countdown", &overlay);
    countBox.AddComponent<RectTransform>().SetRect({0, 0.4f}, {1, 0.55f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    countdown_ = &Label(countBox, "", 36, Color::White());
    close_ = &MakeButton(overlay, "Close", "关闭", {140, 220}, kAccent);
    close_->Clicked().Connect([this] { PressClose(); }).Release();
    skip_ = &MakeButton(overlay, "Skip", "跳过", {-140, 220}, kGrey);
    skip_->Clicked().Connect([this] { PressSkip(); }).Release();
    overlay.SetActive(false);
    overlay_ = &overlay;
}

void DesktopSdkView::SyncAndroidViews() {
    SceneObject* root = androidViews_.Get();
    DesktopAndroidViews* sim = DesktopAndroidViews::Find();
    if (!root || !sim) return;
    std::vector<DesktopAndroidViews::View> shown;
    for (auto& v : sim->Views())
        if (v.visibility == android::VISIBLE) shown.push_back(v);
    // One rectangle per shown view, reused frame to frame.
    std::vector<SceneObject*> kids;
    for (auto* c : root->Children())
        if (!c->IsDestroying()) kids.push_back(c);
    for (size_t i = shown.size(); i < kids.size(); ++i) kids[i]->Destroy();
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& v = shown[i];
        SceneObject* o = i < kids.size() ? kids[i] : nullptr;
        if (!o) {
            o = &Panel("View", *root, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}, kPlaceholder, ShapeKind::RoundedRect);
            o->GetComponent<UIShape>()->Radius = 12;
            Label(*o, "", 26, kInk);
        }
        // Screen pixels, origin top left, as Android lays them out.
        o->GetComponent<RectTransform>()->SetRect({0, 1}, {0, 1}, {0, 1}, {float(v.x), float(-v.y)},
                                                  {float(v.width), float(v.height)});
        if (auto* label = o->GetComponentInChildren<Text>()) label->SetText(fmt::format("原生视图 #{}", v.id));
    }
}

size_t DesktopSdkView::AndroidViewsShown() const {
    const SceneObject* root = androidViews_.Get();
    size_t n = 0;
    if (root)
        for (auto* c : root->Children()) n += !c->IsDestroying();
    return n;
}

void DesktopSdkView::Update() {
    SyncAndroidViews();
    DesktopSdk* sdk = DesktopSdk::Find();
    const AdOverlay* o = sdk ? sdk->Overlay() : nullptr;
    if (SceneObject* ov = overlay_.Get()) {
        ov->SetActive(o != nullptr);
        if (o) {
            const char* kind = o->Kind() == AdOverlayKind::RewardVideo    ? "激励视频广告"
                               : o->Kind() == AdOverlayKind::Interstitial ? "插屏广告"
                                                                          : "插屏视频广告";
            title_->SetText(fmt::format("{}\n({})", kind, o->Placement()));
            countdown_->SetText(CountdownText());
            close_->Interactable = o->CanClose();
        }
    }
    if (SceneObject* b = banner_.Get()) {
        bool shown = sdk && sdk->Banner().has_value();
        b->SetActive(shown);
        if (shown) bannerText_->SetText(fmt::format("横幅广告 ({})", *sdk->Banner()));
    }
    if (SceneObject* n = native_.Get()) {
        bool shown = sdk && sdk->Native().has_value();
        n->SetActive(shown);
        if (shown) nativeText_->SetText(fmt::format("原生广告 ({})\n点击查看", sdk->Native()->placement));
    }
}

bool DesktopSdkView::OverlayShown() const {
    const SceneObject* o = overlay_.Get();
    return o && o->ActiveSelf();
}

std::string DesktopSdkView::CountdownText() const {
    DesktopSdk* sdk = DesktopSdk::Find();
    const AdOverlay* o = sdk ? sdk->Overlay() : nullptr;
    if (!o) return "";
    if (o->CanClose()) return o->Kind() == AdOverlayKind::RewardVideo ? "关闭即可获得奖励" : "可以关闭";
    return fmt::format("{} 秒后可关闭", o->CountdownShown());
}

bool DesktopSdkView::CloseEnabled() const { return close_ && close_->Interactable; }

void DesktopSdkView::PressClose() {
    if (DesktopSdk* sdk = DesktopSdk::Find()) sdk->CloseOverlay();
}

void DesktopSdkView::PressSkip() {
    if (DesktopSdk* sdk = DesktopSdk::Find()) sdk->CancelOverlay();
}

bool DesktopSdkView::BannerShown() const {
    const SceneObject* o = banner_.Get();
    return o && o->ActiveSelf();
}

bool DesktopSdkView::NativeShown() const {
    const SceneObject* o = native_.Get();
    return o && o->ActiveSelf();
}

void DesktopSdkView::PressNative() {
    if (DesktopSdk* sdk = DesktopSdk::Find()) sdk->ClickNative();
}

}  // namespace pelomir::platform
