#include "audio/SoundManager.h"

#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Log.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "save/SaveHandler.h"

namespace pelomir {

using namespace platform;

namespace {
struct SoundState {
    Ref<SoundManager> instance;
};
SoundState& State() { return Context::Current().Service<SoundState>(); }

// Linear volume fade in real seconds; ends exactly on the target.
Routine Fade(Ref<AudioSource> source, float to, float seconds) {
    AudioSource* s = source.Get();
    if (!s) co_return;
    float from = s->Volume();
    double start = Time::Current().RealtimeSinceStartup();
    while (true) {
        co_await NextFrame();
        s = source.Get();
        if (!s) co_return;
        double t = seconds > 0 ? (Time::Current().RealtimeSinceStartup() - start) / seconds : 1;
        if (t >= 1) {
            s->SetVolume(to);
            co_return;
        }
        s->SetVolume(from + (to - from) * static_cast<float>(t));
    }
}
}  // namespace

SoundManager* SoundManager::Instance() {
    Context* ctx = Context::CurrentOrNull();
    if (!ctx) return nullptr;
    auto* s = ctx->Find<SoundState>();
    return s ? s->instance.Get() : nullptr;
}

SoundManager::~SoundManager() = default;

void SoundManager::OnStart() {
    dictAudioClipDefault.OnAfterDeserialize();
    SoundManager* existing = Instance();
    if (existing && existing != this) {
        Owner().Destroy();
        return;
    }
    State().instance = this;
    Owner().KeepAcrossScenes();
    EffectSounds.clear();
    auto& music = Owner().AddComponent<AudioSource>();
    music.clip = Clip(StartBackgroundMusicAudioClip);
    music.playOnCreate = false;
    music.SetLoop(true);
    BackgroundMusic = &music;
    StartRoutine(*this, StartMusicLater());
}

Routine SoundManager::StartMusicLater() {
    co_await Wait(StartDelay);
    SetBackgroundMusicVolume(SaveHandler::GetSystemData<float>(SOUND_BGVOL, DEFAULT_MUSIC_VOLUME));
    SetEffectSoundVolume(SaveHandler::GetSystemData<float>(SOUND_EFFVOL, DEFAULT_EFFECT_VOLUME));
    if (AudioSource* m = BackgroundMusic.Get(); m && m->clip) m->Play();
}

AudioClipPtr SoundManager::Clip(const AssetKey& key) const {
    if (key.empty()) return nullptr;
    auto clip = AudioSystem::Current().LoadClip(key.key);
    if (!clip.ok()) {
        LogWarn("audio", "{}: {}", Owner().Path(), clip.error());
        return nullptr;
    }
    return *clip;
}

float SoundManager::BackgroundMusicVolume() const {
    const AudioSource* m = BackgroundMusic.Get();
    return m ? m->Volume() : 0;
}

void SoundManager::SetBackgroundMusicVolume(float v) {
    if (AudioSource* m = BackgroundMusic.Get()) m->SetVolume(v);
}

void SoundManager::SetEffectSoundVolume(float v) {
    effectSoundVolume = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
    for (auto& s : EffectSounds)
        if (AudioSource* p = s.Get()) p->SetVolume(effectSoundVolume);
}

void SoundManager::Save() {
    SaveHandler::SetSystemData<float>(SOUND_BGVOL, BackgroundMusicVolume(), true);
    SaveHandler::SetSystemData<float>(SOUND_EFFVOL, effectSoundVolume, true);
    SaveHandler::ApplyChangesToDatabase();
}

void SoundManager::Undo() {
    SetBackgroundMusicVolume(SaveHandler::GetSystemData<float>(SOUND_BGVOL, DEFAULT_MUSIC_VOLUME));
    SetEffectSoundVolume(SaveHandler::GetSystemData<float>(SOUND_EFFVOL, DEFAULT_EFFECT_VOLUME));
}

void SoundManager::Mute() {
    // A muted game comes back at full volume, not at the defaults.
    SetBackgroundMusicVolume(BackgroundMusicVolume() == 0 ? 1.0f : 0.0f);
    SetEffectSoundVolume(effectSoundVolume == 0 ? 1.0f : 0.0f);
    Save();
}

void SoundManager::PlayBackgroundMusic(AudioClipPtr ac, float fadeTime) {
    StartRoutine(*this, SwapMusic(std::move(ac), fadeTime));
}

Routine SoundManager::SwapMusic(AudioClipPtr ac, float fadeTime) {
    float v = BackgroundMusicVolume();
    double wait = std::ceil(static_cast<double>(fadeTime) * 1000) / 1000;
    StartRoutine(*this, Fade(BackgroundMusic, 0, fadeTime));
    co_await WaitRealtime(wait);
    if (AudioSource* m = BackgroundMusic.Get()) {
        m->clip = std::move(ac);
        m->Play();
    }
    StartRoutine(*this, Fade(BackgroundMusic, v, fadeTime));
    co_await WaitRealtime(wait);
}

void SoundManager::StopBackgroundMusic() {
    if (AudioSource* m = BackgroundMusic.Get()) m->Stop();
}

void SoundManager::PlaySoundEffect(AudioClipPtr ac, bool isLooping) {
    AudioSource* source = nullptr;
    for (auto& s : EffectSounds)
        if (AudioSource* p = s.Get(); p && !p->IsPlaying()) {
            source = p;
            break;
        }
    if (!source) {
        source = &Owner().AddComponent<AudioSource>();
        source->playOnCreate = false;
        EffectSounds.emplace_back(source);
    }
    source->clip = std::move(ac);
    source->SetVolume(effectSoundVolume);
    source->Play();
    source->SetLoop(isLooping);
}

void SoundManager::PlaySoundEffect(AudioTypeDefault audioTypeDefault) {
    const AssetKey* key = dictAudioClipDefault.Find(audioTypeDefault);
    if (!key) return;
    if (AudioClipPtr clip = Clip(*key)) PlaySoundEffect(clip, false);
}

void SoundManager::PlayButtonSound() { PlaySoundEffect(AudioTypeDefault::Audio_Click); }

void SoundManager::StopPlayingSoundEffect(AudioClipPtr ac, float fadeTime) {
    for (auto& s : EffectSounds)
        if (AudioSource* p = s.Get(); p && p->clip == ac) StartRoutine(*this, FadeOutAndStop(s, fadeTime));
}

Routine SoundManager::FadeOutAndStop(Ref<AudioSource> source, float fadeTime) {
    // Stopped when the fade ends or is cut short (this component gone or disabled).
    struct StopOnExit {
        Ref<AudioSource> source;
        ~StopOnExit() {
            if (AudioSource* p = source.Get()) p->Stop();
        }
    } guard{source};
    co_await Fade(source, 0, fadeTime);
}

// --- VibrateController ---

bool VibrateController::IsVibrateClose() { return SaveHandler::GetSystemData<bool>(VIBRATE_CLOSE, false); }

void VibrateController::SetIsVibrateClose(bool close) { SaveHandler::SetSystemData<bool>(VIBRATE_CLOSE, close, false); }

void VibrateController::Update() {
    Input& input = Input::Current();
    int count = input.TouchCount();
    if (count == lastTouchCount_) return;
    lastTouchCount_ = count;
    if (count <= 0 || IsVibrateClose()) return;
    if (input.GetTouch(count - 1).phase == TouchPhase::Began) AndroidVibrator::DoVibrator(10, -1);
}

// --- AndroidVibrator ---

namespace {
struct VibratorState {
    bool created = false;
    JObject activity;
};
}  // namespace

JObject AndroidVibrator::activity() {
    auto& s = Context::Current().Service<VibratorState>();
    if (!s.created) {
        s.created = true;
        try {
            s.activity = JavaBridge::Current().CallStatic("com.marvik.shaketest.VibratorClass", "GetInstance").AsObject();
        } catch (const JavaException& e) {
            LogDebug("audio", "vibrator plug-in: {}", e.what());
        }
        if (!s.activity) LogWarn("audio", "activity == null");
    }
    return s.activity;
}

void AndroidVibrator::DoVibrator(int64_t lMillionSecond, int32_t nAmplitude) {
    JObject plugin = activity();
    if (!plugin) return;
    try {
        JavaBridge::Current().Call(plugin, "DoVibrator", {JValue::Long(lMillionSecond), JValue::Int(nAmplitude)});
    } catch (const JavaException& e) {
        LogError("audio", "Vibrator Exception:{}", e.what());
    }
}

// --- registration ---

void RegisterAudioTypes(TypeRegistry& reg) {
    using A = AudioTypeDefault;
    reg.AddEnum<A>("AudioTypeDefault", {{"Audio_Click", A::Audio_Click}, {"Audio_Success", A::Audio_Success},
                                        {"Audio_Correct", A::Audio_Correct}, {"Audio_Wrong", A::Audio_Wrong},
                                        {"Audio_Bubble", A::Audio_Bubble}, {"Audio_LevelUp", A::Audio_LevelUp},
                                        {"Audio_SetPlant", A::Audio_SetPlant}, {"Audio_GetKey", A::Audio_GetKey},
                                        {"Audio_KeyReady", A::Audio_KeyReady}});
    using Dict = SerializableDictionary<AudioTypeDefault, AssetKey>;
    reg.AddRecord<Dict>("SerializableDictionary_AudioTypeDefault", {Field("_keys", &Dict::_keys), Field("_values", &Dict::_values)});
    reg.AddComponent<SoundManager>("SoundManager", {
        Field("StartBackgroundMusicAudioClip", &SoundManager::StartBackgroundMusicAudioClip),
        Field("dictAudioClipDefault", &SoundManager::dictAudioClipDefault),
        Field("StartDelay", &SoundManager::StartDelay),
    });
    reg.AddComponent<VibrateController>("VibrateController", {});
}

}  // namespace pelomir
