#pragma once
// A plain screen that stands in until the real one exists: the level list (until the
// level selection screen). One component on the root of templates/ui/plain_level_list,
// named in GameSetting's LevelSelectionUiReferences; replacing it is replacing that
// list entry and deleting this file's classes.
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
