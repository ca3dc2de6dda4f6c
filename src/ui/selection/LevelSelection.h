#pragma once
// The level-selection screen: pages of ten numbered cells on a recycled scroll view,
// opening on the page of the current level; the cleared counter, the sign-in button and
// the festival entry; the start panel shown once per run and the notice before a
// special level.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReentrantList.h"
#include "platform/core/Ref.h"
#include "ui/selection/LevelCells.h"

namespace pelomir::platform {
class Animator;
class Button;
class ScrollView;
class SceneObject;
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class PanelAnimationController;

// One cell view. The view carries a button (its press motion); a click counts once a
// cell has been set and picks that level. Locked cells take taps too: the refusal is
// the game's notice.
class LevelCellController : public platform::Component {
public:
    platform::Ref<platform::SceneObject> Locking, Unlocked, Cleared, HasElement;
    platform::Ref<platform::SceneObject> Skipped, Special;  // the looks of a passed-over and a tenth level
    platform::Ref<platform::Text> LevelText;

    void SetCell(const LevelCell& cell);
    const LevelCell* Cell() const { return hasCell_ ? &cell_ : nullptr; }
    void Pick();

protected:
    void OnCreate() override;

private:
    LevelCell cell_;
    bool hasCell_ = false;
};

// One page view; the scroll view recycles them.
class LevelCellGroupController : public platform::Component {
public:
    platform::Ref<platform::Animator> animator;
    platform::Ref<platform::SceneObject> AdIcon;
    platform::Ref<platform::Button> cpButton;
    float currentPosition = 0;
    std::vector<platform::Ref<LevelCellController>> LevelCellControllers;
    std::vector<platform::Ref<platform::SceneObject>> Decorates;
    platform::Ref<platform::SceneObject> BottomDecorate, Line;

    void UpdateContent(const LevelCellGroup& group);
    void UpdatePosition(float position);

protected:
    void OnCreate() override;
    void OnEnable() override;
};

// The pages over the platform scroll view (paged, one page per item).
class LevelScrollView : public platform::Component {
public:
    platform::Ref<platform::ScrollView> scroller;
    float ScrollSeconds = 0.35f;

    void UpdateData(std::vector<LevelCellGroup> items);
    void SelectCell(int32_t index);
    void UpdateSelection(int32_t index);
    const LevelContext& Context() const { return context_; }
    const std::vector<LevelCellGroup>& Items() const { return items_; }

protected:
    void OnCreate() override;

private:
    void Bind(platform::SceneObject& cell, int index);
    std::vector<platform::Connection> connections_;
    std::vector<LevelCellGroup> items_;
    LevelContext context_;
};

class LevelPanelController : public platform::Component {
public:
    platform::Ref<LevelScrollView> ScrollView;
    platform::Ref<platform::Text> LevelCounterText;
    platform::Ref<platform::Button> SignupButton;

protected:
    void OnCreate() override;
    void OnStart() override;
};

// Shown once per run of the game; its button continues at the current level.
class StartGamePanelScript : public platform::Component {
public:
    platform::Ref<platform::Button> ContinueButton;
    static bool& FirstOpen();

protected:
    void OnCreate() override;
    void OnStart() override;
};

// Before a special level not yet opened: Yes opens it (a video the first time), No goes
// to the level after it. One answer per showing.
class SPLevelNoticePanelController : public platform::Component {
public:
    platform::Ref<platform::Button> Yes, No;
    platform::Ref<PanelAnimationController> ac;

    void Show();
    bool Showing() const;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void Answer(bool yes);
    bool answered_ = true;  // no showing yet
};

void RegisterLevelSelectionTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
