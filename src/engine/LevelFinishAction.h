#pragma once
// The blocks with which a level reports its outcome on OnShowLevelResult, and the
// setup that re-runs a node when the player resets the level.
#include <functional>
#include <string>

#include "engine/INodeCompletionCheck.h"
#include "engine/INodeSetup.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"
#include "platform/rx/Disposable.h"

namespace pelomir {

// Reports a solved level once, or a wrong move each time it runs.
class LevelFinishAction : public NodeCompleteAction {
public:
    bool IsClear = false;
    platform::Ref<platform::SceneObject> PosTr;  // where the mark shows

    // Class-wide: the current level has been reported solved. Reset whenever a
    // LevelFinishAction is created (a new level instance starts unsolved).
    static bool& bCleared();

    void OnComplete() override;

protected:
    void OnCreate() override;
};

// Reports the outcome with the mark where the player touched.
class LevelFinishAtClickAction : public NodeCompleteAction {
public:
    bool IsClear = false;
    bool bCleared = false;

    void OnComplete() override;

protected:
    void OnCreate() override;
};

class LevelCleardCheck : public platform::Component, public INodeCompletionCheck {
public:
    bool bReverse = false;
    bool Check() override;
};

// Re-runs its node on every reset of the level.
class ResetSetup : public platform::Component, public INodeSetup {
public:
    void Setup(NodeController& nc) override;

private:
    platform::rx::Disposable sub_;
};

}  // namespace pelomir
