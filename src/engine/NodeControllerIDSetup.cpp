/*
 * Triggers a node from the signals of other nodes: Setup subscribes to the message broker, and
 * each signal that passes the filter runs CheckCompletion.
 */
#include "engine/NodeControllerIDSetup.h"

#include <algorithm>

#include "platform/rx/MessageBroker.h"

namespace pelomir {

bool NodeControllerIDSetup::Passes(const NodeController::NodeSignal& s) const {
    if (s.Id != ID) return false;
    // A signal from the complete branch needs OnComplete, one from the incomplete branch
    // OnIncomplete.
    if (s.IsComplete ? !OnComplete : !OnIncomplete) return false;
    // An empty FiredType lets no signal through.
    return std::find(FiredType.begin(), FiredType.end(), s.SignalType) != FiredType.end();
}

void NodeControllerIDSetup::Setup(NodeController& nc) {
    platform::rx::MessageBroker::Current()
        .Messages<NodeController::NodeSignal>()
        .Subscribe([this, node = platform::Ref<NodeController>(&nc)](const NodeController::NodeSignal& s) {
            if (!Passes(s)) return;
            if (NodeController* n = node.Get()) n->CheckCompletion();
        })
        .AddTo(*this);
}

}  // namespace pelomir
