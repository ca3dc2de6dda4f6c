#pragma once
// What the node engine tells the rest of the game, on the message broker. The engine
// calls no game service itself: the sound manager plays the click, the save store
// writes its pending changes.
#include <string>

namespace pelomir {

// A node with a click event was clicked (also when its button is not interactable).
struct NodeClickedMessage {
    std::string node;
};

// A node's run (complete or incomplete branch) finished.
struct NodeRunCompletedMessage {
    std::string node;
};

}  // namespace pelomir
