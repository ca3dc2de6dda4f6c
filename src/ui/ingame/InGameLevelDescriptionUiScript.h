#pragma once
// The level's number drawn with digit pictures, and its one-line question.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {
class Image;
class SceneObject;
class Text;
}  // namespace pelomir::platform

namespace pelomir {

class InGameLevelDescriptionUiScript : public platform::Component {
public:
    platform::Ref<platform::SceneObject> goLevelTitile;
    platform::Ref<platform::SceneObject> goLevelTitile_Extra;  // not used by the code
    bool IsSpecialUI = false;  // the question is left as authored
    std::vector<platform::AssetKey> Nums;  // digit sprites, index = digit
    std::vector<platform::Ref<platform::Image>> imgs;  // one per digit position, left to right
    platform::Ref<platform::Text> text;
    float DigitSpacing = 2;  // pixels between laid-out digits

    // The number the player sees: the catalogue position of the level, or its place in
    // its park trunk or the festival list.
    static int32_t ShownLevelNumber();
    // Puts `number` in the digit images (decimal, no leading zeros). A catalogue that has
    // outgrown the authored images gets more, copied from the last one, so a number is
    // never cut; the digits are centred on the row by their natural widths.
    void ShowNumber(int32_t number);

protected:
    void OnCreate() override;
};

}  // namespace pelomir
