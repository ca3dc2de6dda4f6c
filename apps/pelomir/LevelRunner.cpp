#include "LevelRunner.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "audio/SoundManager.h"
#include "blocks/LevelPlay.h"
#include "blocks/misc/LevelRebuild.h"
#include "engine/InGameEventsHandler.h"
#include "game/GameSetting.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/input/InputScript.h"
#include "platform/rx/Sources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir::app {
using namespace platform;

namespace {
constexpr Color CREAM{1.0f, 246 / 255.0f, 229 / 255.0f, 1};
constexpr Color INK{43 / 255.0f, 43 / 255.0f, 43 / 255.0f, 1};
constexpr Color ORANGE{1.0f, 138 / 255.0f, 61 / 255.0f, 1};
constexpr Color TEAL{46 / 255.0f, 196 / 255.0f, 182 / 255.0f, 1};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color SHADOW{0, 0, 0, 0.15f};

SceneObject& Ui(const char* name, SceneObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.AddComponent<RectTransform>().SetRect(aMin, aMax, pivot, pos, size);
    return o;
}
Text& Label(SceneObject& o, const std::string& s, int size, Color c, bool bold) {
    auto& t = o.AddComponent<Text>();
    t.Value = s;
    t.FontSize = size;
    t.Tint = c;
    t.Style = bold ? FontWeight::Bold : FontWeight::Regular;
    t.Alignment = TextAnchor::MiddleCenter;
    t.RaycastTarget = false;
    return t;
}
Image& Panel(SceneObject& o, Color c, float radius, bool shadow) {
    auto& img = o.AddComponent<Image>();
    img.Tint = c;
    img.CornerRadius = radius;
    if (shadow) img.ShadowColor = SHADOW;
    return img;
}
Button& PillButton(SceneObject& parent, const char* name, const char* label, Vec2 pos, Color c) {
    SceneObject& b = Ui(name, &parent, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, pos, {132, 72});
    Panel(b, c, 24, true);
    auto& btn = b.AddComponent<Button>();
    SceneObject& l = Ui("Label", &b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Label(l, label, 32, WHITE, true);
    return btn;
}
}  // namespace

struct LevelRunner::Impl {
    std::string key;
    std::shared_ptr<LevelInfo> caption;
    std::string templateKey;
    Ref<SceneObject> level, frame, mark, hint, banner;
    rx::Disposable results;
    std::unique_ptr<InputScriptPlayer> player;
    rx::Disposable playerResults;
    Connection resetConn, hintConn;
    Ref<Button> resetButton, hintButton;

    Result<void> Build() {
        SceneObject& root = SceneObject::Create("LevelFrame");
        frame = &root;
        auto& canvasObj = Ui("Canvas", &root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        canvasObj.AddComponent<Canvas>().SortingOrder = 10;
        auto& scaler = canvasObj.AddComponent<CanvasScaler>();
        scaler.ReferenceResolution = {720, 1280};
        scaler.Match = 0.5f;

        // The bar: title in the middle, hint on the left, reset on the right.
        SceneObject& bar = Ui("Bar", &canvasObj, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
        Panel(bar, WHITE, 0, true);
        SceneObject& title = Ui("Title", &bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-320, 0});
        titleText = &Label(title, caption ? caption->InGameDescription.Text() : key, 44, INK, true);
        Button& h = PillButton(bar, "Hint", "提示", {90, 0}, TEAL);
        Button& r = PillButton(bar, "Reset", "重来", {0, 0}, ORANGE);
        auto* rrt = r.Owner().GetComponent<RectTransform>();
        rrt->SetRect({1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-90, 0}, {132, 72});
        resetButton = &r;
        hintButton = &h;
        resetConn = r.Clicked().Connect([this] { Reset(); });
        hintConn = h.Clicked().Connect([this] {
            if (auto* o = hint.Get()) o->SetActive(!o->ActiveSelf());
        });

        SceneObject& bubble = Ui("HintBubble", &canvasObj, {0, 1}, {1, 1}, {0.5f, 1}, {0, -136}, {-96, 88});
        Panel(bubble, WHITE, 28, true).RaycastTarget = false;
        SceneObject& ht = Ui("Text", &bubble, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-32, 0});
        hintText = &Label(ht, caption ? caption->TipMessage.Text() : std::string(), 32, INK, false);
        bubble.SetActive(false);
        hint = &bubble;

        SceneObject& m = Ui("Mark", &canvasObj, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {160, 160});
        auto& mi = m.AddComponent<Image>();
        mi.RaycastTarget = false;
        m.SetActive(false);
        mark = &m;

        SceneObject& b = Ui("Banner", &canvasObj, {0, 0}, {1, 0}, {0.5f, 0}, {0, 48}, {-96, 120});
        Panel(b, WHITE, 28, true).RaycastTarget = false;
        SceneObject& bt = Ui("Text", &b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-110, 0}, {-220, 0});
        Label(bt, "过关！", 48, Color{59 / 255.0f, 178 / 255.0f, 115 / 255.0f, 1}, true);
        // On to the next level of content/levels, round to the first after the last.
        Button& next = PillButton(b, "Next", "下一关", {0, 0}, TEAL);
        next.Owner().GetComponent<RectTransform>()->SetRect({1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-110, 0}, {172, 72});
        nextButton = &next;
        nextConn = next.Clicked().Connect([this] { NextLevel(); });
        b.SetActive(false);
        banner = &b;

        results = InGameEventsHandler::OnShowLevelResult().AsObservable().Subscribe(
            [this](const InGameEventsHandler::LevelResult& res) { ShowResult(res); });
        return Load();
    }

    Result<void> Load() {
        auto r = Instantiate(templateKey);
        if (!r) return r.failure();
        level = *r;
        return {};
    }

    // A level that rebuilds itself (ForceResetLevelAction) has no main scene here: the
    // runner builds it again, and a solution being played follows the new objects.
    rx::Disposable rebuild = LevelRebuild::InstallStandalone([this] {
        if (auto* l = level.Get()) l->Destroy();
        if (auto r = Load(); !r) {
            LogError("level", "{}", r.error());
            return;
        }
        if (player)
            if (auto* l = level.Get()) player->Rebind(*l);
    });

    void ShowResult(const InGameEventsHandler::LevelResult& res) {
        SceneObject* m = mark.Get();
        if (!m) return;
        auto* img = m->GetComponent<Image>();
        img->Sprite = res.IsClear ? "art/levels/mark_correct" : "art/levels/mark_wrong";
        // Marks show in canvas space: world positions of UI objects are canvas pixels.
        m->GetComponent<RectTransform>()->AnchoredPosition = {res.ShowPosition.x, res.ShowPosition.y};
        m->SetActive(true);
        m->GetTransform().SetLocalScale({0.2f, 0.2f, 1});
        Ref<SceneObject> mref(m);
        TweenLocalScale(*m, {1, 1, 1}, 0.3f, Ease::OutBack);
        if (auto* sound = SoundManager::Instance())
            sound->PlaySoundEffect(res.IsClear ? AudioTypeDefault::Audio_Correct : AudioTypeDefault::Audio_Wrong);
        if (res.IsClear) {
            if (auto* b = banner.Get()) b->SetActive(true);
            // What the result panel does after the correct mark.
            InGameEventsHandler::OnLevelClear().OnNext({});
        } else {
            // The cross shakes, then leaves after a moment; the level goes on.
            tween::ShakePosition(m->GetTransform(), 0.3f, {14, 0, 0}, 18);
            playerHide = rx::Timer(0.9).Subscribe([mref](const long&) {
                if (auto* mm = mref.Get()) mm->SetActive(false);
            });
        }
    }
    rx::Disposable playerHide;

    void Reset() {
        InGameEventsHandler::OnReset().OnNext({});
        if (auto* l = level.Get()) l->Destroy();
        if (auto* m = mark.Get()) m->SetActive(false);
        if (auto* b = banner.Get()) b->SetActive(false);
        // Re-created after the old objects are gone at the end of this frame.
        reload = rx::NextFrame().Subscribe([this](const rx::Unit&) {
            if (auto r = Load(); !r) LogError("level", "{}", r.error());
        });
    }
    rx::Disposable reload;

    // Keys of the level captions under content/levels, in order.
    static std::vector<std::string> LevelKeys() {
        std::vector<std::string> keys;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(Content::Current().Root() / "levels", ec)) {
            std::string name = e.path().filename().string();
            if (e.is_regular_file() && name.ends_with(".json") && name.find('.') == name.size() - 5)
                keys.push_back(name.substr(0, name.size() - 5));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    void SetKey(const std::string& k) {
        key = k;
        caption.reset();
        if (auto cap = LoadSettingsAsset<LevelInfo>("levels/" + key)) caption = *cap;
        templateKey = caption && !caption->GameAssetsRefernces.empty() ? caption->GameAssetsRefernces.front().key : "templates/levels/" + key;
        if (auto* t = titleText.Get()) t->SetText(caption ? caption->InGameDescription.Text() : key);
        if (auto* t = hintText.Get()) t->SetText(caption ? caption->TipMessage.Text() : std::string());
        if (auto* o = hint.Get()) o->SetActive(false);
    }

    void NextLevel() {
        auto keys = LevelKeys();
        if (keys.empty()) return;
        auto it = std::upper_bound(keys.begin(), keys.end(), key);
        SetKey(it == keys.end() ? keys.front() : *it);
        LogInfo("level", "next level: {}", key);
        if (auto* l = level.Get()) l->Destroy();
        if (auto* m = mark.Get()) m->SetActive(false);
        if (auto* b = banner.Get()) b->SetActive(false);
        reload = rx::NextFrame().Subscribe([this](const rx::Unit&) {
            if (auto r = Load(); !r) LogError("level", "{}", r.error());
        });
    }

    Ref<Text> titleText, hintText;
    Ref<Button> nextButton;
    Connection nextConn;
};

LevelRunner::LevelRunner(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LevelRunner::~LevelRunner() = default;

Result<std::unique_ptr<LevelRunner>> LevelRunner::Open(const std::string& key, bool solve) {
    auto impl = std::make_unique<Impl>();
    impl->key = key;
    if (auto cap = LoadSettingsAsset<LevelInfo>("levels/" + key)) impl->caption = *cap;
    impl->templateKey = impl->caption && !impl->caption->GameAssetsRefernces.empty() ? impl->caption->GameAssetsRefernces.front().key : "templates/levels/" + key;
    if (!solve) {
        if (auto r = impl->Build(); !r) return r.failure();
        return std::unique_ptr<LevelRunner>(new LevelRunner(std::move(impl)));
    }
    auto script = InputScript::Load("levels/" + key + ".solution");
    if (!script) return script.failure();
    impl->templateKey = script->templateKey;
    if (auto r = impl->Build(); !r) return r.failure();
    impl->player = std::make_unique<InputScriptPlayer>(std::move(*script), ObjectScreenCentre);
    impl->playerResults = WatchLevelResults(*impl->player);
    if (auto* l = impl->level.Get()) impl->player->StartWith(*l);
    return std::unique_ptr<LevelRunner>(new LevelRunner(std::move(impl)));
}

bool LevelRunner::Solving() const { return impl_->player && !impl_->player->Finished(); }

std::string LevelRunner::SolveProblem() const {
    if (!impl_->player || !impl_->player->Finished() || impl_->player->Report().passed) return {};
    return impl_->player->Report().message;
}

}  // namespace pelomir::app
