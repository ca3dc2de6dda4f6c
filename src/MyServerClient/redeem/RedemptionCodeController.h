#pragma once
// The redemption panel's logic: the typed code goes to the key-code server as request
// -5; the reply gives keys (once per code, see GrantedCodes.h) and a notice.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Button;
class InputField;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class RedemptionCodeController : public platform::Component {
public:
    platform::Ref<platform::InputField> input;
    platform::Ref<platform::Button> ConfirmButton;  // bound to CheckRedemptionCode

    void CheckRedemptionCode();

protected:
    void OnCreate() override;
};

void RegisterRedemptionPanelTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
