#pragma once
// The texts the player sees around a level (its title and hint), kept beside the level
// as content/levels/<key>.json until the level catalogue holds them.
#include <string>

#include "platform/core/TypeRegistry.h"

namespace pelomir {

class LevelCaption : public platform::SettingsAsset {
public:
    std::string Title;
    std::string Hint;
    platform::AssetKey Template;
};

}  // namespace pelomir
