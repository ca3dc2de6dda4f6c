#pragma once
// Plain screens that stand in until the real ones exist, kept together so each can go
// in one change: the level list (until the level selection screen) and the level
// frame (until the in-game bar and the finish panel). Each is one component on the
// root of its template (templates/ui/plain_level_list, templates/ui/plain_level_frame),
// named in GameSetting's screen lists; replacing one is replacing that list entry.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"
#include "platform/rx/Disposable.h"
#include "platform/ui/Text.h"

namespace pelomir {

// A grid of the main-line levels, twenty a page: number, state (locked, open, cleared,
// special), the keys and the cleared count. A tap raises OnLevelSelected.
class PlainLevelList : public platform::Component {
public:
    void OnCreate() override;
    int Page() const { return page_; }
    void ShowPage(int page);

private:
    void Build();
    int page_ = 0;
    std::vector<platform::Connection> clicks_, cellClicks_;
    platform::Ref<platform::SceneObject> grid_;
    platform::Ref<platform::Text> pageLabel_;
};

// The level's bar (back, title, hint, reset), the result marks and a cleared banner
// with the level's clear text and the next-level button.
class PlainLevelFrame : public platform::Component {
public:
    void OnCreate() override;
    // The hint bubble: first hint, then the second, then hidden.
    void NextHint();
    void Reset();
    bool BannerShown() const;

private:
    void ShowBanner();
    void MakeMarks();
    int hintStep_ = 0;
    std::vector<platform::Connection> clicks_;
    platform::Ref<platform::SceneObject> canvas_, bubble_, banner_, marks_;
    platform::Ref<platform::Text> hintText_, keysText_;
    platform::rx::Disposable rebuild_;
};

// A short line at the bottom of the screen for notices nobody else shows (until the
// notice panel exists).
class PlainNoticeToast : public platform::Component {
public:
    void OnCreate() override;

private:
    platform::Ref<platform::SceneObject> box_;
    platform::Ref<platform::Text> text_;
    platform::rx::Disposable hide_;
};

}  // namespace pelomir
