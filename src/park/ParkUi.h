#pragma once
// Small helpers the park's components share.
#include <functional>

#include "audio/SoundManager.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/rx/MessageBroker.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"

namespace pelomir::park {

// Runs fn on every click of the button while `owner` lives (buttons may outlive the
// component that listens to them).
inline void OnClick(platform::Button* button, platform::Component& owner, std::function<void()> fn) {
    if (!button) return;
    platform::Ref<platform::Component> alive(&owner);
    auto connection = std::make_shared<platform::Connection>(button->Clicked().Connect([alive, fn = std::move(fn)] {
        if (alive) fn();
    }));
    owner.OnDestroyed([connection] { connection->Disconnect(); });
}
inline void OnClick(const platform::Ref<platform::Button>& button, platform::Component& owner, std::function<void()> fn) {
    OnClick(button.Get(), owner, std::move(fn));
}

inline void SetActive(const platform::Ref<platform::SceneObject>& o, bool active) {
    if (auto* p = o.Get()) p->SetActive(active);
}
template <class C>
void SetActive(const platform::Ref<C>& c, bool active) {
    if (auto* p = c.Get()) p->Owner().SetActive(active);
}

inline void PlaySound(AudioTypeDefault sound) {
    if (auto* s = SoundManager::Instance()) s->PlaySoundEffect(sound);
}

// Kills a tween that may never have been made.
inline void Kill(platform::tween::Tween& t) {
    if (t.IsValid()) t.Kill();
}

inline void Notice(std::string text) {
    platform::rx::MessageBroker::Current().Publish(ShowNoticeMessage{std::move(text), {}});
}

}  // namespace pelomir::park
