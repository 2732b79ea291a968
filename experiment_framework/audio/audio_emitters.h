// Small components that raise the audio hub from scene configuration: play on start, play while
// enabled, play on a button or slider, and the ambient on/off pair.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"

namespace lab::framework {

enum class TypeAudio : std::int32_t { SFXLOOP = 0, SFX = 1 };

class AudioAwakePlayer : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> audioClip;
    std::string audioName;
    float delayTime = 1.0f;
    float volume = 1.0f;

    void Start() override;
    static void Describe(engine::Fields<AudioAwakePlayer>& f);

  private:
    engine::Routine Play();
};

class AudioPlayEnabled : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> audioClip;
    std::string audioName;
    float delayTime = 1.0f;
    float volume = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    static void Describe(engine::Fields<AudioPlayEnabled>& f);

  private:
    engine::Routine Play();
};

class AudioPlayEnabledSfx : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> audioClip;
    float delayTime = 1.0f;

    void OnEnable() override;
    static void Describe(engine::Fields<AudioPlayEnabledSfx>& f);

  private:
    engine::Routine Play();
};

class AudioButtonUI : public engine::Component {
  public:
    int numberAudio = 0;
    engine::Ref<engine::Button> _button;

    void Awake() override;
    static void Describe(engine::Fields<AudioButtonUI>& f);

  private:
    void OnClicked();
};

class AudioPlayerButton : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> audioClip;
    TypeAudio audioType = TypeAudio::SFXLOOP;
    std::string audioName;
    bool isActive = false;
    float delayTime = 0.0f;
    // Above 0: a started loop stops by itself this many seconds later.
    float DelayToEnd = -1.0f;

    // Starts a new play routine; an earlier one still waiting runs on.
    void OnclickButton();
    void StopAudio();
    static void Describe(engine::Fields<AudioPlayerButton>& f);

  private:
    engine::Routine Play();
    engine::RoutineHandle activeRoutine;
};

class AudioSliderChanged : public engine::Component {
  public:
    float delay = 0.0f;
    TypeAudio typeAudio = TypeAudio::SFX;
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    std::string audioName;
    float volume = 1.0f;

    void ChangeValue(float value);
    static void Describe(engine::Fields<AudioSliderChanged>& f);

  private:
    engine::Routine Play(std::size_t index);
};

// The ambient on/off pair: playButton shows while the ambient sound is on, pauseButton while off;
// both are held while a narration plays.
class AmbientSoundButton : public engine::Component {
  public:
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::GameObject> buttonsParent;
    bool isMute = false;
    bool isDisabled = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Describe(engine::Fields<AmbientSoundButton>& f);

  private:
    void OnPlayClicked();
    void OnPauseClicked();
    void OnNarrationStarted(std::shared_ptr<engine::AudioClip> clip);
    void OnNarrationStopped();
    void SetInteractable(bool interactable);
};

// A development aid: A plays the narration clip, S the effect.
class AudioTester : public engine::Component {
  public:
    std::shared_ptr<engine::AudioClip> audioClipNarriton;
    std::shared_ptr<engine::AudioClip> AudioClipSfx;

    void Update() override;
    static void Describe(engine::Fields<AudioTester>& f);
};

}  // namespace lab::framework
