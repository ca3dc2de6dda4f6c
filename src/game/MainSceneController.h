#pragma once
// The main scene's controller: the roots every screen's templates are instantiated
// under, and the full-screen mask that covers a screen change. One per main scene.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/assets/AssetCatalog.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace pelomir {

class MainSceneController : public platform::Component {
public:
    using Handler = std::function<void()>;
    // Handlers run each time a main-scene controller is created. Adding and removing
    // are safe from any thread (the list is replaced, never changed in place).
    static uint64_t AddOnReady(Handler handler);
    static void RemoveOnReady(uint64_t id);
    static MainSceneController* Instance();

    platform::Ref<platform::RectTransform> BannerRect;
    platform::Ref<platform::RectTransform> FeedRect;
    platform::Ref<platform::Camera> UiCam;
    platform::Ref<platform::SceneObject> UiCanvas;
    platform::Ref<platform::SceneObject> GameCanvas;
    platform::Ref<platform::Image> MaskImage;

    // Uncovers the screen: the mask's opacity from where it is now to its authored value.
    void FadeIn(float duration, std::function<void()> finishAction = {});
    // Covers the screen: from the current opacity to opaque, then finishAction.
    void FadeOut(float duration, std::function<void()> finishAction = {});
    Result<platform::SceneObject*> InstantiateUiAsset(const platform::TemplateAsset& asset);
    Result<platform::SceneObject*> InstantiateGameAsset(const platform::TemplateAsset& asset);
    // Destroys every child of both roots (a forced level rebuild instantiates again).
    void ClearRoots();
    float MaskAlpha() const;

    void OnCreate() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Fade(float to, float duration, platform::tween::Ease ease, std::function<void()> finishAction);
    float authoredAlpha_ = 0;
    platform::tween::Tween fade_;
};

}  // namespace pelomir
