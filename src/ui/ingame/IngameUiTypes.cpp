#include "ui/ingame/IngameUiTypes.h"

#include "engine/IdHolder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ingame/CelebrationBurst.h"
#include "ui/ingame/InGameEvaluatePanel.h"
#include "ui/ingame/InGameLevelDescriptionUiScript.h"
#include "ui/ingame/InGameResultUiController.h"
#include "ui/ingame/InGameTipPanelController.h"

namespace pelomir {
using namespace platform;

void RegisterIngameUiTypes(TypeRegistry& reg) {
    using R = InGameResultUiController;
    reg.AddComponent<R>("InGameResultUiController",
                        {Field("CorrectMark", &R::CorrectMark), Field("ErrorMark", &R::ErrorMark), Field("img", &R::img)});
    using D = InGameLevelDescriptionUiScript;
    reg.AddComponent<D>("InGameLevelDescriptionUiScript", {
        Field("goLevelTitile", &D::goLevelTitile), Field("goLevelTitile_Extra", &D::goLevelTitile_Extra),
        Field("IsSpecialUI", &D::IsSpecialUI), Field("Nums", &D::Nums), Field("imgs", &D::imgs),
        Field("text", &D::text), Field("DigitSpacing", &D::DigitSpacing),
    });
    using T = InGameTipPanelController;
    reg.AddComponent<T>("InGameTipPanelController", {Field("TipText", &T::TipText), Field("Panel", &T::Panel)});
    using E = InGameEvaluatePanel;
    reg.AddComponent<E>("InGameEvaluatePanel",
                        {Field("CloseButton", &E::CloseButton), Field("GoEvaluete", &E::GoEvaluete), Field("uri", &E::uri)});
    using V = EvaluationController;
    reg.AddComponent<V>("EvaluationController",
                        {Field("isDone", &V::isDone), Field("btn", &V::btn), Field("hide", &V::hide), Field("text", &V::text)});
    using C = CelebrationBurst;
    reg.AddComponent<C>("CelebrationBurst", {Field("Seconds", &C::Seconds), Field("FadeDelay", &C::FadeDelay),
                                             Field("FadeSeconds", &C::FadeSeconds)});
}

}  // namespace pelomir
