#pragma once
// The notice panel. Notices wait in order while one is shown, so none is lost; a
// plain notice already shown or waiting is not queued twice. The confirm button takes
// a click only while the panel is settled open, so a double tap never confirms the
// next notice unseen, and the action run is the one of the notice the player saw.
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "language/MultiLanguageText.h"
#include "messages/ShowNoticeMessage.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Button;
class Text;
class TypeRegistry;
}  // namespace pelomir::platform

namespace pelomir {

class PanelAnimationController;

class CommonMessagePanelScript : public platform::Component {
public:
    platform::Ref<platform::Button> ComfirmButton;
    platform::Ref<platform::Text> MessageText;
    // A notice takes its confirm only after it has been on screen this long (unscaled
    // seconds): longer than a double tap, so the second tap never confirms the next one.
    float MinShowSeconds = 0.5f;
    // The game's notices are fixed Chinese texts; one whose text is the Chinese of one of
    // these is shown in the player's language.
    std::vector<std::shared_ptr<MLT_Asset>> Translations;

    // The notice on screen (also while it closes), if any.
    const ShowNoticeMessage* Current() const { return current_ ? &*current_ : nullptr; }
    size_t Waiting() const { return queue_.size(); }

protected:
    void OnCreate() override;

private:
    void Receive(const ShowNoticeMessage& m);
    void Show(ShowNoticeMessage m);
    void Confirm();
    void Closed();
    void ShowText();

    platform::Ref<PanelAnimationController> ac;
    std::optional<ShowNoticeMessage> current_;
    std::deque<ShowNoticeMessage> queue_;
    bool closing_ = false;
    double shownAt_ = 0;
};

void RegisterNoticeTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
