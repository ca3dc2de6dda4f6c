#pragma once
// Showing one child of a group, cloning an object, counting shown children, images
// that let touches through their clear pixels, and an object that shows itself.
#include <cstdint>
#include <vector>

#include "engine/INodeCompletionCheck.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir::platform {
class Image;
}

namespace pelomir {

// Hides the first shown child of parent and shows the next one (the first after the
// last). With no child shown nothing changes.
class ShowNextChildAction : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> parent;
    void OnComplete() override;
};

// Hides every child, then shows one chosen at random (possibly the one shown before).
// A parent without children fails the run.
class ShowRandomChildAction : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> Parent;
    void OnComplete() override;
};

// A copy of Go under Parent at Pos's world position, shown; with RandomAngle turned
// by a whole number of degrees from 0 to 359.
class CloneSceneObject : public NodeCompleteAction {
public:
    platform::Ref<platform::SceneObject> Go, Pos, Parent;
    bool RandomAngle = false;
    void OnComplete() override;
};

// Complete when the number of direct children whose own active flag is set lies in
// [minCount, maxCount].
class ChildActiveCountCheck : public platform::Component, public INodeCompletionCheck {
public:
    platform::Ref<platform::SceneObject> target;
    int32_t minCount = 0, maxCount = 0;
    bool Check() override;
};

// Touches on pixels of these images with an opacity below one half pass through.
class SetImageAlpha : public platform::Component {
public:
    static constexpr float THRESHOLD = 0.5f;
    std::vector<platform::Ref<platform::Image>> images;

protected:
    void OnCreate() override;
};

// Makes its own object active when created.
class TimeReadyActive : public platform::Component {
protected:
    void OnCreate() override;
};

}  // namespace pelomir
