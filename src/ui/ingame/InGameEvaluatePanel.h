#pragma once
// The two rating prompts that send the player to the app market: the panel gives a
// key when the player comes back (once per opening); the button runs its editor list.
#include <functional>
#include <memory>

#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/ingame/IngameCommon.h"

namespace pelomir::platform {
class Button;
class Text;
}  // namespace pelomir::platform

namespace pelomir {

class SQLIdHolder;

class InGameEvaluatePanel : public platform::Component {
public:
    platform::Ref<platform::Button> CloseButton, GoEvaluete;
    platform::Ref<platform::Text> uri;  // not used
    std::function<void()> OnClose;      // from the message that opened the panel

    // The player came back from the market with a key owed for this opening.
    bool RewardGiven() const { return rewarded_; }

protected:
    void OnCreate() override;

private:
    bool rewarded_ = false;
    ClickWindow closeWindow_{1.0};
};

class EvaluationController : public platform::Component, public IEventReceiver {
public:
    std::shared_ptr<SQLIdHolder> isDone;  // not used by the code
    platform::Ref<platform::Button> btn;
    EditorEvent hide;
    platform::Ref<platform::Text> text;

    // Bound to a button: opens the market; coming back runs `hide`.
    void ShowEvaluation();
    void GoToMarket();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnStart() override;
};

}  // namespace pelomir
