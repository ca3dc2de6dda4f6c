#pragma once
// Sound: clips loaded from content (WAV or OGG) and AudioSource components that play
// them. Two backends: SDL2_mixer, and a silent one for headless runs and machines
// without a sound card, which plays in time with the frame clock and records what
// played at which volume (tests assert on it). Opening fails soft: when the mixer
// cannot open, the silent backend takes over after one log line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Result.h"

namespace pelomir::platform {

class AudioBackend;

struct AudioClip {
    std::string key;               // content key, "sound/click"
    std::filesystem::path path;
    double length = 0;             // seconds
    std::shared_ptr<void> native;  // the backend's decoded data (mixer), or none
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// One start of a clip, as the silent backend records it.
struct PlayRecord {
    std::string clip;
    float volume;
    bool loop;
    uint64_t frame;
};

enum class AudioBackendKind { Silent, Mixer };

class AudioSource;

class AudioSystem {
public:
    // The context's audio (silent until Open is called).
    static AudioSystem& Current();
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Main thread, at start-up. `wantDevice` false (headless) keeps the silent backend.
    // Returns the backend in use; never fails.
    AudioBackendKind Open(bool wantDevice);
    AudioBackendKind Kind() const;

    // content/<key>.wav or .ogg, decoded once per key. Fails with the file named.
    Result<AudioClipPtr> LoadClip(std::string_view key);
    // Reads a clip's length in seconds from a WAV or Ogg Vorbis file's headers.
    static Result<double> ReadLength(const std::filesystem::path& path);

    // The application paused (focus lost): every voice holds where it is.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Everything started since the last ClearRecords (both backends record).
    const std::vector<PlayRecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }
    // Sources and one-shots sounding now, for tests and the debug strip.
    size_t SoundingCount() const;

    // Internal, for AudioSource.
    void Attach(AudioSource& s);
    void Detach(AudioSource& s);
    AudioBackend& Backend() { return *backend_; }
    void Record(const AudioClip& clip, float volume, bool loop);

private:
    void Sync(double unscaledDt);

    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, AudioClipPtr, std::less<>> clips_;
    std::vector<AudioSource*> sources_;
    std::vector<PlayRecord> records_;
    Connection frameHandler_;
    bool paused_ = false;
};

// Plays one clip at a time (plus any number of one-shots). State changes take effect
// on the device once per frame, so "play, then set loop" in one frame is one start.
class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool playOnCreate = false;

    float Volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }

    void Play();      // from the start
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    // Seconds into the clip (wraps when looping).
    double Position() const { return position_; }
    // Fire and forget at Volume() * volumeScale; stops with the source.
    void PlayOneShot(AudioClipPtr oneShot, float volumeScale = 1);

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    enum class State { Stopped, Playing, Paused };
    struct Voice {
        int id = -1;  // backend voice, -1 = not started yet
        AudioClipPtr clip;
        float scale = 1;
        double position = 0;
    };
    void Sync(AudioSystem& sys, double dt);
    void Silence(AudioSystem& sys);

    float volume_ = 1;
    bool loop_ = false;
    State state_ = State::Stopped;
    bool restart_ = false;
    double position_ = 0;
    int voice_ = -1;
    float sentVolume_ = -1;
    bool sentPaused_ = false;
    bool sentLoop_ = false;
    bool attached_ = false;
    std::vector<Voice> oneShots_;
};

// Internal: what a backend must do. Voices are ids; a finished voice reports !Playing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind Kind() const = 0;
    virtual Result<std::shared_ptr<void>> Decode(const std::filesystem::path& path) = 0;
    virtual int Start(const AudioClip& clip, float volume, bool loop) = 0;  // -1 on failure
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual void Stop(int voice) = 0;
    // Lets a looping voice end after its current pass (or loop again).
    virtual void SetLoop(int voice, bool loop, double position, double length) = 0;
    virtual bool Playing(int voice) const = 0;
    virtual void Advance(double dt) = 0;
    virtual void PauseAll(bool paused) = 0;
};

}  // namespace pelomir::platform
