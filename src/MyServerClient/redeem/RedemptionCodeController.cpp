/*
 * Sends the typed code to the key-code server and turns the outcome into keys and a notice. A
 * click on the confirm button runs CheckRedemptionCode, which builds the request and hands
 * ClientController the callbacks for the possible outcomes.
 */
#include "MyServerClient/redeem/RedemptionCodeController.h"

#include "MyServerClient/ClientController.h"
#include "MyServerClient/redeem/GrantedCodes.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

namespace pelomir {

using namespace platform;

void RedemptionCodeController::OnCreate() {
    // The click handler checks a Ref instead of using this, so it does nothing once the component
    // is gone.
    Ref<RedemptionCodeController> self(this);
    if (Button* b = ConfirmButton.Get())
        b->OnClick()
            .Subscribe([self](rx::Unit) {
                if (auto* p = self.Get()) p->CheckRedemptionCode();
            })
            .AddTo(*this);
}

void RedemptionCodeController::CheckRedemptionCode() {
    InputField* field = input.Get();
    // A missing input field reads as empty text, so it ends in the empty-code notice and no
    // request is sent.
    std::string typed = field ? field->Value : std::string();
    if (typed.empty()) {
        ShowNotice(std::string(NOTICE_CODE_EMPTY));
        return;
    }
    MySocketRequest request = MakeRedemptionRequest(typed);
    // Read back before the request is moved away, so the record holds the code as sent: "abc"
    // typed is remembered as "ABC".
    std::string code = RedemptionCodeOf(request);
    Ref<InputField> in = input;
    // The answers arrive on the main thread and need nothing of this panel, so a reply
    // that comes after the panel has gone still grants its keys.
    ClientController::SendRequest(
        std::move(request), [] { ShowNotice(std::string(NOTICE_CODE_NOT_FOUND)); },
        [code, in](const MySocketResponse& response) {
            RedemptionReply reply = GrantRedemptionReply(code, response);
            // A refused or repeated code gives 0 keys, and the field then keeps its text for the
            // player to correct.
            if (reply.keys > 0) {
                GameManager::ChangeKeyCount(std::string(REDEMPTION_KEY_LOCATION), reply.keys);
                if (InputField* f = in.Get()) f->SetValue("");
            }
            ShowNotice(std::string(reply.notice));
        },
        [] { ShowNotice(std::string(NOTICE_NETWORK_FAILED)); });
}

void RegisterRedemptionPanelTypes(TypeRegistry& reg) {
    reg.AddComponent<RedemptionCodeController>("RedemptionCodeController", {
        Field("input", &RedemptionCodeController::input),
        Field("ConfirmButton", &RedemptionCodeController::ConfirmButton),
    });
}

}  // namespace pelomir
