/*
 * Plays the background music and sound effects, keeps their volumes in system data, and drives
 * touch vibration through a Java plug-in. One SoundManager per Context registers itself in
 * SoundState, and click handlers find it through Instance at the moment of the click. Music has
 * one source of its own, while effects share a pool that grows on demand. Volume fades are tweens
 * on the sources, and waits are coroutines started on the manager.
 */
#include "audio/SoundManager.h"

#include <cmath>

#include "messages/NodeMessages.h"
#include "platform/core/Context.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/rx/MessageBroker.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "save/SaveHandler.h"
#include "platform/bridge/JavaClasses.h"

namespace pelomir {

using namespace platform;

namespace {
// The node-click subscription lives here and not in the manager, so it is made once and serves
// whichever manager is the instance at the time.
struct SoundState {
    Ref<SoundManager> instance;
    rx::Disposable nodeClicks;
};
SoundState& State() { return Context::Current().Service<SoundState>(); }

// A volume tween of the source (killed with it).
tween::Tween FadeVolume(AudioSource& source, float to, float seconds) {
    // The tween reaches its source through a Ref: if the source has gone, reading gives 0 and
    // writing does nothing.
    Ref<AudioSource> ref(&source);
    return tween::To<float>(
        &source, [ref] { return ref ? ref->Volume() : 0.0f; },
        [ref](float v) {
            if (AudioSource* p = ref.Get()) p->SetVolume(v);
        },
        to, seconds);
}
}  // namespace

// Null without a context, before a manager has registered, or after it has gone, so callers must
// check the result.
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
    // A second manager, such as one from a scene entered again, destroys its own object before it
    // sets anything up, and the first keeps playing.
    if (existing && existing != this) {
        Owner().Destroy();
        return;
    }
    State().instance = this;
    if (State().nodeClicks.IsEmpty())
        State().nodeClicks = rx::MessageBroker::Current().Messages<NodeClickedMessage>().Subscribe([](const NodeClickedMessage&) {
            if (SoundManager* sm = Instance()) sm->PlaySoundEffect(AudioTypeDefault::Audio_Click);
        });
    Owner().KeepAcrossScenes();
    EffectSounds.clear();
    auto& music = Owner().AddComponent<AudioSource>();
    music.clip = Clip(StartBackgroundMusicAudioClip);
    // Playback is left to StartMusicLater, which first waits for the delay and for the saved
    // volumes.
    music.playOnCreate = false;
    music.SetLoop(true);
    BackgroundMusic = &music;
    StartRoutine(*this, StartMusicLater());
}

Routine SoundManager::StartMusicLater() {
    co_await Wait(StartDelay);
    // Start-up opens the store first; should it be late, the volumes wait for it.
    if (!SaveHandler::IsSystemDataLoaded()) co_await WaitUntil([] { return SaveHandler::IsSystemDataLoaded(); });
    // Volumes are set before Play, so the music never starts at a level the player did not choose.
    SetBackgroundMusicVolume(SaveHandler::GetSystemData<float>(SOUND_BGVOL, DEFAULT_MUSIC_VOLUME));
    SetEffectSoundVolume(SaveHandler::GetSystemData<float>(SOUND_EFFVOL, DEFAULT_EFFECT_VOLUME));
    if (AudioSource* m = BackgroundMusic.Get(); m && m->clip) m->Play();
}

// An empty key gives null silently and a failed load gives null with a warning, so callers must
// handle null.
AudioClipPtr SoundManager::Clip(const AssetKey& key) const {
    if (key.empty()) return nullptr;
    auto clip = AudioSystem::Current().LoadClip(key.key);
    if (!clip.ok()) {
        LogWarn("audio", "{}: {}", Owner().Path(), clip.error());
        return nullptr;
    }
    return *clip;
}

// Without a source this is 0, which Mute takes as already muted.
float SoundManager::BackgroundMusicVolume() const {
    const AudioSource* m = BackgroundMusic.Get();
    return m ? m->Volume() : 0;
}

void SoundManager::SetBackgroundMusicVolume(float v) {
    if (AudioSource* m = BackgroundMusic.Get()) m->SetVolume(v);
}

void SoundManager::SetEffectSoundVolume(float v) {
    // NaN is tested for by itself because its comparisons are all false, so clamp would let it
    // through.
    effectSoundVolume = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
    for (auto& s : EffectSounds)
        if (AudioSource* p = s.Get()) p->SetVolume(effectSoundVolume);
}

void SoundManager::Save() {
    SaveHandler::SetSystemData<float>(SOUND_BGVOL, BackgroundMusicVolume(), true);
    SaveHandler::SetSystemData<float>(SOUND_EFFVOL, effectSoundVolume, true);
    SaveHandler::ApplyChangesToDatabase();
}

// Goes back to the last stored volumes, or to the defaults where none is stored, so changes made
// since the last Save are dropped.
void SoundManager::Undo() {
    SetBackgroundMusicVolume(SaveHandler::GetSystemData<float>(SOUND_BGVOL, DEFAULT_MUSIC_VOLUME));
    SetEffectSoundVolume(SaveHandler::GetSystemData<float>(SOUND_EFFVOL, DEFAULT_EFFECT_VOLUME));
}

// Volumes of 0.4 and 0.7 go to 0 and 0, and the next call sets both to 1. The result is saved at
// once, so Undo cannot bring the old levels back.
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
    // Read before the fade-out begins, since the source's own volume is driven to 0 and this is
    // the level to fade back in to.
    float v = BackgroundMusicVolume();
    // Rounds the wait up to a whole millisecond, so it is not shorter than the fade: 0.2504 s
    // becomes 0.251 s.
    double wait = std::ceil(static_cast<double>(fadeTime) * 1000) / 1000;
    if (AudioSource* m = BackgroundMusic.Get()) FadeVolume(*m, 0, fadeTime);
    co_await WaitRealtime(wait);
    // Fetched again because the source may have gone during the wait.
    if (AudioSource* m = BackgroundMusic.Get()) {
        m->clip = std::move(ac);
        m->Play();
        FadeVolume(*m, v, fadeTime);
    }
    co_await WaitRealtime(wait);
}

void SoundManager::StopBackgroundMusic() {
    if (AudioSource* m = BackgroundMusic.Get()) m->Stop();
}

// Takes the first idle source and adds a new one only when none is free. Three overlapping sounds
// make three sources, and a fourth played after they end reuses the first. Sources are not
// removed, so the pool stays at its largest size.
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
    // Needed on reuse, because a source faded out by StopPlayingSoundEffect is still at volume 0.
    source->SetVolume(effectSoundVolume);
    source->Play();
    // Set on each play, so a reused source does not keep the looping of its last sound.
    source->SetLoop(isLooping);
}

// Does nothing when the type has no entry or its clip cannot be loaded.
void SoundManager::PlaySoundEffect(AudioTypeDefault audioTypeDefault) {
    const AssetKey* key = dictAudioClipDefault.Find(audioTypeDefault);
    if (!key) return;
    if (AudioClipPtr clip = Clip(*key)) PlaySoundEffect(clip, false);
}

void SoundManager::PlayButtonSound() { PlaySoundEffect(AudioTypeDefault::Audio_Click); }

// Sources are matched by clip pointer, so each source holding this same clip object fades, not
// just the first.
void SoundManager::StopPlayingSoundEffect(AudioClipPtr ac, float fadeTime) {
    for (auto& s : EffectSounds) {
        AudioSource* p = s.Get();
        if (!p || p->clip != ac) continue;
        // The source stays at volume 0 until PlaySoundEffect uses it again.
        auto stop = [ref = s] {
            if (AudioSource* q = ref.Get()) q->Stop();
        };
        // Hooked to both endings, so the source stops whether the fade runs out or is killed
        // early.
        FadeVolume(*p, 0, fadeTime).OnComplete(stop).OnKill(stop);
    }
}

// --- ButtonClickSound ---

void ButtonClickSound::OnCreate() {
    Button* button = GetComponent<Button>();
    if (!button) return;
    // The handler captures nothing of this component and looks the manager up on each click, so it
    // does nothing while there is none.
    button->Clicked().Connect([] {
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayButtonSound();
    }).Release();
}

// --- VibrateController ---

bool VibrateController::IsVibrateClose() { return SaveHandler::GetSystemData<bool>(VIBRATE_CLOSE, false); }

// The flag is inverted: true turns vibration off, and an unset value reads as false, so vibration
// is on by default.
void VibrateController::SetIsVibrateClose(bool close) { SaveHandler::SetSystemData<bool>(VIBRATE_CLOSE, close, false); }

void VibrateController::Update() {
    Input& input = Input::Current();
    int count = input.TouchCount();
    if (count == lastTouchCount_) return;
    // Stored before the setting is checked, so switching vibration on with a finger already down
    // does not cause a pulse.
    lastTouchCount_ = count;
    if (count <= 0 || IsVibrateClose()) return;
    // When the count drops from 2 to 1 the remaining touch is normally past Began, so lifting a
    // finger gives no pulse. The check for a count of 0 above keeps the index from becoming -1.
    if (input.GetTouch(count - 1).phase == TouchPhase::Began) AndroidVibrator::DoVibrator(10, -1);
}

// --- AndroidVibrator ---

namespace {
// created means the lookup was tried, not that it succeeded.
struct VibratorState {
    bool created = false;
    JObject activity;
};
}  // namespace

JObject AndroidVibrator::activity() {
    auto& s = Context::Current().Service<VibratorState>();
    if (!s.created) {
        // Set before the call, so a plug-in that fails is not looked up again; later calls get the
        // empty object without another warning.
        s.created = true;
        try {
            s.activity = JavaBridge::Current().CallStatic(java::kVibrator, "GetInstance").AsObject();
        } catch (const JavaException& e) {
            LogDebug("audio", "vibrator plug-in: {}", e.what());
        }
        if (!s.activity) LogWarn("audio", "activity == null");
    }
    return s.activity;
}

// Java exceptions are logged and go no further, so a failing plug-in does not break the frame
// update that asked for the pulse.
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
    // BackgroundMusic and EffectSounds are not registered as fields, because their sources are
    // created at run time.
    reg.AddComponent<SoundManager>("SoundManager", {
        Field("StartBackgroundMusicAudioClip", &SoundManager::StartBackgroundMusicAudioClip),
        Field("dictAudioClipDefault", &SoundManager::dictAudioClipDefault),
        Field("StartDelay", &SoundManager::StartDelay),
    });
    reg.AddComponent<ButtonClickSound>("ButtonClickSound", {});
    reg.AddComponent<VibrateController>("VibrateController", {});
}

}  // namespace pelomir
