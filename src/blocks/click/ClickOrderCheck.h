#pragma once
// The order in which objects were tapped, and the checks over it. Each tappable object
// is a node whose AddClickOrderAction records the tap; a separate node checks.
#include <string>
#include <vector>

#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "engine/NodeController.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir {

class ClickOrderCheck : public platform::Component, public INodeCompletionCheck, public IEventReceiver {
public:
    bool resetWhenFull = false;
    std::vector<platform::AssetKey> indexImage;  // number marks 1, 2, 3 ...; may be empty
    std::vector<platform::Ref<platform::SceneObject>> CorrectOrder;  // compared by name
    int32_t MaxCount = 0;  // 0 = unbounded
    platform::Ref<NodeController> CheckWhenFalse;

    std::vector<std::string> currentOrder;  // oldest first
    std::vector<platform::Ref<platform::SceneObject>> currentIndexs;

    std::vector<std::string> CurrentOrder() const { return currentOrder; }

    void AddClick(platform::SceneObject& go);
    void AddIndexImage(platform::SceneObject& go);
    void Clear();
    bool Check() override;
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

    // The names of CorrectOrder (a destroyed entry has no name and never matches).
    std::vector<std::string> CorrectNames() const;

private:
    void MarkShown();
};

class AddClickOrderAction : public NodeCompleteAction {
public:
    platform::Ref<ClickOrderCheck> clickOrderCheck;
    void OnComplete() override;
};

// Accepts every correct prefix of the solution (an empty record too).
class FollowClickOrderCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<ClickOrderCheck> clickOrderCheck;
    bool Check() override;
};

class IncludeExcludeClickOrderCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<ClickOrderCheck> clickOrderCheck;
    std::vector<platform::Ref<platform::SceneObject>> IncludeGos;
    std::vector<platform::Ref<platform::SceneObject>> ExcludeGos;
    bool NeedIncludeAll = false;
    bool Check() override;
};

}  // namespace pelomir
