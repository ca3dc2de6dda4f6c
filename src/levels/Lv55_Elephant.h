#pragma once
// The elephant's card shows the player's keys the way the bar does ("X5").
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Text;
}

namespace pelomir {

class Lv55_Elephant : public platform::Component {
public:
    platform::Ref<platform::Text> KeyCountText;
    void Refresh();

protected:
    void OnStart() override;
};

}  // namespace pelomir
