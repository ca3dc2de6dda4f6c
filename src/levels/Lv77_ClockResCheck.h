#pragma once
// The alarm clock of level 77 is right when its four digits read 09:00.
#include "engine/INodeCompletionCheck.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class Lv77_ClockResCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<platform::Text> txt1, txt2, txt3, txt4;
    bool Check() override;
};

}  // namespace pelomir
