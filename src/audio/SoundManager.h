#pragma once
// The game's music and sound effects: one persistent component with the two volumes
// the player sets (saved in system data), effect sources grown on demand and reused.
#include <cstdint>
#include <map>
#include <vector>

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/bridge/JavaBridge.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"
#include "platform/time/Routine.h"

namespace pelomir {

enum class AudioTypeDefault : int32_t {
    Audio_Click = 0,
    Audio_Success = 1,
    Audio_Correct = 2,
    Audio_Wrong = 3,
    Audio_Bubble = 4,
    Audio_LevelUp = 5,
    Audio_SetPlant = 6,
    Audio_GetKey = 7,
    Audio_KeyReady = 8,
};

// An editor map kept as two parallel lists; the map is rebuilt from the pairs at
// equal positions, up to the shorter list.
template <class K, class V>
struct SerializableDictionary {
    std::vector<K> _keys;
    std::vector<V> _values;

    void OnAfterDeserialize() {
        map.clear();
        size_t n = std::min(_keys.size(), _values.size());
        for (size_t i = 0; i < n; ++i) map[_keys[i]] = _values[i];
    }
    const V* Find(const K& k) const {
        auto it = map.find(k);
        return it == map.end() ? nullptr : &it->second;
    }
    std::map<K, V> map;
};

class SoundManager : public platform::Component {
public:
    static constexpr const char* SOUND_BGVOL = "BackgroundMusicVolumeTitle";
    static constexpr const char* SOUND_EFFVOL = "EffectSoundVolumeTitle";
    static constexpr float DEFAULT_MUSIC_VOLUME = 0.8f;
    static constexpr float DEFAULT_EFFECT_VOLUME = 1.0f;

    // The live sound component, or null.
    static SoundManager* Instance();

    platform::Ref<platform::AudioSource> BackgroundMusic;
    platform::AssetKey StartBackgroundMusicAudioClip;
    SerializableDictionary<AudioTypeDefault, platform::AssetKey> dictAudioClipDefault;
    int32_t StartDelay = 0;  // seconds before the music starts
    std::vector<platform::Ref<platform::AudioSource>> EffectSounds;

    float BackgroundMusicVolume() const;
    void SetBackgroundMusicVolume(float v);  // does not save
    float EffectSoundVolume() const { return effectSoundVolume; }
    void SetEffectSoundVolume(float v);  // does not save

    void Save();
    void Undo();
    void Mute();

    void PlayBackgroundMusic(platform::AudioClipPtr ac, float fadeTime);
    void StopBackgroundMusic();
    void PlaySoundEffect(platform::AudioClipPtr ac, bool isLooping);
    void PlaySoundEffect(AudioTypeDefault audioTypeDefault);
    void PlayButtonSound();
    void StopPlayingSoundEffect(platform::AudioClipPtr ac, float fadeTime);

    ~SoundManager() override;

protected:
    void OnStart() override;

private:
    platform::Routine StartMusicLater();
    platform::Routine SwapMusic(platform::AudioClipPtr ac, float fadeTime);
    platform::AudioClipPtr Clip(const platform::AssetKey& key) const;

    float effectSoundVolume = 0;
};

// Gives the button on the same object the standard click sound.
class ButtonClickSound : public platform::Component {
protected:
    void OnCreate() override;
};

// Vibrates briefly when a finger touches the screen, unless the player switched it off.
class VibrateController : public platform::Component {
public:
    static constexpr const char* VIBRATE_CLOSE = "VibrateClose";
    static bool IsVibrateClose();
    static void SetIsVibrateClose(bool close);  // stored without an immediate write

protected:
    void Update() override;

private:
    int lastTouchCount_ = -1;
};

// The vibration plug-in on the Java side.
class AndroidVibrator {
public:
    static platform::JObject activity();
    static void DoVibrator(int64_t lMillionSecond, int32_t nAmplitude);
};

void RegisterAudioTypes(platform::TypeRegistry& registry);

}  // namespace pelomir
