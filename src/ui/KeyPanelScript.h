#pragma once
// The key panels. KeyPanelScript has two faces: the offer (a ShowGetKeyPanelMsg: take
// the keys, or double them with a video) and the gain, which pops up by itself
// whenever the key count grows, from any source, and counts what was gained while it
// is up. ShopVideoChoosePanel gives a key for a video (opened by ShowShopPanel).
//
// Each offer is taken once: the first of take or a watched double wins, and clicks on
// a face that is closing or hidden do nothing. A reward that arrives for an offer no
// longer open (taken, replaced) grants nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace pelomir::platform {
class Button;
class SceneObject;
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class PanelAnimationController;

class KeyPanelScript : public platform::Component {
public:
    static constexpr const char* LOCATION_TAKE = "特殊关卡";
    static constexpr const char* LOCATION_DOUBLE = "";

    platform::Ref<platform::Text> KeyCountText;  // the gain: "X {0}"
    platform::Ref<platform::Button> btnNormalGet, btnDoubleGet;
    platform::Ref<platform::SceneObject> goGetKeyPanel;         // the offer face (own controller)
    platform::Ref<platform::SceneObject> goGetKeySuccessPanel;  // the gain face (own controller)
    platform::Ref<platform::Text> OfferCountText;               // optional: "X {0}" of the offer
    platform::Ref<platform::Text> DoubleCountText;              // optional: "X {0}" doubled
    platform::Ref<platform::SceneObject> KeyIcon;               // optional: bounces on each gain
    int32_t BaseKeyCount = 0;

    bool OfferOpen() const { return offerOpen_; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Gained(int32_t diff);
    void Offer(int32_t keys);
    void Take();
    void Double();
    // Closes the offer face, then gives `keys` (the offer must still be `offer`).
    void Grant(uint64_t offer, const char* location, int32_t keys);
    bool OfferTakesClicks() const;
    PanelAnimationController* FaceController(const platform::Ref<platform::SceneObject>& face) const;

    bool offerOpen_ = false;
    uint64_t offerId_ = 0;
    int32_t gainShown_ = 0;  // keys counted on the gain face since it opened
    // A grant waiting for the offer face to finish closing; given at once if the panel
    // goes away first, so no grant is lost to a screen change.
    struct Pending {
        std::string location;
        int32_t keys = 0;
    };
    std::optional<Pending> pending_;
    void GivePending();
    platform::tween::Tween bounce_;
};

class ShopVideoChoosePanel : public platform::Component {
public:
    platform::Ref<platform::Button> ComfirmButton;  // close
    platform::Ref<platform::Button> videoButton;    // a key for a video

protected:
    void OnCreate() override;

private:
    void Close();
    platform::Ref<PanelAnimationController> ac;
};

void RegisterKeyPanelTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
