/*
 * Turns component lifecycle, button clicks, slider changes and key presses into AudioEventManager
 * calls; the sound itself is produced elsewhere. Where a component has a delay, a routine waits it
 * out before making the call. Loops are named, so their start and stop calls both carry audioName,
 * whereas one-shot effects pass just the clip. AmbientSoundButton also listens in the other
 * direction: narration events lock and unlock its two buttons.
 */
#include "experiment_framework/audio/audio_emitters.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "experiment_framework/hubs/audio_event_manager.h"

namespace lab::framework {

void AudioAwakePlayer::Describe(engine::Fields<AudioAwakePlayer>& f) {
    f.Field("audioClip", &AudioAwakePlayer::audioClip);
    f.Field("audioName", &AudioAwakePlayer::audioName);
    f.Field("delayTime", &AudioAwakePlayer::delayTime);
    f.Field("volume", &AudioAwakePlayer::volume);
}
void AudioAwakePlayer::Start() {
    StartRoutine(Play());
}
engine::Routine AudioAwakePlayer::Play() {
    co_await engine::WaitForSeconds{delayTime};
    AudioEventManager::InvokeSfxLoopPlay(audioClip, audioName, volume);
}

void AudioPlayEnabled::Describe(engine::Fields<AudioPlayEnabled>& f) {
    f.Field("audioClip", &AudioPlayEnabled::audioClip);
    f.Field("audioName", &AudioPlayEnabled::audioName);
    f.Field("delayTime", &AudioPlayEnabled::delayTime);
    f.Field("volume", &AudioPlayEnabled::volume);
}
// Runs on every enable, unlike AudioAwakePlayer, which plays once from Start.
void AudioPlayEnabled::OnEnable() {
    StartRoutine(Play());
}
// Ends the loop by name, so audioName has to stay unchanged between enabling and disabling.
void AudioPlayEnabled::OnDisable() {
    AudioEventManager::InvokeSfxLoopStop(audioName);
}
engine::Routine AudioPlayEnabled::Play() {
    co_await engine::WaitForSeconds{delayTime};
    AudioEventManager::InvokeSfxLoopPlay(audioClip, audioName, volume);
}

void AudioPlayEnabledSfx::Describe(engine::Fields<AudioPlayEnabledSfx>& f) {
    f.Field("audioClip", &AudioPlayEnabledSfx::audioClip);
    f.Field("delayTime", &AudioPlayEnabledSfx::delayTime);
}
void AudioPlayEnabledSfx::OnEnable() {
    StartRoutine(Play());
}
engine::Routine AudioPlayEnabledSfx::Play() {
    co_await engine::WaitForSeconds{delayTime};
    AudioEventManager::InvokeStartSfxAudio(audioClip);
}

void AudioButtonUI::Describe(engine::Fields<AudioButtonUI>& f) {
    f.Field("numberAudio", &AudioButtonUI::numberAudio);
}
void AudioButtonUI::Awake() {
    _button = GetComponent<engine::Button>();
    if (auto* button = _button.Get()) button->onClick.AddListener(this, &AudioButtonUI::OnClicked);
}
void AudioButtonUI::OnClicked() {
    AudioEventManager::InvokeStartUIButton(numberAudio);
}

void AudioPlayerButton::Describe(engine::Fields<AudioPlayerButton>& f) {
    f.Field("audioClip", &AudioPlayerButton::audioClip);
    f.Field("audioType", &AudioPlayerButton::audioType);
    f.Field("audioName", &AudioPlayerButton::audioName);
    f.Field("isActive", &AudioPlayerButton::isActive);
    f.Field("delayTime", &AudioPlayerButton::delayTime);
    f.Field("DelayToEnd", &AudioPlayerButton::DelayToEnd);
    f.Operation("OnclickButton", &AudioPlayerButton::OnclickButton);
    f.Operation("StopAudio", &AudioPlayerButton::StopAudio);
}
void AudioPlayerButton::OnclickButton() {
    activeRoutine = StartRoutine(Play());
}
void AudioPlayerButton::StopAudio() {
    // Cancels the latest click's routine, so a play still waiting out delayTime does not start
    // after the stop below.
    StopRoutine(activeRoutine);
    activeRoutine = {};
    isActive = false;
    AudioEventManager::InvokeSfxLoopStop(audioName);
}
// Acts as a toggle for looped sounds: with isActive false a click starts the loop and sets the
// flag, and the next click stops it. The flag is read after the delay, and a scene that sets it to
// true makes the first click a stop. Effects return earlier and leave it alone.
engine::Routine AudioPlayerButton::Play() {
    co_await engine::WaitForSeconds{delayTime};
    if (audioType == TypeAudio::SFX) {
        AudioEventManager::InvokeStartSfxAudio(audioClip);
        co_return;
    }
    if (isActive)
        AudioEventManager::InvokeSfxLoopStop(audioName);
    else
        AudioEventManager::InvokeSfxLoopPlay(audioClip, audioName, 1.0f);
    isActive = !isActive;
    // A positive DelayToEnd makes the routine stop the loop itself and clear isActive, so the next
    // click plays again; zero or less leaves stopping to a click or StopAudio.
    if (DelayToEnd <= 0.0f) co_return;
    co_await engine::WaitForSeconds{DelayToEnd};
    AudioEventManager::InvokeSfxLoopStop(audioName);
    isActive = false;
}

void AudioSliderChanged::Describe(engine::Fields<AudioSliderChanged>& f) {
    f.Field("delay", &AudioSliderChanged::delay);
    f.Field("typeAudio", &AudioSliderChanged::typeAudio);
    f.Field("clips", &AudioSliderChanged::clips);
    f.Field("audioName", &AudioSliderChanged::audioName);
    f.Field("volume", &AudioSliderChanged::volume);
    f.Operation("ChangeValue", &AudioSliderChanged::ChangeValue);
}
void AudioSliderChanged::ChangeValue(float value) {
    // The cast cuts off the fraction: 2.9 selects clip 2, and -0.5 becomes 0 and passes the check.
    // With three clips, 3 and -1 are refused with a warning.
    const int index = static_cast<int>(value);
    if (index < 0 || static_cast<std::size_t>(index) >= clips.size()) {
        engine::Log::Warning("AudioSliderChanged: no clip at " + std::to_string(index));
        return;
    }
    StartRoutine(Play(static_cast<std::size_t>(index)));
}
engine::Routine AudioSliderChanged::Play(std::size_t index) {
    co_await engine::WaitForSeconds{delay};
    // The list may have shrunk during the delay, so the index is checked again before use.
    if (index >= clips.size()) co_return;
    if (typeAudio == TypeAudio::SFX) {
        AudioEventManager::InvokeStartSfxAudio(clips[index]);
        co_return;
    }
    // Stops the earlier clip before the new one starts under the same name.
    AudioEventManager::InvokeSfxLoopStop(audioName);
    AudioEventManager::InvokeSfxLoopPlay(clips[index], audioName, volume);
}

void AmbientSoundButton::Describe(engine::Fields<AmbientSoundButton>& f) {
    f.Field("playButton", &AmbientSoundButton::playButton);
    f.Field("pauseButton", &AmbientSoundButton::pauseButton);
    f.Field("buttonsParent", &AmbientSoundButton::buttonsParent);
}
void AmbientSoundButton::Awake() {
    if (auto* play = playButton.Get()) play->onClick.AddListener(this, &AmbientSoundButton::OnPlayClicked);
    if (auto* pause = pauseButton.Get())
        pause->onClick.AddListener(this, &AmbientSoundButton::OnPauseClicked);
}
void AmbientSoundButton::OnEnable() {
    AudioEventManager::StartNarrationAudio.Add(this, &AmbientSoundButton::OnNarrationStarted);
    AudioEventManager::StopNarrationAudio.Add(this, &AmbientSoundButton::OnNarrationStopped);
}
void AmbientSoundButton::OnDisable() {
    AudioEventManager::StartNarrationAudio.Remove(this, &AmbientSoundButton::OnNarrationStarted);
    AudioEventManager::StopNarrationAudio.Remove(this, &AmbientSoundButton::OnNarrationStopped);
}
// Handles the button shown while ambient sound is on: it turns the sound off, swaps the two
// buttons and sets isMute. OnPauseClicked reverses all three, and the isMute checks make a
// repeated click do nothing.
void AmbientSoundButton::OnPlayClicked() {
    if (isMute) return;
    AudioEventManager::InvokeSetAmbientAudio(false);
    if (auto* play = playButton.Get()) play->gameObject().SetActive(false);
    if (auto* pause = pauseButton.Get()) pause->gameObject().SetActive(true);
    isMute = true;
}
void AmbientSoundButton::OnPauseClicked() {
    if (!isMute) return;
    AudioEventManager::InvokeSetAmbientAudio(true);
    if (auto* play = playButton.Get()) play->gameObject().SetActive(true);
    if (auto* pause = pauseButton.Get()) pause->gameObject().SetActive(false);
    isMute = false;
}
// Sets both buttons, since either may be the visible one when narration starts.
void AmbientSoundButton::SetInteractable(bool interactable) {
    if (auto* play = playButton.Get()) play->SetInteractable(interactable);
    if (auto* pause = pauseButton.Get()) pause->SetInteractable(interactable);
}
// Locks the buttons at once but sets isDisabled 0.2 seconds later. OnNarrationStopped acts only on
// a set flag, so a stop event that arrives before then does not unlock them.
void AmbientSoundButton::OnNarrationStarted(std::shared_ptr<engine::AudioClip>) {
    if (isDisabled) return;
    SetInteractable(false);
    // The callback holds a Ref and looks it up when it runs, so it does nothing once the component
    // is gone.
    Invoke(
        [self = engine::Ref<AmbientSoundButton>(this)] {
            if (auto* button = self.Get()) button->isDisabled = true;
        },
        0.2f);
}
void AmbientSoundButton::OnNarrationStopped() {
    if (!isDisabled) return;
    SetInteractable(true);
    // The flag clears after the same delay, so a start event within that time is ignored and the
    // buttons stay usable.
    Invoke(
        [self = engine::Ref<AmbientSoundButton>(this)] {
            if (auto* button = self.Get()) button->isDisabled = false;
        },
        0.2f);
}

void AudioTester::Describe(engine::Fields<AudioTester>& f) {
    f.Field("audioClipNarriton", &AudioTester::audioClipNarriton);
    f.Field("AudioClipSfx", &AudioTester::AudioClipSfx);
}
void AudioTester::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::A))
        AudioEventManager::InvokeStartNarrationAudio(audioClipNarriton);
    if (engine::Input::GetKeyDown(engine::KeyCode::S)) AudioEventManager::InvokeStartSfxAudio(AudioClipSfx);
}

}  // namespace lab::framework
