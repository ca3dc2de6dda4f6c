/*
 * Connects buttons to the shared panels and drives the panel preview. PanelOpener turns a click
 * into a message or call according to its `open` setting, so it needs no reference to the panel it
 * opens. PanelPreview makes sure the game state is loaded, then redraws its key count on each
 * change.
 */
#include "ui/PanelOpener.h"

#include <fmt/core.h>

#include "engine/InGameEventsHandler.h"
#include "game/GameManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/log/Log.h"
#include "platform/rx/Rx.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/ShowShopPanel.h"

namespace pelomir {

using namespace platform;

// Without a Button on the same object the component only logs a warning; Open can still be called
// directly.
void PanelOpener::OnCreate() {
    Button* b = GetComponent<Button>();
    if (!b) {
        LogWarn("ui", "{}: PanelOpener without a Button", Owner().Path());
        return;
    }
    Ref<PanelOpener> self(this);
    b->OnClick()
        .Subscribe([self](rx::Unit) {
            if (auto* p = self.Get()) p->Open();
        })
        .AddTo(*this);
}

void PanelOpener::Open() const {
    switch (open) {
        case Opens::Shop: rx::MessageBroker::Current().Publish(ShowShopPanel{}); break;
        case Opens::KeyOffer: GameManager::ShowGetKeyPanel(keys); break;
        case Opens::SignIn: InGameEventsHandler::OnSignupButtonClick().OnNext(rx::Unit{}); break;
        case Opens::Notice: ShowNotice(notice); break;
    }
}

void HideOnCreate::OnCreate() { Owner().SetActive(false); }

void PanelPreview::OnCreate() {
    // The check keeps a profile that is already loaded from being loaded again.
    if (!GameManager::InitDone()) {
        GameManager::LoadProfile();
        GameManager::TryGetTime();
    }
    Ref<PanelPreview> self(this);
    GameManager::OnKeyCountChange()
        .Subscribe([self](int32_t) {
            if (auto* p = self.Get()) p->ShowKeys();
        })
        .AddTo(*this);
    // Draws the starting count, so the text doesn't depend on a first change arriving.
    ShowKeys();
}

// Reads the current count itself, so the first draw and later changes share one path.
void PanelPreview::ShowKeys() {
    if (Text* t = KeyCountText.Get()) t->SetText(fmt::format("X {}", GameManager::KeyCount()));
}

void RegisterPanelOpenerTypes(TypeRegistry& reg) {
    using O = PanelOpener::Opens;
    reg.AddEnum<O>("PanelOpener.Opens", {{"Shop", O::Shop}, {"KeyOffer", O::KeyOffer}, {"SignIn", O::SignIn}, {"Notice", O::Notice}});
    reg.AddComponent<PanelOpener>("PanelOpener", {
        Field("open", &PanelOpener::open),
        Field("keys", &PanelOpener::keys),
        Field("notice", &PanelOpener::notice),
    });
    reg.AddComponent<HideOnCreate>("HideOnCreate", {});
    reg.AddComponent<PanelPreview>("PanelPreview", {Field("KeyCountText", &PanelPreview::KeyCountText)});
}

}  // namespace pelomir
