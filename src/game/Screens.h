#pragma once
// The start scene's splash and the loading scene's progress bar, drawn in code.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pelomir {

class SplashScreen : public platform::Component {
public:
    void OnCreate() override;
};

// The bar follows AssetsHandler::LoadingProgress every frame.
class LoadingScreen : public platform::Component {
public:
    void OnCreate() override;
    void Update() override;
    float Shown() const;

private:
    platform::Ref<platform::Image> fill_;
    platform::Ref<platform::Text> percent_;
};

}  // namespace pelomir
