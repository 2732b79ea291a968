// The audio hub: narration, effects, interface clicks and ambient sound (rules in hub_event.h).
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "experiment_framework/hubs/hub_event.h"

namespace lab::framework {

// Only passes signals on and keeps no playback state, so a component that subscribes late does not
// learn what was started before.
class AudioEventManager {
  public:
    AudioEventManager() = delete;

    using ClipRef = std::shared_ptr<engine::AudioClip>;

    static inline HubEvent<ClipRef> StartNarrationAudio;
    static inline HubEvent<> StopNarrationAudio;
    static inline HubEvent<ClipRef> StartSfxAudio;
    // Clip, loop name, source volume from 0 to 1.
    static inline HubEvent<ClipRef, std::string, float> StartSfxAudioLoop;
    // Carries only a name, so a caller must pass the same string it gave when starting the loop.
    static inline HubEvent<std::string> StopSfxAudioLoop;
    static inline HubEvent<int> StartUIButton;
    static inline HubEvent<bool> SetAmbientAudio;

    // Replaces any running narration.
    static void InvokeStartNarrationAudio(ClipRef audioClip) {
        StartNarrationAudio.Invoke(std::move(audioClip));
    }
    static void InvokeStopNarrationAudio() { StopNarrationAudio.Invoke(); }
    static void InvokeStartSfxAudio(ClipRef audioClip) { StartSfxAudio.Invoke(std::move(audioClip)); }
    // The volume is forwarded as given, so keeping it between 0 and 1 is up to the caller. Clip
    // and name are taken by value and moved on, which spares a second copy.
    static void InvokeSfxLoopPlay(ClipRef audioClip, std::string audioName, float volume) {
        StartSfxAudioLoop.Invoke(std::move(audioClip), std::move(audioName), volume);
    }
    static void InvokeSfxLoopStop(std::string audioName) { StopSfxAudioLoop.Invoke(std::move(audioName)); }
    static void InvokeStartUIButton(int audioNumber) { StartUIButton.Invoke(audioNumber); }
    static void InvokeSetAmbientAudio(bool status) { SetAmbientAudio.Invoke(status); }
};

}  // namespace lab::framework
