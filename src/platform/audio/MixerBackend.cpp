/*
 * Plays clips through SDL2_mixer, giving each started clip a voice id that is tied to a mixer
 * channel. OpenMixerBackend brings up SDL audio, the device and 32 channels before it builds the
 * backend, and the backend's destructor takes them down again. Start writes the voice id into
 * owner_ at its channel, and later calls check that entry, mostly through Live, so a stale id
 * cannot touch a channel that now plays another voice. Advance has to run regularly: it restarts
 * voices that were switched to looping and drops finished ones.
 */
#include "platform/audio/MixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "platform/log/Log.h"

namespace pelomir::platform {

namespace {

#if defined(__linux__)
// The sound library under SDL prints every failed probe (a screen of them on a machine
// without a sound card) straight to stderr. Its lines go to our log at debug instead;
// the outcome is one line of ours.
void AlsaToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // `err` may come with either sign, so -2 and 2 give the same error text, and 0 adds none.
    LogDebug("audio", "ALSA {}:{} {}: {}{}", file ? file : "?", line, function ? function : "?", text,
             err ? std::string(" (") + std::strerror(err < 0 ? -err : err) + ")" : std::string());
}

void QuietAlsa() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a missing library or symbol is not looked for again.
    done = true;
    // Kept loaded: SDL opens the same library and finds the handler set.
    void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* sym = ::dlsym(lib, "snd_lib_error_set_handler");
    if (!sym) return;
    SetHandler set;
    // C++ does not guarantee a cast from an object pointer to a function pointer, so the bits are
    // copied.
    std::memcpy(&set, &sym, sizeof set);
    set(&AlsaToLog);
}
#else
void QuietAlsa() {}
#endif

class MixerBackend final : public AudioBackend {
public:
    // Passing -1 only asks for the channel count, so the channels must be allocated before
    // construction. 0 marks a channel without a voice, as ids start at 1.
    MixerBackend() { owner_.assign(static_cast<size_t>(Mix_AllocateChannels(-1)), 0); }
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioBackendKind Kind() const override { return AudioBackendKind::Mixer; }

    Result<std::shared_ptr<void>> Decode(const std::filesystem::path& path) override {
        // Converts the samples to the device's format while loading, so the device must be open
        // first.
        Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
        if (!chunk) return Fail(path.string() + ": " + Mix_GetError());
        return std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    }

    int Start(const AudioClip& clip, float volume, bool loop) override {
        auto* chunk = static_cast<Mix_Chunk*>(clip.native.get());
        if (!chunk) return -1;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch == -1) {
            // Every channel busy: grow, as the game may sound many effects at once.
            int n = Mix_AllocateChannels(-1);
            Mix_AllocateChannels(n * 2);
            // Channels index owner_, so it must grow with them: 32 busy channels become 64, and
            // the retry has free ones to pick from.
            owner_.resize(static_cast<size_t>(n * 2), 0);
            ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
            if (ch == -1) return -1;
        }
        int id = ++next_;
        owner_[static_cast<size_t>(ch)] = id;
        voices_[id] = {ch, chunk, loop, false};
        // A channel keeps the volume set for the clip before it, so each start sets it again.
        Mix_Volume(ch, ToMix(volume));
        return id;
    }

    void SetVolume(int voice, float volume) override {
        if (auto* v = Live(voice)) Mix_Volume(v->channel, ToMix(volume));
    }
    void SetPaused(int voice, bool paused) override {
        if (auto* v = Live(voice)) paused ? Mix_Pause(v->channel) : Mix_Resume(v->channel);
    }
    void Stop(int voice) override {
        if (auto* v = Live(voice)) {
            Mix_HaltChannel(v->channel);
            owner_[static_cast<size_t>(v->channel)] = 0;
        }
        voices_.erase(voice);
    }
    void SetLoop(int voice, bool loop, double position, double length) override {
        Voice* v = Live(voice);
        if (!v || v->loop == loop) return;
        v->loop = loop;
        if (!loop && length > 0) {
            // The mixer fixes the loop count at start: end the voice after this pass.
            int ms = static_cast<int>((length - std::fmod(position, length)) * 1000) + 1;
            // At position 5.5 in a looping 2 second clip, 0.5 seconds of the pass remain, so the
            // channel expires after 501 ms.
            Mix_ExpireChannel(v->channel, ms);
        } else {
            Mix_ExpireChannel(v->channel, -1);
            v->restartWhenDone = true;
        }
    }
    bool Playing(int voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return false;
        const Voice& v = it->second;
        // A voice waiting for its restart counts as playing even though its channel has stopped;
        // otherwise it would look finished before Advance replays it.
        return owner_[static_cast<size_t>(v.channel)] == voice && (Mix_Playing(v.channel) || v.restartWhenDone);
    }
    void PauseAll(bool paused) override { paused ? Mix_Pause(-1) : Mix_Resume(-1); }
    void Advance(double) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            bool mine = owner_[static_cast<size_t>(v.channel)] == it->first;
            if (mine && v.restartWhenDone && !Mix_Playing(v.channel)) {
                // Turned to looping while playing once: go on looping from the start.
                v.restartWhenDone = false;
                Mix_PlayChannel(v.channel, v.chunk, -1);
            }
            // A voice restarted just above passes this test. Paused channels still count as
            // playing for the mixer, so a paused voice is kept.
            if (!mine || !Mix_Playing(v.channel)) {
                it = voices_.erase(it);
                continue;
            }
            ++it;
        }
    }

private:
    struct Voice {
        int channel;
        // Not owned: the clip's shared pointer frees the chunk, so the clip has to outlive the
        // voice.
        Mix_Chunk* chunk;
        bool loop;
        bool restartWhenDone;
    };
    // Adding 0.5 rounds to the nearest step: 0.7 of 128 is 89.6, which becomes 90.
    static int ToMix(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
    Voice* Live(int id) {
        auto it = voices_.find(id);
        if (it == voices_.end() || owner_[static_cast<size_t>(it->second.channel)] != id) return nullptr;
        return &it->second;
    }

    std::map<int, Voice> voices_;
    std::vector<int> owner_;  // channel -> voice id
    int next_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& why) {
    // Must come before SDL's audio start, whose device probes produce the messages.
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The message is copied before the teardown calls, which could replace it.
        why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    return std::make_unique<MixerBackend>();
}

}  // namespace pelomir::platform
