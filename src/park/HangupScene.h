#pragma once
// The park scene: the tree grown to the current tree level with a gift on every trunk,
// and the park elements wearing their outfits, in a vertical scroll view. It reads the
// park state of HangupManager_New and changes it only through that class.
//
// Layout unit: the tree's constants are in local units of 100 canvas pixels of the
// trunk root's own space (the trunk root is scaled in the template so that one trunk
// interval matches the content's growth per tree level).
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "game/GameSetting.h"
#include "language/MultiLanguageText.h"
#include "park/ParkTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/rx/Disposable.h"
#include "platform/animation/Animator.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pelomir {

class ParkScrollRect;
class HangupElement;

// Pops its object in (scale from 0, out-back) each time it is switched on.
class ParkPopIn : public platform::Component {
public:
    platform::Vec3 rest{1, 1, 1};

protected:
    void OnEnable() override;
};

// On the park's interface: builds the park scene under the main scene's game root.
class HangupPanelScript : public platform::Component {
public:
    platform::AssetKey HangupScene;  // the scene's object template
    platform::AssetKey ParkMusic;    // played while the park is open

protected:
    void OnStart() override;
};

class Trunk : public platform::Component {
public:
    // Children: the gift decorations in GiftType order (0 extra levels, 1 key).
    platform::Ref<platform::SceneObject> TrunkLeft;
    platform::Ref<platform::SceneObject> NewFlag1;  // an extra-level gift waits
    platform::Ref<platform::SceneObject> NewFlag2;  // a key gift waits
    platform::Ref<platform::SceneObject> ExtraPassed1, ExtraPassed2, ExtraPassed3;
    platform::Ref<platform::Button> btnExtraLevel;
    platform::Ref<platform::Button> btnExtraLevelNew;
    platform::Ref<platform::Button> btnKey;
    TrunkData trunkData;

    void UpdateTrunk();

protected:
    void OnCreate() override;

private:
    void TakeGift();
};

class ElementDressController : public platform::Component {
public:
    std::string elementName;  // key in dictElementDressData
    std::vector<platform::Ref<platform::SceneObject>> listGoDress;  // one per outfit, in settings order

    // Shows the worn outfit.
    void UpdateView();
};

class HangupElement : public platform::Component {
public:
    std::shared_ptr<LevelInfo> levelInfo;  // the main level that unlocks it
    std::vector<MultiLanguageText> TapDialogTexts;

    int32_t levelIndex() const;
    // The worn outfit's object (the first active one, else the first).
    platform::SceneObject* curDress() const;

protected:
    void OnCreate() override;

private:
    void Tapped(platform::SceneObject& child, platform::Vec3 restScale);
    platform::tween::Tween tw;
};

// A rising bubble: AddBubble sets it off from where it is, it drifts up swaying and
// fades, then destroys itself. Positions are in local units of 100 canvas pixels.
class BubbleScript : public platform::Component {
public:
    float rdmStep = 0;  // a random phase of the sway

    void AddBubble(float power);

protected:
    void Update() override;

private:
    bool rising_ = false;
    float sway_ = 0.0045f, rise_ = 0.009f;
    platform::tween::Tween fade_;
};

// Blows bubbles from its object now and then: copies of an inactive bubble child.
class BubbleSpawner : public platform::Component {
public:
    platform::Ref<platform::SceneObject> bubble;  // kept inactive; carries a BubbleScript
    float minSeconds = 1.2f, maxSeconds = 2.6f;
    float power = 10;

protected:
    void Update() override;

private:
    float wait_ = 0.5f;  // the first one soon after the park opens
};

class HangupScene_new : public platform::Component {
public:
    static constexpr float TrunkInterval = 3.3f;      // between trunks, local units
    static constexpr float TrunkTopInterval = 6.19f;  // top trunk to crown, local units
    static constexpr float LOCAL_UNIT = 100.0f;       // canvas pixels of the trunk root's space
    static constexpr float ROOT_GROWTH_PER_LEVEL = 600.0f;  // content height per tree level
    static constexpr float TAP_DIALOG_SECONDS = 2.0f;

    platform::Ref<platform::RectTransform> Root;  // the scroll content
    platform::Ref<platform::SceneObject> TrunkRoot;
    platform::Ref<platform::SceneObject> ElementRoot;
    platform::Ref<platform::SceneObject> TreeTop;
    platform::Ref<platform::SceneObject> TapDialog;
    platform::Ref<platform::SceneObject> firstTrunk;
    platform::Ref<ParkScrollRect> scrollRect;
    platform::Ref<platform::Button> btnShowRanking;
    platform::Ref<platform::Text> txtIQ;
    platform::Ref<platform::Text> txtTapDialog;

    // Scrolls so that target comes to the viewport's centre, then runs onComplete. A
    // missing target returns at once without it.
    void ScrollToObject(platform::SceneObject* target, std::function<void()> onComplete);
    void ShowTapDialog(HangupElement& element);

    bool HasOpenedElement() const { return hasOpenedElement_; }
    platform::SceneObject* LastTrunk() const { return goLastTrunk.Get(); }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void HideTapDialog();

    platform::Ref<platform::SceneObject> goLastTrunk;
    std::deque<platform::Ref<HangupElement>> queElementToOpen;
    bool hasOpenedElement_ = false;
    platform::tween::Tween tw;
    platform::tween::Tween scrollTween_;
    platform::rx::SerialDisposable timerDispose;
    // What the last tap paused: the outfit's animator or its idle tween.
    platform::Ref<platform::Animator> animPre;
    platform::Ref<platform::tween::TweenAnimation> tweenPre;
};

}  // namespace pelomir
