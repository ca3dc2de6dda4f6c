#pragma once
// Level-flow completion actions: opening a web page and raising an editor event list.
#include <string>

#include "engine/EditorEvent.h"
#include "engine/NodeCompleteAction.h"

namespace pelomir {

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
