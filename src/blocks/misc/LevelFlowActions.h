#pragma once
// Level-flow completion actions: rebuilding the level, going to and from the park,
// asking for a rating, opening a web page, raising an editor event list. All finish at
// once.
#include <string>

#include "engine/EditorEvent.h"
#include "engine/NodeCompleteAction.h"
#include "platform/rx/Disposable.h"

namespace pelomir {

// Builds the level again from its templates, as when it was entered, unless it has been
// solved. The profile, recorded show/hide states and the command queues stay.
class ForceResetLevelAction : public NodeCompleteAction {
public:
    void OnComplete() override;
};

// To the park (Enter) or back from it.
class HangupSceneSwitchAction : public NodeCompleteAction {
public:
    bool Enter = false;
    void OnComplete() override;
};

// A frame later: the rating panel when the remote rating switch is on (its close runs
// OnClose), else OnClose at once.
class ShowEvaluatePanelAction : public NodeCompleteAction {
public:
    EditorEvent OnClose;
    void OnComplete() override;

private:
    platform::rx::Disposable later_;
};

// Opens URL in the system's browser through the platform (http and https only; any
// other address is refused with a log line). Finishes at once.
class OpenUrlAction : public NodeCompleteAction {
public:
    std::string URL;
    void OnComplete() override;
};

class VelkEventAction : public NodeCompleteAction {
public:
    EditorEvent velkEvent;
    void OnComplete() override;
};

}  // namespace pelomir
