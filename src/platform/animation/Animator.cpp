#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/animation/ClipPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

namespace {
const std::string kNoState;
}

void Animator::OnCreate() { Build(); }

void Animator::OnEnable() {
    // Each enable starts the layers over in their default states, as the engine does.
    if (!built_ || builtFor_ != controller.get()) Build();
    for (auto& run : layers_) {
        const AnimLayer& l = *run.def;
        const AnimState* s = l.defaultState.empty() ? (l.states.empty() ? nullptr : &l.states.front()) : FindState(l, l.defaultState);
        if (!s && !l.defaultState.empty())
            LogError("animation", "{}: layer '{}' has no state '{}'", Owner().Path(), l.name, l.defaultState);
        Enter(run, s, 0);
    }
}

void Animator::Build() {
    built_ = true;
    builtFor_ = controller.get();
    layers_.clear();
    params_.clear();
    if (!controller) return;
    for (auto& p : controller->parameters) params_[p.name] = Param{p.type, p.value};
    for (auto& l : controller->layers) layers_.push_back(LayerRun{&l, nullptr, 0, false});
}

const AnimState* Animator::FindState(const AnimLayer& l, std::string_view name) const {
    for (auto& s : l.states)
        if (s.name == name) return &s;
    return nullptr;
}

float Animator::LengthOf(const LayerRun& run) const {
    return run.state && run.state->clip ? run.state->clip->Length() : 0;
}

void Animator::Enter(LayerRun& run, const AnimState* state, float normalizedTime) {
    run.state = state;
    run.time = std::isnan(normalizedTime) ? 0 : normalizedTime * LengthOf(run);
    run.finishedSent = false;
    Pose(run);
}

void Animator::Pose(LayerRun& run) {
    if (!run.state || !run.state->clip) return;
    float len = LengthOf(run);
    float t = run.time;
    bool loops = run.state->loop || run.state->clip->loop;
    if (loops && len > 0) t = std::fmod(t, len);
    run.state->clip->Apply(Owner(), t);
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!built_ || builtFor_ != controller.get()) Build();
    for (int i = 0; i < LayerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        if (const AnimState* s = FindState(*layers_[static_cast<size_t>(i)].def, state)) {
            Enter(layers_[static_cast<size_t>(i)], s, normalizedTime);
            return true;
        }
    }
    LogWarn("animation", "{}: no state '{}' to play", Owner().Path(), state);
    return false;
}

Animator::Param* Animator::FindParam(std::string_view name, AnimParamType type, const char* what) {
    auto it = params_.find(name);
    if (it == params_.end() || it->second.type != type) {
        LogWarn("animation", "{}: no {} parameter '{}'", Owner().Path(), what, name);
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(std::string_view n) {
    if (auto* p = FindParam(n, AnimParamType::Trigger, "trigger")) p->value = 1;
}
void Animator::ResetTrigger(std::string_view n) {
    if (auto* p = FindParam(n, AnimParamType::Trigger, "trigger")) p->value = 0;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (auto* p = FindParam(n, AnimParamType::Bool, "bool")) p->value = v ? 1.0f : 0.0f;
}
void Animator::SetFloat(std::string_view n, float v) {
    if (auto* p = FindParam(n, AnimParamType::Float, "float")) p->value = v;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (auto* p = FindParam(n, AnimParamType::Int, "integer")) p->value = static_cast<float>(v);
}
bool Animator::GetBool(std::string_view n) const {
    auto* p = FindParam(n);
    return p && p->value != 0;
}
float Animator::GetFloat(std::string_view n) const {
    auto* p = FindParam(n);
    return p ? p->value : 0;
}
int Animator::GetInteger(std::string_view n) const {
    auto* p = FindParam(n);
    return p ? static_cast<int>(std::lround(p->value)) : 0;
}

const std::string& Animator::CurrentState(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return kNoState;
    auto* s = layers_[static_cast<size_t>(layer)].state;
    return s ? s->name : kNoState;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    auto& run = layers_[static_cast<size_t>(layer)];
    float len = LengthOf(run);
    return len > 0 ? run.time / len : 0;
}

bool Animator::Passes(const AnimTransition& t, const LayerRun& run) const {
    if (t.hasExitTime) {
        float len = LengthOf(run);
        float n = len > 0 ? run.time / len : 1;
        if (n < t.exitTime) return false;
    }
    if (!t.hasExitTime && t.conditions.empty()) return false;  // would fire every frame
    for (auto& c : t.conditions) {
        const Param* p = FindParam(c.parameter);
        if (!p) return false;
        switch (c.mode) {
            case AnimConditionMode::If:
                if (p->value == 0) return false;
                break;
            case AnimConditionMode::IfNot:
                if (p->value != 0) return false;
                break;
            case AnimConditionMode::Greater:
                if (!(p->value > c.threshold)) return false;
                break;
            case AnimConditionMode::Less:
                if (!(p->value < c.threshold)) return false;
                break;
            case AnimConditionMode::Equals:
                if (p->value != c.threshold) return false;
                break;
            case AnimConditionMode::NotEqual:
                if (p->value == c.threshold) return false;
                break;
        }
    }
    return true;
}

void Animator::Consume(const AnimTransition& t) {
    for (auto& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == AnimParamType::Trigger) it->second.value = 0;
    }
}

void Animator::Update() {
    float dt = Time::Current().DeltaTime() * speed;
    for (size_t i = 0; i < layers_.size(); ++i) {
        LayerRun& run = layers_[i];
        if (!run.state) continue;
        run.time += dt * run.state->speed;
        float len = LengthOf(run);
        bool loops = run.state->loop || (run.state->clip && run.state->clip->loop);
        if (!loops && run.time >= len) {
            run.time = len;
            if (!run.finishedSent && dt != 0) {
                run.finishedSent = true;
                finished_.Emit(static_cast<int>(i), run.state->name);
            }
        }
        // Any-state transitions first, then the current state's own.
        const AnimTransition* take = nullptr;
        for (auto& t : run.def->transitions)
            if (t.from.empty() && t.to != run.state->name && Passes(t, run)) {
                take = &t;
                break;
            }
        if (!take)
            for (auto& t : run.def->transitions)
                if (t.from == run.state->name && Passes(t, run)) {
                    take = &t;
                    break;
                }
        if (take) {
            const AnimState* next = FindState(*run.def, take->to);
            if (!next) {
                LogError("animation", "{}: transition to unknown state '{}'", Owner().Path(), take->to);
            } else {
                Consume(*take);
                Enter(run, next, 0);
                continue;
            }
        }
        Pose(run);
    }
}

void RegisterAnimationTypes(TypeRegistry& reg) {
    RegisterAnimationClipTypes(reg);
    reg.AddEnum<AnimParamType>("AnimParamType", {{"Float", AnimParamType::Float},
                                                 {"Int", AnimParamType::Int},
                                                 {"Bool", AnimParamType::Bool},
                                                 {"Trigger", AnimParamType::Trigger}});
    reg.AddEnum<AnimConditionMode>("AnimConditionMode", {{"If", AnimConditionMode::If},
                                                         {"IfNot", AnimConditionMode::IfNot},
                                                         {"Greater", AnimConditionMode::Greater},
                                                         {"Less", AnimConditionMode::Less},
                                                         {"Equals", AnimConditionMode::Equals},
                                                         {"NotEqual", AnimConditionMode::NotEqual}});
    reg.AddRecord<AnimParam>("AnimParam", {Field("name", &AnimParam::name), Field("type", &AnimParam::type),
                                           Field("value", &AnimParam::value)});
    reg.AddRecord<AnimCondition>("AnimCondition", {Field("parameter", &AnimCondition::parameter),
                                                   Field("mode", &AnimCondition::mode),
                                                   Field("threshold", &AnimCondition::threshold)});
    reg.AddRecord<AnimTransition>("AnimTransition", {Field("from", &AnimTransition::from), Field("to", &AnimTransition::to),
                                                     Field("conditions", &AnimTransition::conditions),
                                                     Field("hasExitTime", &AnimTransition::hasExitTime),
                                                     Field("exitTime", &AnimTransition::exitTime)});
    reg.AddRecord<AnimState>("AnimState", {Field("name", &AnimState::name), Field("clip", &AnimState::clip),
                                           Field("speed", &AnimState::speed), Field("loop", &AnimState::loop)});
    reg.AddRecord<AnimLayer>("AnimLayer", {Field("name", &AnimLayer::name), Field("defaultState", &AnimLayer::defaultState),
                                           Field("states", &AnimLayer::states), Field("transitions", &AnimLayer::transitions)});
    reg.AddAsset<AnimatorController>("AnimatorController", {Field("parameters", &AnimatorController::parameters),
                                                            Field("layers", &AnimatorController::layers)});
    reg.AddComponent<Animator>("Animator", {Field("controller", &Animator::controller), Field("speed", &Animator::speed)});
    reg.AddComponent<ClipPlayer>("ClipPlayer", {Field("clip", &ClipPlayer::clip), Field("clips", &ClipPlayer::clips),
                                                Field("playAutomatically", &ClipPlayer::playAutomatically),
                                                Field("speed", &ClipPlayer::speed)});
}

}  // namespace pelomir::platform
