#pragma once
// The outfit panel: every park element with its outfits, which one is worn, which are
// locked, which need a video and which are new. Outfit state lives in
// HangupManager_New; the panel only redraws it and asks for changes.
#include <string>
#include <vector>

#include "park/HangUpSetting.h"
#include "park/ParkTypes.h"
#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {

class PanelAnimationController;

class DressGrid : public platform::Component {
public:
    platform::Ref<platform::SceneObject> goIsUsing, goLockFlag, goWatchVideoFlag, goNewFlag;
    // The outfit picture: a sprite, or (outfits drawn from shapes) a holder whose
    // children are tinted.
    platform::Ref<platform::Image> imgDressSprite;
    platform::Color clrLock{0, 0, 0, 0.6666667f};
    platform::Color clrUnlock{1, 1, 1, 1};

    std::string ElementName() const;
    bool IsElementUnlock() const;
    int32_t DressIndex() const;

    void InitView(const DressDataSetting& setting);
    void UpdateView(const DressData& data);
    void Click();

protected:
    void OnCreate() override;

private:
    void SetMarks(bool owned, bool worn);
};

class ElementDressGrid : public platform::Component {
public:
    platform::Ref<platform::Text> txtElementName;
    platform::Ref<platform::Text> txtUnlockLevel;
    platform::Ref<platform::SceneObject> transDressGridRoot;  // the cells, in outfit order
    platform::Ref<platform::SceneObject> DressGridTemplate;   // kept inactive; cells are copies
    std::vector<platform::Ref<DressGrid>> dressGrids;
    std::string ElementName;

    void InitView(const ElementDressDataSetting& setting);
    void UpdateView(const ElementDressData& data);
};

class DressPanel : public platform::Component {
public:
    platform::Ref<platform::SceneObject> ElementGridRoot;
    platform::Ref<platform::SceneObject> ElementGridTemplate;  // kept inactive; rows are copies
    std::vector<platform::Ref<ElementDressGrid>> elementDressGrids;

    void InitView();
    void UpdateView();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    bool built_ = false;
};

}  // namespace pelomir
