#pragma once
// Showing and hiding objects, with optional cross-fades; a recorder that keeps an
// object's shown/hidden state in the save store across visits; checks over states.
#include <vector>

#include "engine/ComponentWithID.h"
#include "engine/EditorEvent.h"
#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"
#include "engine/TweenGlue.h"

namespace pelomir {

enum class FadeType : int32_t { Image = 0, CanvasGroup = 1, Sprite = 2, SpriteGourp = 3 };

class ActivationAction : public NodeCompleteAction {
public:
    std::vector<platform::Ref<platform::SceneObject>> ActivateGos;
    std::vector<platform::Ref<platform::SceneObject>> DeactivateGos;
    bool IgnoreActivationRecorder = false;
    float FadeTime = 0;  // seconds; 0 = no fade
    FadeType fadeType = FadeType::Image;
    Ease fadeEase = Ease::Linear;

    void OnComplete() override;

protected:
    void OnCreate() override;

private:
    void Apply();
};

class ActivationRecorder : public ComponentWithID, public IEventReceiver {
public:
    bool DefaultActivation = false;  // the state before anything was recorded
    std::vector<platform::Ref<platform::SceneObject>> PairGos;     // shown and hidden with it
    std::vector<platform::Ref<platform::SceneObject>> AdverseGos;  // always the opposite

    // Reads the recorded state and applies it (bound to an editor event where a level
    // restores recorded states when it opens).
    virtual void CheckActivation();
    // Records a state (flushed when the node's run completes) and applies it.
    virtual void SetActive(bool active);
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void ApplyState(bool active);
};

class ActivationCheck : public platform::Component, public INodeCompletionCheck {
public:
    std::vector<platform::Ref<platform::SceneObject>> ActiveGo;
    std::vector<platform::Ref<platform::SceneObject>> InactiveGo;
    bool Check() override;
};

// The same by activity in the hierarchy (the object and all its ancestors active).
class ActiveHierarchyChecktionCheck : public platform::Component, public INodeCompletionCheck {
public:
    std::vector<platform::Ref<platform::SceneObject>> ActiveGo;
    std::vector<platform::Ref<platform::SceneObject>> InactiveGo;
    bool Check() override;
};

}  // namespace pelomir
