/*
 * Keeps one current clip and a running time, and poses the owner by applying the clip at that
 * time. Both Play overloads, Rewind and SetTime pose at once, while Update advances the time as
 * long as the player is playing. Stop clears just the playing flag, so time and pose stay.
 */
#include "platform/animation/ClipPlayer.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace pelomir::platform {

void ClipPlayer::OnEnable() {
    if (playAutomatically && clip) Play();
}

bool ClipPlayer::Play() {
    if (!clip) {
        LogWarn("animation", "{}: no default clip to play", Owner().Path());
        return false;
    }
    current_ = clip;
    time_ = 0;
    playing_ = true;
    current_->Apply(Owner(), 0);
    return true;
}

bool ClipPlayer::Play(std::string_view name) {
    std::shared_ptr<AnimationClip> found;
    if (clip && clip->Name() == name) found = clip;
    // The default clip wins over a listed one of the same name, and null entries are skipped.
    for (auto& c : clips)
        if (!found && c && c->Name() == name) found = c;
    if (!found) {
        LogWarn("animation", "{}: no clip named '{}'", Owner().Path(), name);
        return false;
    }
    current_ = found;
    time_ = 0;
    playing_ = true;
    current_->Apply(Owner(), 0);
    return true;
}

void ClipPlayer::Stop() { playing_ = false; }

void ClipPlayer::Rewind() {
    time_ = 0;
    if (current_) current_->Apply(Owner(), 0);
}

bool ClipPlayer::IsPlaying(std::string_view name) const { return playing_ && current_ && current_->Name() == name; }

void ClipPlayer::SetTime(float seconds) {
    time_ = seconds;
    if (current_) current_->Apply(Owner(), current_->loop && current_->Length() > 0 ? std::fmod(time_, current_->Length()) : time_);
}

void ClipPlayer::Update() {
    if (!playing_ || !current_) return;
    auto keep = current_;  // a finished handler may start another clip
    float len = keep->Length();
    time_ += Time::Current().DeltaTime() * speed;
    // The stored time keeps growing and just the applied time wraps: 4.5 s into a 2 s clip poses
    // at 0.5 s.
    if (keep->loop && len > 0) {
        keep->Apply(Owner(), std::fmod(time_, len));
        return;
    }
    if (time_ >= len) {
        time_ = len;
        keep->Apply(Owner(), len);
        // Cleared before the signal, so a handler that calls Play leaves the player playing.
        playing_ = false;
        finished_.Emit(keep->Name());
        return;
    }
    keep->Apply(Owner(), time_);
}

}  // namespace pelomir::platform
