/*
 * Shows gained keys, presents offers of keys, and runs a shop panel that gives a key for a video.
 * A rise in the key count goes to Gained, while a ShowGetKeyPanelMsg goes to Offer. Take and
 * Double both end in Grant, which accepts an open offer once and parks the keys in pending_ until
 * the offer face has closed; GivePending then pays them out. ShopVideoChoosePanel shares none of
 * this state and only asks for the video and closes itself.
 */
#include "ui/KeyPanelScript.h"

#include <fmt/core.h>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "messages/ShowGetKeyPanelMsg.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "sdk/RewardedVideo.h"
#include "ui/PanelAnimationController.h"
#include "ui/ShowShopPanel.h"

namespace pelomir {

using namespace platform;
using VorkanSdk::VorkanAdSdkController;

namespace {
void SetText(const Ref<Text>& t, const std::string& v) {
    if (Text* p = t.Get()) p->SetText(v);
}
void Show(const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* p = o.Get()) p->SetActive(shown);
}
// Connects a button to a member function. A button that is not set is skipped, and the click looks
// the owner up through a Ref, so a click after the owner is gone does nothing.
template <class C, class F>
void OnClick(const Ref<Button>& b, C& owner, F fn) {
    Button* button = b.Get();
    if (!button) return;
    Ref<C> self(&owner);
    button->OnClick()
        .Subscribe([self, fn](rx::Unit) {
            if (auto* p = self.Get()) (p->*fn)();
        })
        .AddTo(owner);
}
}  // namespace

// ---- KeyPanelScript ----

void KeyPanelScript::OnCreate() {
    Owner().SetActive(false);
    Ref<KeyPanelScript> self(this);
    GameManager::OnKeyCountChange()
        .Subscribe([self](int32_t diff) {
            // Spending keys also reports a change, with a negative diff, and must not open the
            // gain face.
            if (auto* p = self.Get(); p && diff > 0) p->Gained(diff);
        })
        .AddTo(*this);
    rx::MessageBroker::Current()
        .Messages<ShowGetKeyPanelMsg>()
        .Subscribe([self](const ShowGetKeyPanelMsg& m) {
            if (auto* p = self.Get()) p->Offer(m.BaseKeyCount);
        })
        .AddTo(*this);
    OnClick(btnNormalGet, *this, &KeyPanelScript::Take);
    OnClick(btnDoubleGet, *this, &KeyPanelScript::Double);
}

// Keys already granted but still waiting for the closing animation are paid here, so destroying
// the panel does not lose them.
void KeyPanelScript::OnDestroy() { GivePending(); }

PanelAnimationController* KeyPanelScript::FaceController(const Ref<SceneObject>& face) const {
    SceneObject* o = face.Get();
    return o ? o->GetComponent<PanelAnimationController>() : nullptr;
}

void KeyPanelScript::Gained(int32_t diff) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySoundEffect(AudioTypeDefault::Audio_GetKey);
    SceneObject* face = goGetKeySuccessPanel.Get();
    PanelAnimationController* ac = FaceController(goGetKeySuccessPanel);
    // A face that is closing counts as down, so its total starts afresh. Gains of 1 and then 3
    // while it is up show "X 4"; a gain of 2 after it has closed shows "X 2".
    bool up = face && face->ActiveInHierarchy() && !(ac && ac->IsClosing());
    // Gains that arrive together (a sign-in and a chest) add up on the face already up.
    gainShown_ = up ? gainShown_ + diff : diff;
    SetText(KeyCountText, fmt::format("X {}", gainShown_));
    if (!up) {
        Owner().SetActive(true);
        // An offer still open stays under the gain face (drawn after it), to be taken after.
        if (!OfferTakesClicks()) Show(goGetKeyPanel, false);
        Show(goGetKeySuccessPanel, true);
    }
    if (SceneObject* icon = KeyIcon.Get()) {
        // The running punch is ended first, so two tweens never drive the icon's scale together.
        if (bounce_.IsValid()) bounce_.Kill(true);
        bounce_ = tween::PunchScale(icon->GetTransform(), {0.25f, 0.25f, 0}, 0.5f, 6, 1).SetIgnoreTimeScale(true);
    }
}

void KeyPanelScript::Offer(int32_t keys) {
    BaseKeyCount = keys;
    offerOpen_ = true;
    // A new number makes grants from the previous offer stale. If a video started under offer 1
    // ends after offer 2 has opened, Grant sees 1 against 2 and gives nothing.
    ++offerId_;
    SetText(OfferCountText, fmt::format("X {}", keys));
    SetText(DoubleCountText, fmt::format("X {}", keys * 2));
    Owner().SetActive(true);
    Show(goGetKeySuccessPanel, false);
    // A second offer while the first is up replaces it; the face replays its opening.
    Show(goGetKeyPanel, false);
    Show(goGetKeyPanel, true);
}

// offerOpen_ alone is not enough: the face may be hidden, or already closing. Gained uses the same
// test to decide whether the offer stays up beneath the gain face.
bool KeyPanelScript::OfferTakesClicks() const {
    const SceneObject* face = goGetKeyPanel.Get();
    const PanelAnimationController* ac = FaceController(goGetKeyPanel);
    return offerOpen_ && face && face->ActiveInHierarchy() && !(ac && ac->IsClosing());
}

void KeyPanelScript::Take() {
    if (!OfferTakesClicks()) return;
    Grant(offerId_, LOCATION_TAKE, BaseKeyCount);
}

void KeyPanelScript::Double() {
    if (!OfferTakesClicks()) return;
    Ref<KeyPanelScript> self(this);
    // The offer number and amount are fixed at the tap, because BaseKeyCount may belong to another
    // offer when the video ends. An offer of 5 pays 10. The offer stays open meanwhile, so Take
    // can still be used, and whichever reaches Grant first wins.
    uint64_t offer = offerId_;
    int32_t doubled = BaseKeyCount * 2;
    RequestRewardedVideo(*this, {VorkanAdSdkController::AdEvent::two, [self, offer, doubled] {
                                     if (auto* p = self.Get()) p->Grant(offer, LOCATION_DOUBLE, doubled);
                                 },
                                 {}});
}

void KeyPanelScript::Grant(uint64_t offer, const char* location, int32_t keys) {
    // The offer this grant belongs to must still be open: taken, or replaced, gives nothing.
    if (!offerOpen_ || offer != offerId_) {
        LogInfo("ui", "key offer {} is no longer open; nothing given", offer);
        return;
    }
    // Closed before anything is paid, so a second grant for the same offer is refused above.
    offerOpen_ = false;
    // pending_ holds a single grant. An earlier one whose face is still closing is paid now, or
    // the next line would overwrite it.
    GivePending();
    pending_ = Pending{location, keys};
    Ref<KeyPanelScript> self(this);
    Ref<SceneObject> face = goGetKeyPanel;
    auto done = [self, face] {
        // The face has its own Ref, so it is hidden even if this component is gone by then.
        if (SceneObject* f = face.Get()) f->SetActive(false);
        if (auto* p = self.Get()) p->GivePending();
    };
    if (PanelAnimationController* ac = FaceController(goGetKeyPanel)) ac->Close(done);
    else done();
}

void KeyPanelScript::GivePending() {
    if (!pending_) return;
    Pending g = std::move(*pending_);
    // Emptied before the call, so GivePending being entered again, from the count change or a late
    // close, cannot pay the same keys twice.
    pending_.reset();
    GameManager::ChangeKeyCount(g.location, g.keys);
}

// ---- ShopVideoChoosePanel ----

void ShopVideoChoosePanel::OnCreate() {
    ac = Ref<PanelAnimationController>(GetComponent<PanelAnimationController>());
    Owner().SetActive(false);
    Ref<ShopVideoChoosePanel> self(this);
    rx::MessageBroker::Current()
        .Messages<ShowShopPanel>()
        .Subscribe([self](const ShowShopPanel&) {
            if (auto* p = self.Get()) p->Owner().SetActive(true);
        })
        .AddTo(*this);
    if (Button* b = ComfirmButton.Get())
        b->OnClick()
            .Subscribe([self](rx::Unit) {
                if (auto* p = self.Get()) p->Close();
            })
            .AddTo(*this);
    if (Button* b = videoButton.Get())
        b->OnClick()
            .Subscribe([self](rx::Unit) {
                ShopVideoChoosePanel* p = self.Get();
                if (!p || !p->Owner().ActiveInHierarchy()) return;
                PanelAnimationController* a = p->ac.Get();
                // Together with the visibility test, this stops a second tap from requesting
                // another video, since Close below either starts the closing or hides the panel at
                // once.
                if (a && a->IsClosing()) return;  // one offer per opening
                // The reward captures nothing from the panel, so the key is given even if the
                // panel has closed or gone by then.
                RequestRewardedVideo(*p, {VorkanAdSdkController::AdEvent::freekey,
                                          [] { GameManager::ChangeKeyCount("激励视频", 1); }, {}});
                p->Close();
            })
            .AddTo(*this);
}

void ShopVideoChoosePanel::Close() {
    if (!Owner().ActiveInHierarchy()) return;
    PanelAnimationController* a = ac.Get();
    if (a && a->IsClosing()) return;
    // The callback holds the scene object and not this component, so hiding does not depend on the
    // script still being there.
    Ref<SceneObject> panel(&Owner());
    auto hide = [panel] {
        if (SceneObject* o = panel.Get()) o->SetActive(false);
    };
    if (a) a->Close(hide);
    else hide();
}

void RegisterKeyPanelTypes(TypeRegistry& reg) {
    reg.AddComponent<KeyPanelScript>("KeyPanelScript", {
        Field("KeyCountText", &KeyPanelScript::KeyCountText),
        Field("btnNormalGet", &KeyPanelScript::btnNormalGet),
        Field("btnDoubleGet", &KeyPanelScript::btnDoubleGet),
        Field("goGetKeyPanel", &KeyPanelScript::goGetKeyPanel),
        Field("goGetKeySuccessPanel", &KeyPanelScript::goGetKeySuccessPanel),
        Field("OfferCountText", &KeyPanelScript::OfferCountText),
        Field("DoubleCountText", &KeyPanelScript::DoubleCountText),
        Field("KeyIcon", &KeyPanelScript::KeyIcon),
        Field("BaseKeyCount", &KeyPanelScript::BaseKeyCount),
    });
    reg.AddComponent<ShopVideoChoosePanel>("ShopVideoChoosePanel", {
        Field("ComfirmButton", &ShopVideoChoosePanel::ComfirmButton),
        Field("videoButton", &ShopVideoChoosePanel::videoButton),
    });
}

}  // namespace pelomir
