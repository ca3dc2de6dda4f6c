#pragma once
// Direct placement, shuffles and following.
#include <vector>

#include "engine/EditorEvent.h"
#include "engine/NodeCompleteAction.h"
#include "platform/core/Ref.h"

namespace pelomir {

using ObjectRef = platform::Ref<platform::SceneObject>;

class SetTransformAction : public NodeCompleteAction {
public:
    ObjectRef TargetTransform;
    platform::Vec3 Postition;
    platform::Vec3 Rotation;  // Euler degrees
    platform::Vec3 Scale{1, 1, 1};
    void OnComplete() override;
};

class SetRelativePositionAction : public NodeCompleteAction {
public:
    ObjectRef Item, Target;
    platform::Vec3 Postition;
    void OnComplete() override;
};

class SetParentAction : public NodeCompleteAction {
public:
    ObjectRef target, parent;
    void OnComplete() override;
};

// Puts objects back where they were on its first frame.
class resetPosAction : public NodeCompleteAction {
public:
    std::vector<ObjectRef> trs;
    std::vector<platform::Vec3> poss;
    void OnComplete() override;

protected:
    void OnStart() override;
};

// The objects exchange their positions at random (a permutation of the same places).
class randomExchangePos : public NodeCompleteAction {
public:
    std::vector<ObjectRef> transformList;
    void OnComplete() override;
};

class RandomChangePos : public platform::Component, public IEventReceiver {
public:
    std::vector<ObjectRef> transTargets;
    bool ChangeInStart = true;
    void Change();
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

protected:
    void OnStart() override;
};

class SetFanXiangAction : public NodeCompleteAction {
public:
    struct ObjPair {
        ObjectRef Liang;  // lit look
        ObjectRef An;     // unlit look
    };
    std::vector<ObjPair> ObjPairList;
    void OnComplete() override;
};

// Moves src by every displacement of des, keeping their offset.
class FollowAction : public platform::Component {
public:
    ObjectRef src, des;

protected:
    void OnStart() override;
    void Update() override;

private:
    platform::Vec3 last_;
    bool has_ = false;
};

class FollowMove : public platform::Component, public IEventReceiver {
public:
    ObjectRef target;
    float speed = 0;  // world units per second
    bool canMove = true;
    static bool& stopAll();  // halts every FollowMove

    void setCanMove(bool v) { canMove = v; }
    static void setStopAll(bool v) { stopAll() = v; }
    bool InvokeMethod(std::string_view method, const EventCall& call) override;

    static constexpr float ARRIVED = 0.05f;

protected:
    void OnEnable() override;
    void Update() override;
};

// The random insertion both shuffles use: each element, in order, goes to a uniformly
// random index from 0 to the output's current length inclusive.
template <class T>
std::vector<T> RandomInsertion(const std::vector<T>& in);

void RegisterMotionBlockTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
