// The audio of an experiment scene and of the menu scene. Code raises the audio hub; the scene's
// audio manager is the only owner of sources and mixer levels and turns the events into sound:
// narration ducking the other levels, one-shot effects from a fixed pool, up to ten named loops,
// the ambient loop, and silence while an AR target is not tracked. No source is created at run
// time: a full pool drops the request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class AudioManager : public engine::Component {
  public:
    static constexpr const char* NarrationVolumeParam = "NarrationVolume";
    static constexpr const char* AmbientVolumeParam = "AmbientVolume";
    static constexpr const char* SfxVolumeParam = "SfxVolume";
    static constexpr std::size_t kLoopSlots = 10;

    std::shared_ptr<engine::AudioMixer> audioMixer;
    engine::Ref<engine::AudioSource> ambientAudioSource;
    engine::Ref<engine::AudioSource> narrationAudioSource;
    std::vector<engine::Ref<engine::AudioSource>> audioSfx;
    std::vector<engine::Ref<engine::AudioSource>> audioSfxLoop;
    std::vector<std::string> audioLoopName;
    float minVolume = -20.0f;
    std::shared_ptr<engine::AudioClip> audioAmbient;
    bool isMute = false;
    bool ambientAudioIsMute = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Levels in decibels: all silent while muted; otherwise narration at 0, ambient at `value`
    // (unless switched off) and effects at `value` held to at most -30.
    void SetAmbientAndSfxVolume(float value);

    void StartNarration(std::shared_ptr<engine::AudioClip> clip);
    void StopNarration();
    void PlaySfx(std::shared_ptr<engine::AudioClip> clip);
    void PlaySfxLoop(std::shared_ptr<engine::AudioClip> clip, std::string name, float volume);
    void StopSfxLoop(std::string name);
    void SetAmbient(bool state);

    static void Describe(engine::Fields<AudioManager>& f);

  private:
    engine::Routine StatusCheck();
    engine::Routine Narration(std::shared_ptr<engine::AudioClip> clip);
    engine::Routine StopNarrationRoutine();
    void TweenLevel(float from, float to);
    void SetMixer(const char* name, float value);
    float _level = 0.0f;
};

class AudioManagerMainMenu : public engine::Component {
  public:
    std::shared_ptr<engine::AudioMixer> audioMixer;
    std::shared_ptr<engine::AudioClip> audioAmbient;
    engine::Ref<engine::AudioSource> ambientAudioSource;
    std::vector<engine::Ref<engine::AudioSource>> audioSfx;
    // By click number; entry 0 is the default click.
    std::vector<std::shared_ptr<engine::AudioClip>> audioClipsUI;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void PlaySfx(std::shared_ptr<engine::AudioClip> clip);
    void PlayUIButton(int number);

    static void Describe(engine::Fields<AudioManagerMainMenu>& f);
};

// The first source of the pool that is not playing, or null when every one is busy.
engine::AudioSource* FirstIdleSource(const std::vector<engine::Ref<engine::AudioSource>>& pool);

// Kills the tweens of the objects of `scene` (a manager going away takes its scene's tweens with
// it, never those of the objects kept across scenes such as the popup layer).
void KillSceneTweens(engine::Scene& scene);

}  // namespace lab::framework
