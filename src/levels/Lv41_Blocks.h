#pragma once
// A column of blocks eaten from the bottom: each white-block tap hides the lowest
// shown block and drops the column one row; the last block left ends the level.
#include "engine/EditorEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pelomir {
class NodeController;

class Lv41_Blocks : public platform::Component, public IEventReceiver {
public:
    platform::Ref<platform::SceneObject> transBlocks;
    platform::Ref<NodeController> ncResetAndFinish;

    void WhiteBlockClick();
    void Next();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;
};

}  // namespace pelomir
