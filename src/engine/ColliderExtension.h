#pragma once
// Click streams for objects with 2D colliders (park elements): the clicks come from the
// object's PointerClickTrigger, which is added on first use.
#include "platform/core/SceneObject.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subjects.h"
#include "platform/ui/PointerEvents.h"

namespace pelomir::platform {
class BoxCollider2D;
}

namespace pelomir {

// Turns the pointer clicks its object receives into a stream; the stream completes
// when the component is destroyed.
class PointerClickTrigger : public platform::Component, public platform::ClickHandler {
public:
    void Click(platform::PointerEvent& e) override { clicks_.OnNext(e); }
    const platform::rx::Observable<platform::PointerEvent>& OnPointerClickAsObservable() const {
        return clicks_.AsObservable();
    }

protected:
    void OnDestroy() override { clicks_.OnCompleted(); }

private:
    platform::rx::Subject<platform::PointerEvent> clicks_;
};

class ColliderExtension {
public:
    // Empty when the collider or its object is missing.
    static platform::rx::Observable<platform::PointerEvent> OnPointerClickAsObservable(
        platform::BoxCollider2D* collider);

    template <class T>
    static T& GetOrAddComponent(platform::SceneObject& object) {
        if (T* t = object.GetComponent<T>()) return *t;
        return object.AddComponent<T>();
    }
};

}  // namespace pelomir
