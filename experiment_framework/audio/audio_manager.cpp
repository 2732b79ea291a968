/*
 * Turns the events of the audio hub into mixer levels and playing sources, for an experiment scene
 * and for the menu. AudioManager subscribes while enabled; its level changes run through
 * SetAmbientAndSfxVolume, where the mute flag overrides the wanted value, except for the ambient
 * switch, which writes the mixer directly. A narration is a routine that fades the level down,
 * plays its clip and fades back, with _level as the value its tweens share. A new narration first
 * stops the routines and tweens of the one before, so that two fades do not work on _level
 * together. The menu's manager plays clips and leaves the mixer alone.
 */
#include "experiment_framework/audio/audio_manager.h"

#include <algorithm>

#include "engine/ar/image_target_observer.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tween_value.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

// A tween is found by the exact pointer it was given as target, so the object, its transform and
// its components are asked for one by one before the children are visited.
void KillObjectTweens(engine::GameObject& object) {
    auto& tweens = engine::TweenManager::Get();
    tweens.KillTarget(&object, false);
    tweens.KillTarget(&object.transform(), false);
    for (auto* component : object.GetComponents<engine::Component>()) tweens.KillTarget(component, false);
    for (int i = 0; i < object.transform().childCount(); ++i)
        if (auto* child = object.transform().GetChild(i)) KillObjectTweens(child->gameObject());
}

}  // namespace

engine::AudioSource* FirstIdleSource(const std::vector<engine::Ref<engine::AudioSource>>& pool) {
    for (const auto& ref : pool)
        if (auto* source = ref.Get(); source && !source->isPlaying()) return source;
    return nullptr;
}

void KillSceneTweens(engine::Scene& scene) {
    for (auto* root : scene.GetRootGameObjects()) KillObjectTweens(*root);
}

// audioLoopName, isMute and ambientAudioIsMute stay out of this list: they are state that the code
// sets as it runs.
void AudioManager::Describe(engine::Fields<AudioManager>& f) {
    f.Field("audioMixer", &AudioManager::audioMixer);
    f.Field("ambientAudioSource", &AudioManager::ambientAudioSource);
    f.Field("narrationAudioSource", &AudioManager::narrationAudioSource);
    f.Field("audioSfx", &AudioManager::audioSfx);
    f.Field("audioSfxLoop", &AudioManager::audioSfxLoop);
    f.Field("minVolume", &AudioManager::minVolume);
    f.Field("audioAmbient", &AudioManager::audioAmbient);
}

// Each handler added here needs its matching Remove in OnDisable, or a disabled manager would go
// on answering that event.
void AudioManager::OnEnable() {
    AudioEventManager::StartNarrationAudio.Add(this, &AudioManager::StartNarration);
    AudioEventManager::StopNarrationAudio.Add(this, &AudioManager::StopNarration);
    AudioEventManager::StartSfxAudio.Add(this, &AudioManager::PlaySfx);
    AudioEventManager::StartSfxAudioLoop.Add(this, &AudioManager::PlaySfxLoop);
    AudioEventManager::StopSfxAudioLoop.Add(this, &AudioManager::StopSfxLoop);
    AudioEventManager::SetAmbientAudio.Add(this, &AudioManager::SetAmbient);
}

void AudioManager::OnDisable() {
    AudioEventManager::StartNarrationAudio.Remove(this, &AudioManager::StartNarration);
    AudioEventManager::StopNarrationAudio.Remove(this, &AudioManager::StopNarration);
    AudioEventManager::StartSfxAudio.Remove(this, &AudioManager::PlaySfx);
    AudioEventManager::StartSfxAudioLoop.Remove(this, &AudioManager::PlaySfxLoop);
    AudioEventManager::StopSfxAudioLoop.Remove(this, &AudioManager::StopSfxLoop);
    AudioEventManager::SetAmbientAudio.Remove(this, &AudioManager::SetAmbient);
}

void AudioManager::OnDestroy() {
    KillSceneTweens(gameObject().scene());
}

void AudioManager::Start() {
    if (auto* ambient = ambientAudioSource.Get()) {
        ambient->clip = audioAmbient;
        ambient->Play();
    }
    // Entry i names the loop in audioSfxLoop[i]; an empty string marks a slot without a named
    // loop.
    audioLoopName.assign(kLoopSlots, std::string());
    StartRoutine(StatusCheck());
}

// Runs once, 0.1 s after Start. View mode 0 goes straight to the open levels; in the other modes
// all three groups stay silent until an observer reports its target found.
engine::Routine AudioManager::StatusCheck() {
    co_await engine::WaitForSeconds{0.1f};
    if (ChangeViewMode::viewMode == 0) {
        isMute = false;
        SetAmbientAndSfxVolume(0);
        co_return;
    }
    isMute = true;
    SetAmbientAndSfxVolume(0);
    // Observers on inactive objects are included. One created after this loop has run gets no
    // listeners and so cannot lift the mute.
    for (auto* observer : engine::FindObjectsOfType<engine::ImageTargetObserver>(true)) {
        // The listener holds a Ref rather than a bare pointer: an observer may outlive the
        // manager, and the call then does nothing.
        observer->OnTargetFound.AddListener([self = engine::Ref<AudioManager>(this)] {
            if (auto* manager = self.Get()) {
                manager->isMute = false;
                manager->SetAmbientAndSfxVolume(0);
            }
        });
        observer->OnTargetLost.AddListener([self = engine::Ref<AudioManager>(this)] {
            if (auto* manager = self.Get()) {
                // The flag has to be set before the call, which then silences all three groups
                // whatever value it is given.
                manager->isMute = true;
                manager->SetAmbientAndSfxVolume(-80);
            }
        });
    }
}

void AudioManager::SetMixer(const char* name, float value) {
    if (audioMixer) audioMixer->SetFloat(name, value);
}

void AudioManager::SetAmbientAndSfxVolume(float value) {
    // Stored before the mute check, so _level follows a running fade even while the mixer is held
    // at -80.
    _level = value;
    if (isMute) {
        SetMixer(NarrationVolumeParam, -80);
        SetMixer(AmbientVolumeParam, -80);
        SetMixer(SfxVolumeParam, -80);
        return;
    }
    SetMixer(NarrationVolumeParam, 0);
    // With the ambient switched off its level stays where SetAmbient put it, so the end of a fade
    // cannot bring it back.
    if (!ambientAudioIsMute) SetMixer(AmbientVolumeParam, value);
    // Values of 0 and -20 both come out as -30, so ducking to the default minVolume leaves the
    // effects unchanged; only a value below -30, such as -50, passes through.
    SetMixer(SfxVolumeParam, std::clamp(value, -80.0f, -30.0f));
}

void AudioManager::TweenLevel(float from, float to) {
    // The tween reads its starting point from _level through the getter, so `from` must be in
    // place before the tween is made.
    _level = from;
    engine::TweenTo([this] { return _level; }, [this](float v) { SetAmbientAndSfxVolume(v); }, to, 0.5f)
        .SetTarget(this);
}

void AudioManager::StartNarration(std::shared_ptr<engine::AudioClip> clip) {
    if (auto* narration = narrationAudioSource.Get()) narration->Stop();
    // Ends a waiting Narration together with its pending restore. Otherwise the old routine would
    // wake after its own clip's length and raise the levels in the middle of the new narration.
    StopAllRoutines();
    // The restoring tween of the narration just cut short must not run either.
    engine::TweenManager::Get().KillTarget(this, false);
    if (!clip) return;
    StartRoutine(Narration(std::move(clip)));
}

// Fades down for 0.5 s, plays, then fades back for 0.5 s, so a clip of 1 s keeps the levels away
// from normal for about 2 s.
engine::Routine AudioManager::Narration(std::shared_ptr<engine::AudioClip> clip) {
    // Shared, not on this frame: the tween may outlive the routine when the object is deactivated.
    auto ducked = std::make_shared<bool>(false);
    _level = 0;
    engine::TweenTo([this] { return _level; }, [this](float v) { SetAmbientAndSfxVolume(v); }, minVolume,
                    0.5f)
        .SetTarget(this)
        .OnComplete([ducked] { *ducked = true; });
    // Named, not a temporary of the co_await: GCC 12 would destroy the capture twice.
    auto isDucked = [ducked] { return *ducked; };
    // The flag is set by the completion of the fade alone. Code that kills that tween must also
    // stop this routine, as StartNarration does, or it would wait here without end.
    co_await engine::WaitUntil(isDucked);
    if (clip) {
        if (auto* narration = narrationAudioSource.Get()) {
            narration->clip = clip;
            narration->loop = false;
            narration->Play();
        }
        co_await engine::WaitForSeconds{clip->length()};
    }
    TweenLevel(minVolume, 0);
}

void AudioManager::StopNarration() {
    StartRoutine(StopNarrationRoutine());
}

// Leaves at once when no narration is playing: the restoring fade starts from minVolume, and
// levels that were not ducked would drop suddenly.
engine::Routine AudioManager::StopNarrationRoutine() {
    auto* narration = narrationAudioSource.Get();
    if (narration == nullptr || !narration->isPlaying()) co_return;
    TweenLevel(minVolume, 0);
    co_await engine::NextFrame{};
    // The source is looked up again because it may have been destroyed during the frame of
    // waiting.
    if (auto* source = narrationAudioSource.Get()) source->Stop();
}

void AudioManager::PlaySfx(std::shared_ptr<engine::AudioClip> clip) {
    if (auto* source = FirstIdleSource(audioSfx)) source->PlayOneShot(std::move(clip));
}

// Fills the first idle slot. The source's loop flag is not set here, so the pool must be authored
// with looping sources, and one name may occupy several slots.
void AudioManager::PlaySfxLoop(std::shared_ptr<engine::AudioClip> clip, std::string name, float volume) {
    // The events are connected in OnEnable, so a request can come before Start has sized the
    // names.
    if (audioLoopName.size() < audioSfxLoop.size()) audioLoopName.resize(audioSfxLoop.size());
    const std::size_t slots = std::min(audioSfxLoop.size(), kLoopSlots);
    for (std::size_t i = 0; i < slots; ++i) {
        auto* source = audioSfxLoop[i].Get();
        if (source == nullptr || source->isPlaying()) continue;
        audioLoopName[i] = std::move(name);
        source->SetVolume(volume);
        source->clip = std::move(clip);
        source->Play();
        return;
    }
}

// Frees the first slot carrying the name. Of two loops with the same name, the one in the later
// slot plays on until a second call.
void AudioManager::StopSfxLoop(std::string name) {
    for (std::size_t i = 0; i < audioLoopName.size() && i < audioSfxLoop.size(); ++i) {
        if (audioLoopName[i] != name) continue;
        if (auto* source = audioSfxLoop[i].Get()) {
            source->Stop();
            source->clip = nullptr;
        }
        audioLoopName[i].clear();
        return;
    }
}

// Acts on the mixer immediately, without asking isMute; the flag then decides whether later level
// changes reach the ambient group.
void AudioManager::SetAmbient(bool state) {
    SetMixer(AmbientVolumeParam, state ? 0.0f : -80.0f);
    ambientAudioIsMute = !state;
}

void AudioManagerMainMenu::Describe(engine::Fields<AudioManagerMainMenu>& f) {
    f.Field("audioMixer", &AudioManagerMainMenu::audioMixer);
    f.Field("audioAmbient", &AudioManagerMainMenu::audioAmbient);
    f.Field("ambientAudioSource", &AudioManagerMainMenu::ambientAudioSource);
    f.Field("audioSfx", &AudioManagerMainMenu::audioSfx);
    f.Field("audioClipsUI", &AudioManagerMainMenu::audioClipsUI);
}

void AudioManagerMainMenu::Start() {
    if (!audioAmbient) return;
    if (auto* ambient = ambientAudioSource.Get()) {
        ambient->clip = audioAmbient;
        ambient->Play();
    }
}

void AudioManagerMainMenu::OnEnable() {
    AudioEventManager::StartSfxAudio.Add(this, &AudioManagerMainMenu::PlaySfx);
    AudioEventManager::StartUIButton.Add(this, &AudioManagerMainMenu::PlayUIButton);
}

void AudioManagerMainMenu::OnDisable() {
    AudioEventManager::StartSfxAudio.Remove(this, &AudioManagerMainMenu::PlaySfx);
    AudioEventManager::StartUIButton.Remove(this, &AudioManagerMainMenu::PlayUIButton);
}

void AudioManagerMainMenu::OnDestroy() {
    KillSceneTweens(gameObject().scene());
}

void AudioManagerMainMenu::PlaySfx(std::shared_ptr<engine::AudioClip> clip) {
    if (auto* source = FirstIdleSource(audioSfx)) source->PlayOneShot(std::move(clip));
}

// With three clips, number 5 or -1 logs a warning and plays entry 0. A valid number whose entry is
// unset also falls back to entry 0, without a warning.
void AudioManagerMainMenu::PlayUIButton(int number) {
    if (audioClipsUI.empty()) return;
    if (number < 0 || static_cast<std::size_t>(number) >= audioClipsUI.size()) {
        engine::Log::Warning("No interface click " + std::to_string(number) + "; the default click plays");
        number = 0;
    }
    auto clip = audioClipsUI[static_cast<std::size_t>(number)];
    if (!clip) clip = audioClipsUI[0];
    if (auto* source = FirstIdleSource(audioSfx)) source->PlayOneShot(std::move(clip));
}

}  // namespace lab::framework
