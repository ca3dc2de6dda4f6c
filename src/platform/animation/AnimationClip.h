#pragma once
// A keyframed clip, authored as a settings asset (type "AnimationClip"). Tracks drive
// a property of the object at `path` below the player's object ("" or "." = itself).
// See docs/content-format.md.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/TypeRegistry.h"

namespace pelomir::platform {

class SceneObject;

enum class AnimProperty { Position, Rotation, Scale, Color, Alpha, Active, Sprite };
enum class AnimEase { Linear, Step, EaseInOut };

struct AnimKey {
    float t = 0;
    std::vector<float> v;  // position/scale 2-3, rotation 1 (z) or 3, color 3-4, alpha 1, active 1
    AssetKey sprite;       // sprite tracks
    AnimEase ease = AnimEase::Linear;  // towards the next key
};

struct AnimTrack {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;
};

class AnimationClip : public SettingsAsset {
public:
    std::string name;    // empty: the last part of the asset key
    float length = 0;    // seconds; 0 = the time of the last key
    bool loop = false;
    std::vector<AnimTrack> tracks;

    const std::string& Name() const;
    float Length() const;
    // Poses the objects below `root` as at `seconds` (clamped into the clip).
    void Apply(SceneObject& root, float seconds) const;

private:
    void Prepare() const;
    mutable bool prepared_ = false;
    mutable std::string resolvedName_;
    mutable float resolvedLength_ = 0;
};

void RegisterAnimationClipTypes(TypeRegistry& registry);

}  // namespace pelomir::platform
