#pragma once
// One card of a memory board: a transform with two sides, child 0 (its face, named "正")
// and child 1 (its back). A tap turns it; two turned cards with different names turn
// back after both faces have shown for a moment; the board is solved when six faces show. The card being matched is shared by
// every card of the board and forgotten when a board is created.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Routine.h"

namespace pelomir {
class NodeController;

class Lv6Card : public platform::Component, public IEventReceiver {
public:
    static constexpr const char* FACE_NAME = "正";
    static constexpr int FACES_TO_WIN = 6;
    static constexpr float TURN_SECONDS = 0.25f;  // each half of a turn
    static constexpr float MISMATCH_HOLD_SECONDS = 0.7f;  // two different faces stay up this long

    platform::Ref<platform::SceneObject> cardRoot;
    platform::Ref<platform::SceneObject> transStopTouch;
    platform::Ref<NodeController> ncMismatch;  // optional: completes when a pair turns back

    // The first card of the pair being formed; null when none (or when it was destroyed).
    static platform::SceneObject* CurCard();

    void SetCurCard(platform::SceneObject& card);
    void TurnCard(platform::SceneObject& card);
    void CheckLink(platform::SceneObject& card);
    // Shown faces under cardRoot.
    int ShownFaces() const;

    // The ops take the card from the call's text (a path under cardRoot); without one the
    // card is this component's own object.
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnCreate() override;

private:
    platform::Routine TurnBackLater(platform::Ref<platform::SceneObject> first, platform::Ref<platform::SceneObject> second);
};

}  // namespace pelomir
