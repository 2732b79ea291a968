/*
 * Plays a clip and keeps the audio source, the two buttons and the progress fill in step. Play and
 * Pause are the two places where that state changes; the button listeners, OnEnable and the end of
 * the clip all go through them. The static IsSoundEnabled carries the last choice from one panel
 * to the next and is read at each enable. At most one progress routine runs at a time, so every
 * change stops the old one first.
 */
#include "app_shell/widgets/sound_player_controller.h"

#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"

namespace lab {

namespace {

// The switch lives as long as the process; tests start each run with sound on, as the app does.
void EnsureSoundSwitchReset() {
    // Every panel's Awake comes through here, but the reset must be registered only once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::AddProcessStateReset("narration sound switch",
                                 [] { SoundPlayerController::IsSoundEnabled = true; });
}

}  // namespace

void SoundPlayerController::Awake() {
    EnsureSoundSwitchReset();
    if (auto* button = playButton.Get()) {
        _onPlayButton = button->onClick.AddListener([self = engine::Ref<SoundPlayerController>(this)] {
            if (SoundPlayerController* controller = self.Get()) controller->Pause();
            // The switch is turned off here and not in Pause, because Pause also runs when the
            // clip reaches its end. A clip heard to the end thus leaves sound on for the next
            // panel.
            IsSoundEnabled = false;
        });
    }
    if (auto* button = pauseButton.Get()) {
        _onPauseButton = button->onClick.AddListener([self = engine::Ref<SoundPlayerController>(this)] {
            if (SoundPlayerController* controller = self.Get()) controller->Play();
            IsSoundEnabled = true;
        });
    }
    _audioSource = GetComponent<engine::AudioSource>();
    if (!_audioSource) _audioSource = &gameObject().AddComponent<engine::AudioSource>();
}

void SoundPlayerController::OnEnable() {
    if (IsSoundEnabled) {
        Play();
    } else {
        Pause();
    }
}

void SoundPlayerController::Play() {
    engine::AudioSource* source = _audioSource.Get();
    // Without a clip nothing changes at all, neither the buttons nor the switch.
    if (source == nullptr || !clip) return;
    source->clip = clip;
    // Stopping first makes the clip start from its beginning, even after a pause.
    source->Stop();
    source->Play();
    IsSoundEnabled = true;
    if (auto* button = playButton.Get()) button->gameObject().SetActive(true);
    if (auto* button = pauseButton.Get()) button->gameObject().SetActive(false);
    StopProgress();
    // Play can also be called while the object is inactive, and then no progress routine is
    // started.
    if (gameObject().activeInHierarchy()) _delayToEndSound = StartRoutine(DelayToEndSound(clip->length()));
}

void SoundPlayerController::Pause() {
    engine::AudioSource* source = _audioSource.Get();
    if (source == nullptr) return;
    source->Pause();
    // The fill holds while paused: a play starts it again from the clip's start.
    StopProgress();
    if (auto* button = playButton.Get()) button->gameObject().SetActive(false);
    if (auto* button = pauseButton.Get()) button->gameObject().SetActive(true);
}

// Adds up frame time to follow the clip: one second into a clip of four, the fill is at 0.25. A
// length of zero skips the loop and goes straight to the paused state.
engine::Routine SoundPlayerController::DelayToEndSound(float length) {
    float counter = 0.0f;
    while (counter < length) {
        co_await engine::NextFrame{};
        counter += engine::Time::deltaTime();
        if (auto* fill = soundSlider.Get()) fill->SetFillAmount(length > 0.0f ? counter / length : 1.0f);
    }
    // Cleared before Pause, whose StopProgress would otherwise stop this routine from within
    // itself.
    _delayToEndSound = {};
    Pause();
}

void SoundPlayerController::StopProgress() {
    StopRoutine(_delayToEndSound);
    _delayToEndSound = {};
}

// Leaves IsSoundEnabled alone, so enabling the panel again follows the student's last choice.
void SoundPlayerController::OnDisable() {
    if (auto* source = _audioSource.Get()) source->Stop();
    StopProgress();
}

// The buttons are separate objects and can outlive this component, so its listeners are taken off
// them.
void SoundPlayerController::OnDestroy() {
    if (auto* button = playButton.Get()) button->onClick.RemoveListener(_onPlayButton);
    if (auto* button = pauseButton.Get()) button->onClick.RemoveListener(_onPauseButton);
}

void SoundPlayerController::Describe(engine::Fields<SoundPlayerController>& f) {
    f.Field("clip", &SoundPlayerController::clip);
    f.Field("playButton", &SoundPlayerController::playButton);
    f.Field("pauseButton", &SoundPlayerController::pauseButton);
    f.Field("soundSlider", &SoundPlayerController::soundSlider);
    f.Operation("Play", &SoundPlayerController::Play);
    f.Operation("Pause", &SoundPlayerController::Pause);
}

}  // namespace lab
