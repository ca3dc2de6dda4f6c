#include "platform/animation/AnimationClip.h"

#include <algorithm>

#include "platform/animation/AnimationTarget.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace pelomir::platform {

namespace {

size_t Arity(AnimProperty p) {
    switch (p) {
        case AnimProperty::Position:
        case AnimProperty::Scale: return 2;  // at least; 3 sets z too
        case AnimProperty::Rotation:
        case AnimProperty::Alpha:
        case AnimProperty::Active: return 1;
        case AnimProperty::Color: return 3;
        case AnimProperty::Sprite: return 0;
    }
    return 0;
}

float Eased(AnimEase e, float u) {
    switch (e) {
        case AnimEase::Linear: return u;
        case AnimEase::Step: return 0;
        case AnimEase::EaseInOut: return u * u * (3 - 2 * u);
    }
    return u;
}

// The value of a track at t, component by component; `k` receives the key in force.
std::vector<float> Sample(const AnimTrack& tr, float t, const AnimKey*& k) {
    const auto& keys = tr.keys;
    if (t <= keys.front().t) {
        k = &keys.front();
        return keys.front().v;
    }
    if (t >= keys.back().t) {
        k = &keys.back();
        return keys.back().v;
    }
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& a) { return x < a.t; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    k = &a;
    float span = b.t - a.t;
    float u = span > 0 ? Eased(a.ease, (t - a.t) / span) : 0;
    std::vector<float> out(a.v.size());
    for (size_t i = 0; i < out.size(); ++i) {
        float bv = i < b.v.size() ? b.v[i] : a.v[i];
        out[i] = a.v[i] + (bv - a.v[i]) * u;
    }
    return out;
}

}  // namespace

void AnimationClip::Prepare() const {
    if (prepared_) return;
    prepared_ = true;
    resolvedName_ = name;
    if (resolvedName_.empty()) {
        auto slash = assetKey.rfind('/');
        resolvedName_ = slash == std::string::npos ? assetKey : assetKey.substr(slash + 1);
    }
    float last = 0;
    auto& self = const_cast<AnimationClip&>(*this);
    for (size_t i = 0; i < self.tracks.size(); ++i) {
        AnimTrack& tr = self.tracks[i];
        std::stable_sort(tr.keys.begin(), tr.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.t < b.t; });
        size_t need = Arity(tr.property);
        auto bad = std::remove_if(tr.keys.begin(), tr.keys.end(), [&](const AnimKey& k) { return k.v.size() < need; });
        if (bad != tr.keys.end()) {
            LogError("animation", "{}: tracks/{}: keys need at least {} values; those keys are skipped", assetKey, i, need);
            tr.keys.erase(bad, tr.keys.end());
        }
        if (!tr.keys.empty()) last = std::max(last, tr.keys.back().t);
    }
    resolvedLength_ = length > 0 ? length : last;
}

const std::string& AnimationClip::Name() const {
    Prepare();
    return resolvedName_;
}

float AnimationClip::Length() const {
    Prepare();
    return resolvedLength_;
}

void AnimationClip::Apply(SceneObject& root, float t) const {
    Prepare();
    t = std::clamp(t, 0.0f, resolvedLength_);
    for (const AnimTrack& tr : tracks) {
        if (tr.keys.empty()) continue;
        SceneObject* o = tr.path.empty() ? &root : root.Find(tr.path);
        if (!o) continue;  // a missing part of the tree is skipped, as the editor would
        const AnimKey* k = nullptr;
        std::vector<float> v = Sample(tr, t, k);
        Transform& x = o->GetTransform();
        switch (tr.property) {
            case AnimProperty::Position: {
                Vec3 p = x.LocalPosition();
                x.SetLocalPosition({v[0], v[1], v.size() > 2 ? v[2] : p.z});
                break;
            }
            case AnimProperty::Rotation: {
                Vec3 e = x.LocalEulerAngles();
                x.SetLocalEulerAngles(v.size() >= 3 ? Vec3{v[0], v[1], v[2]} : Vec3{e.x, e.y, v[0]});
                break;
            }
            case AnimProperty::Scale: {
                Vec3 s = x.LocalScale();
                x.SetLocalScale({v[0], v[1], v.size() > 2 ? v[2] : s.z});
                break;
            }
            case AnimProperty::Color: {
                Color c{v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f};
                Color old;
                for (AnimationTarget* tg : o->GetComponents<AnimationTarget>())
                    if (tg->AnimGetColor(old)) tg->AnimSetColor(c);
                break;
            }
            case AnimProperty::Alpha: {
                float old;
                for (AnimationTarget* tg : o->GetComponents<AnimationTarget>())
                    if (tg->AnimGetAlpha(old)) {
                        tg->AnimSetAlpha(v[0]);
                        break;
                    }
                break;
            }
            case AnimProperty::Active: {
                bool on = k->v[0] != 0;  // a flag does not blend
                if (o->ActiveSelf() != on) o->SetActive(on);
                break;
            }
            case AnimProperty::Sprite:
                for (AnimationTarget* tg : o->GetComponents<AnimationTarget>())
                    if (tg->AnimSetSprite(k->sprite)) break;
                break;
        }
    }
}

void RegisterAnimationClipTypes(TypeRegistry& reg) {
    reg.AddEnum<AnimProperty>("AnimProperty", {{"position", AnimProperty::Position},
                                               {"rotation", AnimProperty::Rotation},
                                               {"scale", AnimProperty::Scale},
                                               {"color", AnimProperty::Color},
                                               {"alpha", AnimProperty::Alpha},
                                               {"active", AnimProperty::Active},
                                               {"sprite", AnimProperty::Sprite}});
    reg.AddEnum<AnimEase>("AnimEase", {{"Linear", AnimEase::Linear}, {"Step", AnimEase::Step}, {"EaseInOut", AnimEase::EaseInOut}});
    reg.AddRecord<AnimKey>("AnimKey", {Field("t", &AnimKey::t), Field("v", &AnimKey::v), Field("sprite", &AnimKey::sprite),
                                       Field("ease", &AnimKey::ease)});
    reg.AddRecord<AnimTrack>("AnimTrack", {Field("path", &AnimTrack::path), Field("property", &AnimTrack::property),
                                           Field("keys", &AnimTrack::keys)});
    reg.AddAsset<AnimationClip>("AnimationClip", {Field("name", &AnimationClip::name), Field("length", &AnimationClip::length),
                                                  Field("loop", &AnimationClip::loop), Field("tracks", &AnimationClip::tracks)});
}

}  // namespace pelomir::platform
