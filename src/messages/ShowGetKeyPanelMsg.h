#pragma once
// Opens the key panel's offer face with a base number of keys (the player takes them,
// or doubles them with a video).
#include <cstdint>

namespace pelomir {

struct ShowGetKeyPanelMsg {
    int32_t BaseKeyCount = 0;
};

}  // namespace pelomir
