#include "engine/audio/audio_loop.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/video_player.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace engine::detail {

AudioLoop& AudioLoop::Get() {
    // Never destroyed: components unregister from their destructors, which may run at exit.
    static AudioLoop* loop = [] {
        AddProcessStateReset("engine.audio.loop", [] { Get().Reset(); });
        return new AudioLoop();
    }();
    return *loop;
}

void AudioLoop::EnsureHooked() {
    if (_hooked) return;
    _hooked = true;
    Runtime::AddStageHook(FrameStage::InputSnapshot, "Audio", [this](float deltaTime) {
        sources.Visit("AudioSource.Advance", [&](AudioSource& s) { s.Advance(deltaTime); });
        const double unscaled = Time::unscaledDeltaTime();
        videos.Visit("VideoPlayer.Advance", [&](VideoPlayer& v) { v.Advance(unscaled); });
    });
}

void AudioLoop::Reset() {
    sources.Clear();
    videos.Clear();
    // The runtime drops its hooks on the same reset; the next user hooks in again.
    _hooked = false;
}

}  // namespace engine::detail
