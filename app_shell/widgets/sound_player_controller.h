// SoundPlayerController: a narration clip with play and pause buttons and a filling progress
// image. The student's last choice is one switch for every panel of the process: after a pause,
// each panel enabled later starts paused until a play.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace lab {

class SoundPlayerController : public engine::Component {
  public:
    static inline bool IsSoundEnabled = true;

    std::shared_ptr<engine::AudioClip> clip;
    // Shown while the clip plays; a tap pauses.
    engine::Ref<engine::Button> playButton;
    // Shown while paused; a tap plays from the start.
    engine::Ref<engine::Button> pauseButton;
    engine::Ref<engine::Image> soundSlider;

    void Play();
    void Pause();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<SoundPlayerController>& f);

  private:
    engine::Routine DelayToEndSound(float length);
    void StopProgress();

    engine::Ref<engine::AudioSource> _audioSource;
    engine::RoutineHandle _delayToEndSound;
    engine::DelegateToken _onPlayButton{};
    engine::DelegateToken _onPauseButton{};
};

}  // namespace lab
