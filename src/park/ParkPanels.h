#pragma once
// The small panels around the park state: the extra levels of a trunk, the local
// ranking, the tree level-up notice and the first-park notice shown inside a level.
// Each sits on a hidden object and shows itself when its message arrives.
#include <array>
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {

class PanelAnimationController;

class ExtraLevelSelectPanel : public platform::Component {
public:
    platform::Ref<platform::Button> btnLevel1, btnLevel2, btnLevel3, btnLevel4, btnLevel5, btnLevel6;
    platform::Ref<platform::Button> btnRetrun;
    platform::Ref<platform::SceneObject> goPassed1, goPassed2, goPassed3, goPassed4, goPassed5, goPassed6;
    int32_t ExtraTrunkIndex = 0;

    void UpdateView();
    void GoExtraLevel(int32_t nLevelIndex);

protected:
    void OnCreate() override;
    void OnEnable() override;
};

class RankingPanel : public platform::Component {
public:
    platform::Ref<platform::Text> txtIQ, txtTitile, txtPercent, txtLevelProgress, txtCurrentTreeLevel, txtToTreeLevelUp;
    platform::Ref<platform::Image> imgHead;

    void UpdateView();

protected:
    void OnCreate() override;
    void OnEnable() override;
};

class LevelUpNoticePanel : public platform::Component {
public:
    // Set while a level-up notice shows (since the last panel was made); the finish
    // panel keeps its treasure panel back meanwhile.
    static bool active();

    platform::Ref<platform::Button> btnGoPark;
    platform::Ref<platform::Text> txtTitile;
    platform::Ref<platform::Image> imgPlayer;
    platform::Ref<PanelAnimationController> ac;

protected:
    void OnCreate() override;

private:
    std::function<void()> closeAction;
};

class InGameParkNoticePanel : public platform::Component {
public:
    platform::Ref<PanelAnimationController> ac;
    platform::Ref<platform::Button> GoButton, GoFirstButton, ContinueButton;
    platform::Ref<platform::SceneObject> MessageTextGrow, MessageTextUnlock;

protected:
    void OnCreate() override;

private:
    void Go();
    std::function<void()> closeAction;
};

namespace park {
// "{0:F3}%" of a share in [0, 1]: 0.5 -> "50.000%".
std::string PercentText(float share);
}  // namespace park

}  // namespace pelomir
