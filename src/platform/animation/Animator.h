#pragma once
// A named-state animator: layers of states (each playing a clip), transitions on
// parameters (float, int, bool, trigger) and exit times, a speed, and a "finished"
// notice when a state that does not loop reaches its end. The graph is a settings
// asset (type "AnimatorController"); see docs/content-format.md.
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace pelomir::platform {

enum class AnimParamType { Float, Int, Bool, Trigger };
enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimParam {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float value = 0;  // the default
};

struct AnimCondition {
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    std::string from;  // empty: from any state (never into the state it is in)
    std::string to;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the state at which it may leave
};

struct AnimState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    bool loop = false;  // loop this state (whatever the clip says)
};

struct AnimLayer {
    std::string name;
    std::string defaultState;  // empty: the first state
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
};

class AnimatorController : public SettingsAsset {
public:
    std::vector<AnimParam> parameters;
    std::vector<AnimLayer> layers;
};

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1;

    float Speed() const { return speed; }
    void SetSpeed(float s) { speed = s; }

    // Plays `state` on `layer` (-1: the first layer that has it) at a normalised time
    // (NaN: from its start). Poses at once. False when no layer has it.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = std::numeric_limits<float>::quiet_NaN());

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool v);
    void SetFloat(std::string_view name, float v);
    void SetInteger(std::string_view name, int v);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    const std::string& CurrentState(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const { return CurrentState(layer) == state; }
    float NormalizedTime(int layer = 0) const;

    // (layer, state) when a state that does not loop reaches its end.
    Signal<int, const std::string&>& StateFinished() { return finished_; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void Update() override;

private:
    struct LayerRun {
        const AnimLayer* def = nullptr;
        const AnimState* state = nullptr;
        float time = 0;
        bool finishedSent = false;
    };
    struct Param {
        AnimParamType type;
        float value;
    };
    void Build();
    void Enter(LayerRun& run, const AnimState* state, float normalizedTime);
    const AnimState* FindState(const AnimLayer& l, std::string_view name) const;
    bool Passes(const AnimTransition& t, const LayerRun& run) const;
    void Consume(const AnimTransition& t);
    void Pose(LayerRun& run);
    float LengthOf(const LayerRun& run) const;
    Param* FindParam(std::string_view name, AnimParamType type, const char* what);
    const Param* FindParam(std::string_view name) const;

    std::vector<LayerRun> layers_;
    std::map<std::string, Param, std::less<>> params_;
    bool built_ = false;
    const AnimatorController* builtFor_ = nullptr;
    Signal<int, const std::string&> finished_;
};

void RegisterAnimationTypes(TypeRegistry& registry);

}  // namespace pelomir::platform
