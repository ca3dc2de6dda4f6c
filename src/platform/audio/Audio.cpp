/*
 * Plays clips through a replaceable backend, starting with a silent one that Open may exchange for
 * the mixer. Sources mostly record what is wanted (state, restart flag, volume, loop), and one
 * Sync per frame in the Render phase turns that into backend calls. Stop, disabling and
 * destruction act on the backend at once. AudioSystem keeps raw pointers to attached sources, so a
 * source has to detach before it dies. A voice id of -1 means that no voice exists yet.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "platform/audio/MixerBackend.h"
#include "platform/core/Context.h"
#include "platform/core/Template.h"
#include "platform/log/Log.h"
#include "platform/time/FrameLoop.h"

namespace pelomir::platform {

namespace {

// Plays nothing, in step with the frame clock: a voice ends when its clip's length
// has passed, so code that waits for sounds behaves as with a device.
class SilentBackend final : public AudioBackend {
public:
    AudioBackendKind Kind() const override { return AudioBackendKind::Silent; }
    // Succeeds with a null native handle, since this backend needs nothing but the clip's length.
    Result<std::shared_ptr<void>> Decode(const std::filesystem::path&) override { return std::shared_ptr<void>(); }
    int Start(const AudioClip& clip, float volume, bool loop) override {
        // Ids start at 1 and are not reused, so a call with the id of an ended voice finds nothing
        // and has no effect.
        int id = ++next_;
        voices_[id] = {clip.length, loop, 0, volume, false};
        return id;
    }
    void SetVolume(int voice, float volume) override {
        if (auto* v = Find(voice)) v->volume = volume;
    }
    void SetPaused(int voice, bool paused) override {
        if (auto* v = Find(voice)) v->paused = paused;
    }
    void Stop(int voice) override { voices_.erase(voice); }
    // The position and length arguments are ignored because each voice tracks its own. Turning the
    // loop off lets the current pass run to its end.
    void SetLoop(int voice, bool loop, double, double) override {
        if (auto* v = Find(voice)) v->loop = loop;
    }
    bool Playing(int voice) const override { return voices_.count(voice) != 0; }
    void PauseAll(bool paused) override { allPaused_ = paused; }
    void Advance(double dt) override {
        if (allPaused_) return;
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            if (!v.paused) v.position += dt;
            // A clip of length 0 that does not loop ends on the first advance, even with a dt of
            // 0.
            if (v.position >= v.length && !v.loop) {
                it = voices_.erase(it);
                continue;
            }
            // Wrapping keeps the overshoot: a 2 s loop at 1.9 s advanced by 0.3 s lands at 0.2 s.
            // The length test avoids fmod by zero, which would give NaN.
            if (v.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
            ++it;
        }
    }

private:
    struct Voice {
        double length;
        bool loop;
        double position;
        float volume;
        bool paused;
    };
    Voice* Find(int id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    std::map<int, Voice> voices_;
    int next_ = 0;
    bool allPaused_ = false;
};

// Built byte by byte, so neither alignment nor the host's byte order matters: 44 AC 00 00 (hex)
// gives 44100. The top byte is widened to unsigned first, because a value of 128 or more would
// shift into the sign bit of an int.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t Le64(const unsigned char* p) { return Le32(p) | (uint64_t(Le32(p + 4)) << 32); }

}  // namespace

// Works out a length in seconds from the headers without decoding any sound. The whole file is
// read into memory, and the contents decide the format, not the extension.
Result<double> AudioSystem::ReadLength(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path.string() + ": cannot open");
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bad = [&](const char* why) { return Fail(path.string() + ": " + why); };
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0) {
        uint32_t byteRate = 0;
        size_t at = 12;
        while (at + 8 <= b.size()) {
            uint32_t size = Le32(&b[at + 4]);
            const unsigned char* body = &b[at + 8];
            // The byte rate sits 8 bytes into the format chunk. It has to be known before the data
            // chunk, whose length is divided by it.
            if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= b.size()) byteRate = Le32(body + 8);
            if (std::memcmp(&b[at], "data", 4) == 0) {
                if (byteRate == 0) return bad("WAV data before its format");
                // The declared size is capped at what the file really holds, so a truncated file
                // reports its actual length. 88200 bytes at 176400 bytes per second give 0.5 s.
                size_t have = std::min<size_t>(size, b.size() - at - 8);
                return static_cast<double>(have) / byteRate;
            }
            // Chunks are padded to an even size: one of 5 bytes moves on by 8 + 5 + 1 = 14.
            at += 8 + size + (size & 1);
        }
        return bad("WAV without data");
    }
    if (b.size() >= 58 && std::memcmp(b.data(), "OggS", 4) == 0) {
        // First page: the Vorbis identification header carries the sample rate.
        size_t segs = b[26];
        // The page header is 27 bytes plus one byte per segment. With one segment the packet
        // starts at 28 and its sample rate at 40.
        size_t packet = 27 + segs;
        if (packet + 16 > b.size() || b[packet] != 1 || std::memcmp(&b[packet + 1], "vorbis", 6) != 0)
            return bad("Ogg stream is not Vorbis");
        uint32_t rate = Le32(&b[packet + 12]);
        // The rate is the divisor below: a final position of 96000 samples at 48000 Hz is 2 s.
        if (rate == 0) return bad("Vorbis sample rate 0");
        // The last page's granule position is the stream's length in samples.
        for (size_t at = b.size() - 27; at > 0; --at)
            if (std::memcmp(&b[at], "OggS", 4) == 0) return static_cast<double>(Le64(&b[at + 6])) / rate;
        // The backward search stops before offset 0, so a file holding just its first page ends
        // here.
        return bad("Ogg without pages");
    }
    return bad("neither WAV nor Ogg Vorbis");
}

AudioSystem& AudioSystem::Current() { return Context::Current().Service<AudioSystem>(); }

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentBackend>()) {
    // Before drawing, after everything that may start or stop a sound this frame.
    frameHandler_ = FrameLoop::Current().Add(Phase::Render, [this](const Tick& t) { Sync(t.unscaledDt); }, -1000);
}

AudioSystem::~AudioSystem() {
    // A source that outlives the system then skips its backend calls in Stop, OnDisable and
    // OnDestroy.
    for (AudioSource* s : sources_) s->attached_ = false;
    clips_.clear();
}

AudioBackendKind AudioSystem::Open(bool wantDevice) {
    if (!wantDevice || backend_->Kind() == AudioBackendKind::Mixer) return backend_->Kind();
    std::string why;
    auto mixer = OpenMixerBackend(why);
    if (!mixer) {
        LogInfo("audio", "no sound device ({}); the game plays silently", why);
        return backend_->Kind();
    }
    // Must come before the swap, since voice ids belong to the old backend. Silence also marks
    // playing and paused sources for restart, so the next Sync starts them on the new one;
    // one-shots are discarded.
    for (AudioSource* s : sources_) s->Silence(*this);
    clips_.clear();  // decoded for the old backend
    backend_ = std::move(mixer);
    // The new backend has to be told of a pause that was set before it existed.
    backend_->PauseAll(paused_);
    LogInfo("audio", "sound device open (SDL2_mixer)");
    return backend_->Kind();
}

AudioBackendKind AudioSystem::Kind() const { return backend_->Kind(); }

// Clips are cached by key once length and decoding have both succeeded. A failure is not cached,
// so the next call tries again. When both files exist, .wav wins over .ogg.
Result<AudioClipPtr> AudioSystem::LoadClip(std::string_view key) {
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    Content& content = Content::Current();
    std::filesystem::path path;
    for (const char* ext : {".wav", ".ogg"})
        if (content.Exists(key, ext)) {
            path = content.PathOf(key, ext);
            break;
        }
    if (path.empty()) return Fail(std::string(key) + ": no .wav or .ogg clip under " + content.Root().string());
    auto length = ReadLength(path);
    if (!length.ok()) return length.failure();
    auto native = backend_->Decode(path);
    if (!native.ok()) return native.failure();
    auto clip = std::make_shared<AudioClip>();
    clip->key = std::string(key);
    clip->path = path;
    clip->length = *length;
    clip->native = std::move(*native);
    clips_.emplace(std::string(key), clip);
    return AudioClipPtr(clip);
}

size_t AudioSystem::SoundingCount() const {
    size_t n = 0;
    // One-shots count from the moment they are queued, before Sync has given them a voice.
    for (const AudioSource* s : sources_) n += (s->IsPlaying() ? 1 : 0) + s->oneShots_.size();
    return n;
}

void AudioSystem::Attach(AudioSource& s) {
    if (s.attached_) return;
    s.attached_ = true;
    sources_.push_back(&s);
}

void AudioSystem::Detach(AudioSource& s) {
    if (!s.attached_) return;
    s.attached_ = false;
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

void AudioSystem::Record(const AudioClip& clip, float volume, bool loop) {
    uint64_t frame = FrameLoop::Current().FrameCount();
    records_.push_back({clip.key, volume, loop, frame});
}

void AudioSystem::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    backend_->PauseAll(paused);
}

void AudioSystem::Sync(double dt) {
    if (paused_) dt = 0;  // sources hold their positions too
    // The backend moves first, so a silent voice that ends in this step is noticed by its source
    // in the same Sync. Voices started below get their first step next frame.
    backend_->Advance(dt);
    auto sources = sources_;  // a sync never attaches, but stay safe
    for (AudioSource* s : sources) s->Sync(*this, dt);
}

// --- AudioSource ---

void AudioSource::SetVolume(float v) { volume_ = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f); }

// Starts nothing itself. Several calls within one frame lead to a single start in Sync, and a call
// during playback restarts the clip from the beginning.
void AudioSource::Play() {
    AudioSystem::Current().Attach(*this);
    state_ = State::Playing;
    restart_ = true;
    position_ = 0;
}

void AudioSource::Stop() {
    if (attached_ && voice_ != -1) AudioSystem::Current().Backend().Stop(voice_);
    voice_ = -1;
    state_ = State::Stopped;
    restart_ = false;
    position_ = 0;
}

void AudioSource::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::UnPause() {
    if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::PlayOneShot(AudioClipPtr oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioSystem::Current().Attach(*this);
    // The id of -1 marks it as waiting for the next Sync. Each call adds its own entry, so
    // one-shots overlap each other and the main clip.
    oneShots_.push_back({-1, std::move(oneShot), std::clamp(volumeScale, 0.0f, 1.0f), 0});
}

void AudioSource::OnCreate() {
    AudioSystem::Current().Attach(*this);
    if (playOnCreate && clip) Play();
}

void AudioSource::OnDisable() {
    if (attached_) Silence(AudioSystem::Current());
    // Set after Silence, which may have raised restart_. Sync ignores that flag while the state is
    // Stopped, so enabling the source again does not resume the sound.
    state_ = State::Stopped;
}

void AudioSource::OnDestroy() {
    if (!attached_) return;
    AudioSystem& sys = AudioSystem::Current();
    Silence(sys);
    sys.Detach(*this);
}

void AudioSource::Silence(AudioSystem& sys) {
    if (voice_ != -1) sys.Backend().Stop(voice_);
    voice_ = -1;
    for (auto& v : oneShots_)
        if (v.id != -1) sys.Backend().Stop(v.id);
    oneShots_.clear();
    // The state is left alone and a restart begins at position 0, so a paused source comes back
    // paused at the start of its clip.
    restart_ = state_ == State::Playing || state_ == State::Paused;
    sentPaused_ = false;
}

void AudioSource::Sync(AudioSystem& sys, double dt) {
    AudioBackend& be = sys.Backend();
    // Covers both a fresh Play and a source whose voice was taken away by Silence.
    if (state_ != State::Stopped && (restart_ || voice_ == -1)) {
        if (voice_ != -1) be.Stop(voice_);
        voice_ = -1;
        restart_ = false;
        sentPaused_ = false;
        if (clip) voice_ = be.Start(*clip, volume_, loop_);
        if (voice_ == -1) {
            // With no clip, or when the backend cannot start it, the source stops instead of
            // trying again every frame.
            state_ = State::Stopped;
        } else {
            sys.Record(*clip, volume_, loop_);
            sentVolume_ = volume_;
            sentLoop_ = loop_;
            position_ = 0;
            // A source paused before its first Sync still gets a voice, which is paused straight
            // away so that UnPause has something to resume.
            if (state_ == State::Paused) {
                be.SetPaused(voice_, true);
                sentPaused_ = true;
            }
        }
    } else if (voice_ != -1) {
        // The backend has ended the voice by itself, normally because the clip ran out.
        if (!be.Playing(voice_)) {
            voice_ = -1;
            state_ = State::Stopped;
            position_ = 0;
        } else {
            // The position is counted here, not asked of the backend. At 2.9 s of a 3 s clip, a
            // step of 0.2 s gives 0.1 s when looping and 3 s otherwise.
            if (state_ == State::Playing) {
                position_ += dt;
                if (clip && clip->length > 0 && position_ >= clip->length)
                    position_ = loop_ ? std::fmod(position_, clip->length) : clip->length;
            }
            // The sent values hold what the backend was last told, so calls go out on changes
            // alone.
            if (volume_ != sentVolume_) {
                be.SetVolume(voice_, volume_);
                sentVolume_ = volume_;
            }
            if (loop_ != sentLoop_) {
                be.SetLoop(voice_, loop_, position_, clip ? clip->length : 0);
                sentLoop_ = loop_;
            }
            bool paused = state_ == State::Paused;
            if (paused != sentPaused_) {
                be.SetPaused(voice_, paused);
                sentPaused_ = paused;
            }
        }
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        if (it->id == -1) {
            // The volume is fixed at the start: a source at 0.5 with a scale of 0.8 plays at 0.4,
            // and later volume changes do not reach it. Pausing the source does not pause its
            // one-shots either.
            it->id = be.Start(*it->clip, volume_ * it->scale, false);
            if (it->id == -1) {
                it = oneShots_.erase(it);
                continue;
            }
            sys.Record(*it->clip, volume_ * it->scale, false);
        } else if (!be.Playing(it->id)) {
            it = oneShots_.erase(it);
            continue;
        }
        ++it;
    }
}

}  // namespace pelomir::platform
