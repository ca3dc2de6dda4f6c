#pragma once
// The element box panel: opens newly unlocked park elements one by one, in the order the
// park scene queued them, then starts the park's guided tour.
#include <deque>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Component.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/Observable.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace pelomir {

class HangupElement;

class ElementOpenPanel : public platform::Component {
public:
    using Queue = std::deque<platform::Ref<HangupElement>>;
    // The park scene pushes the elements whose box waits.
    static const platform::rx::Observable<Queue>& OnOpenElement();
    static void PushElements(const Queue& queue);

    platform::Ref<platform::Button> btnOpen;  // the closed box
    platform::Ref<platform::Button> btnOk;
    platform::Ref<platform::ClipPlayer> animOpen;  // the box opening
    // Holds a copy of the element's worn outfit while its box is shown.
    platform::Ref<platform::SceneObject> imgElement;
    platform::Ref<platform::SceneObject> goLight;

    void ShowClosedBox();
    void OpenBox();
    platform::SceneObject* ElementInBox() const;

protected:
    void OnCreate() override;

private:
    void Confirm();
    Queue queReadyToOpen;
    platform::Ref<HangupElement> elementReadyToOpen;
    platform::tween::Tween BoxTween;
    platform::tween::Tween popTween_;
    platform::rx::SerialDisposable pauseTimer_;
};

}  // namespace pelomir
