#pragma once
// The level finish: slides in when the level counts as cleared, with the player's
// head, title and IQ (counting up to the new total), the chest gauge, a native advert
// and the buttons to go on. Every eighth first-time clear fills the chest, which opens
// a tapping game that ends in a key reward.
#include <cstdint>

#include "language/MultiLanguageText.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/rx/Disposable.h"
#include "platform/tween/Tween.h"
#include "ui/ingame/IngameCommon.h"
#include "ui/ingame/TreasureTapGame.h"

namespace pelomir::platform {
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace pelomir::platform

namespace pelomir {

class InGameLevelFinishUiController : public platform::Component {
public:
    using ButtonRef = platform::Ref<platform::Button>;
    using ObjectRef = platform::Ref<platform::SceneObject>;
    using ImageRef = platform::Ref<platform::Image>;
    using TextRef = platform::Ref<platform::Text>;

    ButtonRef EnterNextLevelButton1, EnterNextLevelButton2, GetTipButton1, GetTipButton2;
    ButtonRef EnterHangupButton, EnterHangupButtonWithGift, RestartButton, SignUpButton;
    TextRef ResultText, TitileText;
    TextRef IQText;  // the player's IQ, counted up from before the clear
    ImageRef imgPlayerHead, imgIQProgress, buttonImage;
    ObjectRef txtNext1, txtNext2, txtPark1, txtPark2, goHasGift, videoIcon;
    ObjectRef Celebration;  // a short burst played as the panel opens (optional)

    // The chest.
    ImageRef TreasureProgress;  // the gauge on this panel
    ObjectRef TreasurePanel;    // with its own PanelAnimationController
    ImageRef t_p;               // the tapping gauge
    ObjectRef t_closed, t_open, t_hikari, t_backbtn;
    ButtonRef TreasureButton;
    TextRef TreasureText, t_timer, t_keycount;
    // What TreasureText says while the chest waits for taps, and once it is open.
    MultiLanguageText TreasureIntro, TreasureCollect;
    platform::Vec3 Pos1{}, Pos2{};  // not used by the code

    static constexpr double BUTTON_WINDOW_SECONDS = 1.0;
    static constexpr float GAUGE_DELAY = 1.0f, GAUGE_SECONDS = 0.3f;
    static constexpr float IQ_COUNT_SECONDS = 0.8f;
    // After the tapping game ends, the chest waits this long before the collecting tap.
    static constexpr double COLLECT_DELAY = 1.0;

    // Where the sequence stands, for the level frame and tests.
    bool Finished() const { return finished_; }
    bool ChestOpened() const { return chestOpened_; }
    const TreasureTapGame& Game() const { return game_; }
    bool ChestWaitsForCollect() const { return chestState_ == ChestState::Collect; }
    // Which next-level layout this finish took (1 or 2; 0 before the finish).
    int Layout() const { return layout_; }
    float ShownIQ() const { return shownIQ_; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    enum class ChestState { Closed, Ready, Playing, Ended, Collect, Collected };
    void OnLevelClear();
    void StartGauge();
    void OpenChest();
    void OnChestTap();
    void EndTapGame();
    void CollectChest();
    void GiveChestKeys(int32_t keys);
    void SetIQText(float value);

    bool finished_ = false;
    bool levelUpShown_ = false;  // a level-up notice showed in this scene: the chest waits
    int32_t treasureBefore_ = 0;
    int32_t iqBefore_ = 0;
    float shownIQ_ = 0;
    int layout_ = 0;
    bool chestOpened_ = false;
    bool counterReset_ = false;
    ChestState chestState_ = ChestState::Closed;
    TreasureTapGame game_;
    // Members, so they end with the component (AddTo would take them out of reach).
    platform::rx::Disposable chestTimer_, chestWatch_;
    ClickWindow nextWindow_{BUTTON_WINDOW_SECONDS}, tipWindow_{BUTTON_WINDOW_SECONDS};
};

}  // namespace pelomir
