#pragma once
// Completion actions of level scripts on nodes of their own, for the script tests.
#include "engine/NodeFixture.h"

namespace pelomir::testing {

// `A` on a fresh, not yet live node.
template <class A>
A& OnNode(const char* name) {
    auto& n = MakeNode(name);
    return n.Owner().AddComponent<A>();
}
// Makes the action's node live and completes it.
inline void RunNode(platform::Component& action) { Live(*action.Owner().GetComponent<NodeController>()).CheckCompletion(); }

}  // namespace pelomir::testing
