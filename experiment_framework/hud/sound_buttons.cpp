/*
 * Runs two narration controls that are linked through AudioEventManager. The guide's button raises
 * the start and stop events for the clip picked from the current objective; the description's
 * button listens to those events while enabled and copies the state a moment later. Both share the
 * base's button swap and its ring routine, of which at most one runs per control. An objective has
 * to go through Initialize first, since the guide's Play does nothing without a clip.
 */
#include "experiment_framework/hud/sound_buttons.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (auto* b = button.Get()) b->gameObject().SetActive(shown);
}

}  // namespace

void NarrationButtonBase::Describe(engine::Fields<NarrationButtonBase>& f) {
    f.Field("playButton", &NarrationButtonBase::playButton);
    f.Field("pauseButton", &NarrationButtonBase::pauseButton);
    f.Field("sliderImage", &NarrationButtonBase::sliderImage);
}

void NarrationButtonBase::ShowButtons(bool playShown) {
    SetShown(playButton, playShown);
    SetShown(pauseButton, !playShown);
}

void NarrationButtonBase::EmptyRing() {
    if (auto* ring = sliderImage.Get()) ring->SetFillAmount(0);
}

void NarrationButtonBase::StopFill() {
    StopRoutine(_fill);
    _fill = {};
}

// Stops the earlier routine first: two running at once would both write to the same ring.
void NarrationButtonBase::StartFill(float length) {
    StopFill();
    _fill = StartRoutine(Fill(length));
}

// Adds up frame times and writes the share of the length that has passed: with a length of 4 and 1
// second gone, the ring stands at 0.25. The loop ends at the first step that reaches the length,
// and OnFillEnded then tells the derived button.
engine::Routine NarrationButtonBase::Fill(float length) {
    float elapsed = 0;
    // No length: nothing to fill over, and a ratio over it would not be a number.
    while (length > 0 && elapsed < length) {
        elapsed += engine::Time::deltaTime();
        if (auto* ring = sliderImage.Get()) ring->SetFillAmount(elapsed / length);
        co_await engine::WaitForSeconds{0};
    }
    OnFillEnded();
}

void GuideSoundButton::Describe(engine::Fields<GuideSoundButton>& f) {
    f.Base<NarrationButtonBase>();
    f.Operation("Play", &GuideSoundButton::Play);
    f.Operation("Pause", &GuideSoundButton::Pause);
}

void GuideSoundButton::Start() {
    if (auto* b = playButton.Get()) b->onClick.AddListener(this, &GuideSoundButton::Play);
    if (auto* b = pauseButton.Get()) b->onClick.AddListener(this, &GuideSoundButton::Pause);
}

void GuideSoundButton::Reset() {
    AudioEventManager::InvokeStopNarrationAudio();
    isPlaying = false;
    ShowButtons(true);
    StopFill();
    EmptyRing();
}

void GuideSoundButton::Initialize(const std::shared_ptr<QuestObjectiveSO>& objectiveSO) {
    Reset();
    if (!objectiveSO) {
        currentAudioClip = nullptr;
        return;
    }
    currentAudioClip = ChangeViewMode::viewMode != 0 ? objectiveSO->DescriptionAudioForAR
                                                     : objectiveSO->DescriptionAudioFor3D;
}

void GuideSoundButton::Play() {
    if (!currentAudioClip) return;
    AudioEventManager::InvokeStartNarrationAudio(currentAudioClip);
    isPlaying = true;
    ShowButtons(false);
    EmptyRing();
    currentAudioClipLength = currentAudioClip->length();
    // On an inactive object the narration is still requested and the buttons still swap; only the
    // ring routine is left out.
    if (gameObject().activeInHierarchy()) StartFill(currentAudioClipLength);
}

void GuideSoundButton::Pause() {
    if (isPlaying) Reset();
}

// The ring ran out by itself, so the buttons go back without a stop event, unlike in Reset.
void GuideSoundButton::OnFillEnded() {
    isPlaying = false;
    ShowButtons(true);
    EmptyRing();
}

void DescriptionSoundButton::Describe(engine::Fields<DescriptionSoundButton>& f) {
    f.Base<NarrationButtonBase>();
}

// Here the play button is the one shown while narration runs, and pressing it stops the narration;
// the pause button is shown after a stop, and pressing it starts the last clip again.
void DescriptionSoundButton::Awake() {
    if (auto* b = playButton.Get())
        b->onClick.AddListener([] { AudioEventManager::InvokeStopNarrationAudio(); });
    if (auto* b = pauseButton.Get())
        b->onClick.AddListener([self = engine::Ref<DescriptionSoundButton>(this)] {
            // The listener holds a Ref, not a bare this, so a press after this component is
            // destroyed does nothing.
            if (auto* button = self.Get())
                AudioEventManager::InvokeStartNarrationAudio(button->currentAudioClip);
        });
}

void DescriptionSoundButton::OnEnable() {
    AudioEventManager::StartNarrationAudio.Add(this, &DescriptionSoundButton::OnStartNarration);
    AudioEventManager::StopNarrationAudio.Add(this, &DescriptionSoundButton::OnStopNarration);
}

void DescriptionSoundButton::OnDisable() {
    AudioEventManager::StartNarrationAudio.Remove(this, &DescriptionSoundButton::OnStartNarration);
    AudioEventManager::StopNarrationAudio.Remove(this, &DescriptionSoundButton::OnStopNarration);
    StopFill();
    EmptyRing();
    isPlaying = false;
}

void DescriptionSoundButton::OnStartNarration(std::shared_ptr<engine::AudioClip> clip) {
    if (gameObject().activeInHierarchy()) StartRoutine(MirrorLater(std::move(clip)));
}

// Waits 0.2 seconds, then copies the clip that started. A null clip makes both buttons unpressable
// and clears the stored one; a real clip makes them pressable again.
engine::Routine DescriptionSoundButton::MirrorLater(std::shared_ptr<engine::AudioClip> clip) {
    co_await engine::WaitForSeconds{0.2f};
    const bool present = clip != nullptr;
    if (auto* b = playButton.Get()) b->SetInteractable(present);
    if (auto* b = pauseButton.Get()) b->SetInteractable(present);
    if (!present) {
        currentAudioClip = nullptr;
        StopFill();
        EmptyRing();
        co_return;
    }
    EmptyRing();
    isPlaying = true;
    currentAudioClip = clip;
    currentAudioClipLength = clip->length();
    ShowButtons(true);
    StartFill(currentAudioClipLength);
}

// Keeps currentAudioClip, because the pause button shown from here on replays it.
void DescriptionSoundButton::OnStopNarration() {
    if (!isPlaying) return;
    isPlaying = false;
    SetShown(playButton, false);
    SetShown(pauseButton, true);
    StopFill();
    EmptyRing();
}

}  // namespace lab::framework
