#include "ui/ingame/IngameUiTypes.h"

#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ingame/InGameResultUiController.h"

namespace pelomir {
using namespace platform;

void RegisterIngameUiTypes(TypeRegistry& reg) {
    reg.AddComponent<InGameResultUiController>("InGameResultUiController",
                                               {Field("CorrectMark", &InGameResultUiController::CorrectMark),
                                                Field("ErrorMark", &InGameResultUiController::ErrorMark),
                                                Field("img", &InGameResultUiController::img)});
}

}  // namespace pelomir
