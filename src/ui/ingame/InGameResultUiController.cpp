#include "ui/ingame/InGameResultUiController.h"

#include "audio/SoundManager.h"
#include "engine/TweenGlue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/rx/Sources.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {
using namespace platform;

void InGameResultUiController::OnCreate() {
    InGameEventsHandler::OnShowLevelResult()
        .AsObservable()
        .Subscribe([this](const InGameEventsHandler::LevelResult& r) { ShowResult(r); })
        .AddTo(*this);
    // The tick fades once the level counts as cleared: the finish panel takes over and
    // the level's own reveal stays visible around it.
    InGameEventsHandler::OnLevelClear()
        .AsObservable()
        .Subscribe([this](const rx::Unit&) {
            SceneObject* mark = correct_.Get();
            if (!mark) return;
            if (auto* group = mark->GetComponent<CanvasGroup>())
                TweenAlphaTo(AlphaChannel::Of(*group), 0, CORRECT_FADE_SECONDS, Ease::InQuad);
        })
        .AddTo(*this);
}

void InGameResultUiController::ShowResult(const InGameEventsHandler::LevelResult& result) {
    if (result.IsClear)
        ShowCorrect(result.ShowPosition);
    else
        ShowError(result.ShowPosition);
}

namespace {
// Marks are anchored at the bottom-left corner of this full-screen image, so their
// anchored position is the canvas position (what a result's world position is for UI
// levels). The transform is set too: layout has not yet run for a new mark.
void PlaceMark(SceneObject& mark, Vec3 at) {
    mark.GetTransform().SetPosition(at);
    if (auto* rt = mark.GetComponent<RectTransform>()) rt->AnchoredPosition = {at.x, at.y};
}
}  // namespace

SceneObject* InGameResultUiController::MakeMark(const AssetKey& key) {
    auto made = Instantiate(key.key, &Owner());
    if (!made) {
        LogError("ui", "result mark: {}", made.error());
        return nullptr;
    }
    return *made;
}

void InGameResultUiController::ShowCorrect(Vec3 at) {
    // Timers, sensors or a level script may report the win again; the level is
    // finished once.
    if (solved_) return;
    solved_ = true;
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Correct);
    // From now on every tap on the level lands here.
    if (auto* image = img.Get()) image->RaycastTarget = true;
    if (SceneObject* mark = MakeMark(CorrectMark)) {
        PlaceMark(*mark, at);
        Vec3 scale = mark->GetTransform().LocalScale();
        mark->GetTransform().SetLocalScale(scale * 0.2f);
        TweenLocalScale(*mark, scale, 0.3f, Ease::OutBack);
        correct_ = mark;
    }
    // Dies with this component: a level left within the second is never cleared.
    rx::Timer(CLEAR_DELAY)
        .Subscribe([this](const long&) {
            clearRaised_ = true;
            InGameEventsHandler::OnLevelClear().OnNext({});
        })
        .AddTo(*this);
}

void InGameResultUiController::ShowError(Vec3 at) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySoundEffect(AudioTypeDefault::Audio_Wrong);
    SceneObject* mark = nullptr;
    while (!ErrorPool.empty() && !mark) {
        mark = ErrorPool.front().Get();
        ErrorPool.pop_front();
    }
    if (mark) {
        mark->SetSiblingIndex(Owner().Children().size() - 1);
        mark->SetActive(true);
    } else {
        mark = MakeMark(ErrorMark);
        if (!mark) return;
    }
    KillTweensOf(*mark);
    PlaceMark(*mark, at);
    tween::ShakePosition(mark->GetTransform(), 0.3f, {14, 0, 0}, 18);
    Ref<SceneObject> ref(mark);
    rx::Timer(ERROR_SECONDS)
        .Subscribe([this, ref](const long&) {
            SceneObject* m = ref.Get();
            if (!m) return;
            KillTweensOf(*m);
            m->SetActive(false);
            ErrorPool.push_back(ref);
        })
        .AddTo(*this);
}

}  // namespace pelomir
