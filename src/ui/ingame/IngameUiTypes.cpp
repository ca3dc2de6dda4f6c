/*
 * Tells the type registry which in-game interface components exist and which of their members can
 * be reached by name. Each entry pairs a string with a member pointer: the compiler checks the
 * pointer but not the string. Renaming a member therefore breaks the build here, while a changed
 * string compiles and only fails to match whatever still uses the old one.
 */
#include "ui/ingame/IngameUiTypes.h"

#include "engine/IdHolder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ingame/CelebrationBurst.h"
#include "ui/ingame/InGameEvaluatePanel.h"
#include "ui/ingame/InGameLevelDescriptionUiScript.h"
#include "ui/ingame/InGameLevelFinishUiController.h"
#include "ui/ingame/InGameResultUiController.h"
#include "ui/ingame/InGameTipPanelController.h"
#include "ui/ingame/InGameUiScript.h"

namespace pelomir {
using namespace platform;

// A free function taking member addresses, so a member has to be public to be listed. It must run
// before anything looks these types up by name.
void RegisterIngameUiTypes(TypeRegistry& reg) {
    using R = InGameResultUiController;
    // ErrorPool is public too but stays out: the controller fills it at run time with crosses it
    // has finished showing.
    reg.AddComponent<R>("InGameResultUiController",
                        {Field("CorrectMark", &R::CorrectMark), Field("ErrorMark", &R::ErrorMark), Field("img", &R::img)});
    using B = InGameUiScript;
    // A reference left unset only drops its own part of the bar, as InGameUiScript tests the ones
    // it uses before touching them.
    reg.AddComponent<B>("InGameUiScript", {
        Field("RetrunButton", &B::RetrunButton), Field("ResetButton", &B::ResetButton),
        Field("TipButton", &B::TipButton), Field("SkipButton", &B::SkipButton),
        Field("HeadButton", &B::HeadButton), Field("AddKeyButton", &B::AddKeyButton),
        Field("HangupSceneEntrance", &B::HangupSceneEntrance), Field("KeyCountText", &B::KeyCountText),
        Field("TitleText", &B::TitleText), Field("imgHead", &B::imgHead), Field("imgIQProgress", &B::imgIQProgress),
        Field("TreasureProgress", &B::TreasureProgress),
    });
    using D = InGameLevelDescriptionUiScript;
    reg.AddComponent<D>("InGameLevelDescriptionUiScript", {
        Field("goLevelTitile", &D::goLevelTitile), Field("goLevelTitile_Extra", &D::goLevelTitile_Extra),
        Field("IsSpecialUI", &D::IsSpecialUI), Field("Nums", &D::Nums), Field("imgs", &D::imgs),
        Field("text", &D::text), Field("DigitSpacing", &D::DigitSpacing),
    });
    using T = InGameTipPanelController;
    // Panel should be set: without it IsShowing stays false, so every tap on the hint button with
    // keys in hand spends another one and no panel appears.
    reg.AddComponent<T>("InGameTipPanelController", {Field("TipText", &T::TipText), Field("Panel", &T::Panel)});
    using F = InGameLevelFinishUiController;
    // TreasureProgress and imgIQProgress are also strings of InGameUiScript, but they name
    // different members, as each list belongs to its own type. TreasureIntro and TreasureCollect
    // are texts held by value, not references to objects. Progress such as chestState_ or
    // iqBefore_ is private and starts from its initialisers.
    reg.AddComponent<F>("InGameLevelFinishUiController", {
        Field("EnterNextLevelButton1", &F::EnterNextLevelButton1), Field("EnterNextLevelButton2", &F::EnterNextLevelButton2),
        Field("GetTipButton1", &F::GetTipButton1), Field("GetTipButton2", &F::GetTipButton2),
        Field("EnterHangupButton", &F::EnterHangupButton), Field("EnterHangupButtonWithGift", &F::EnterHangupButtonWithGift),
        Field("RestartButton", &F::RestartButton), Field("SignUpButton", &F::SignUpButton),
        Field("ResultText", &F::ResultText), Field("TitileText", &F::TitileText), Field("IQText", &F::IQText),
        Field("imgPlayerHead", &F::imgPlayerHead), Field("imgIQProgress", &F::imgIQProgress),
        Field("buttonImage", &F::buttonImage), Field("txtNext1", &F::txtNext1), Field("txtNext2", &F::txtNext2),
        Field("txtPark1", &F::txtPark1), Field("txtPark2", &F::txtPark2), Field("goHasGift", &F::goHasGift),
        Field("videoIcon", &F::videoIcon), Field("Celebration", &F::Celebration),
        Field("TreasureProgress", &F::TreasureProgress), Field("TreasurePanel", &F::TreasurePanel), Field("t_p", &F::t_p),
        Field("t_closed", &F::t_closed), Field("t_open", &F::t_open), Field("t_hikari", &F::t_hikari),
        Field("t_backbtn", &F::t_backbtn), Field("TreasureButton", &F::TreasureButton),
        Field("TreasureText", &F::TreasureText), Field("TreasureIntro", &F::TreasureIntro),
        Field("TreasureCollect", &F::TreasureCollect), Field("t_timer", &F::t_timer), Field("t_keycount", &F::t_keycount),
        Field("Pos1", &F::Pos1), Field("Pos2", &F::Pos2),
    });
    using E = InGameEvaluatePanel;
    reg.AddComponent<E>("InGameEvaluatePanel",
                        {Field("CloseButton", &E::CloseButton), Field("GoEvaluete", &E::GoEvaluete), Field("uri", &E::uri)});
    using V = EvaluationController;
    reg.AddComponent<V>("EvaluationController",
                        {Field("isDone", &V::isDone), Field("btn", &V::btn), Field("hide", &V::hide), Field("text", &V::text)});
    using C = CelebrationBurst;
    // As registered members these can differ from one burst to the next, unlike static constexpr
    // values such as CLEAR_DELAY, which are shared by all instances and need a rebuild to change.
    reg.AddComponent<C>("CelebrationBurst", {Field("Seconds", &C::Seconds), Field("FadeDelay", &C::FadeDelay),
                                             Field("FadeSeconds", &C::FadeSeconds)});
}

}  // namespace pelomir
