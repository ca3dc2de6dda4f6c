#pragma once
// Plays clips on its object, one at a time, on the scaled frame clock. With
// playAutomatically the default clip starts each time the component is enabled.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace pelomir::platform {

class ClipPlayer : public Component {
public:
    std::shared_ptr<AnimationClip> clip;                // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;  // others, played by name
    bool playAutomatically = true;
    float speed = 1;

    // Starts the default clip (or the named one) from its start. False when there is
    // no such clip.
    bool Play();
    bool Play(std::string_view clipName);
    void Stop();  // stays posed where it was
    void Rewind();
    bool IsPlaying() const { return playing_; }
    bool IsPlaying(std::string_view clipName) const;
    const AnimationClip* Current() const { return current_.get(); }
    float Time() const { return time_; }
    void SetTime(float seconds);
    // Length of the default clip in seconds (0 without one).
    float DefaultClipLength() const { return clip ? clip->Length() : 0; }
    // Raised with the clip's name when a clip that does not loop reaches its end.
    Signal<const std::string&>& Finished() { return finished_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    std::shared_ptr<AnimationClip> current_;
    float time_ = 0;
    bool playing_ = false;
    Signal<const std::string&> finished_;
};

}  // namespace pelomir::platform
