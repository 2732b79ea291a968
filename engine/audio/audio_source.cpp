/*
 * Simulates playback as timekeeping: a source holds one main clip with a position plus a list of
 * one-shot voices, and Advance moves them all by the frame's delta. Enabling adds the source to
 * the shared AudioLoop, which calls Advance; disabling removes it and stops playback. Pausing
 * freezes the main clip and the one-shots together.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_loop.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

// Copies the settings but no playback state, so a copy does not continue the original's position
// or one-shots.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      pitch(other.pitch),
      loop(other.loop),
      mute(other.mute),
      playOnAwake(other.playOnAwake),
      _volume(other._volume) {}

AudioSource::~AudioSource() {
    // The loop's list holds this source by pointer, so it has to leave the list before its memory
    // goes.
    detail::AudioLoop::Get().sources.Remove(this);
}

void AudioSource::OnEnable() {
    auto& loopHooks = detail::AudioLoop::Get();
    loopHooks.EnsureHooked();
    loopHooks.sources.Add(this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    detail::AudioLoop::Get().sources.Remove(this);
    Stop();
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        // It would never advance, and a pool would take it for busy for ever.
        Log::Warning("Can not play a disabled audio source: " + name());
        return;
    }
    // Playing again restarts a running clip, while a paused one continues from its position. A
    // stopped source starts at its set time, or at 0 if that is the clip's end.
    if (_playing && !_paused) _time = 0.0;
    if (!_playing && _time >= clip->length()) _time = 0.0;
    _playing = true;
    _paused = false;
    _lastPlayed = clip;
    ++_playCount;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source: " + name());
        return;
    }
    // The pause flag is shared, so a one-shot also lets a paused main clip run on.
    _paused = false;
    _lastPlayed = oneShot;
    ++_playCount;
    _oneShots.push_back(Voice{std::move(oneShot), 0.0, volumeScale});
}

void AudioSource::Pause() {
    if (_playing || !_oneShots.empty()) _paused = true;
}

void AudioSource::UnPause() {
    _paused = false;
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _time = 0.0;
    _oneShots.clear();
}

bool AudioSource::isPlaying() const {
    return !_paused && (_playing || !_oneShots.empty());
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, so any requested time becomes 0.
    const double length = clip ? clip->length() : 0.0;
    _time = std::clamp(static_cast<double>(seconds), 0.0, length);
}

float AudioSource::audibleVolume() const {
    if (mute) return 0.0f;
    float level = 1.0f;
    if (outputAudioMixerGroup) {
        // A group whose mixer is gone leaves the level at 1. With volume 0.5 and a group at -20 dB
        // the result is 0.05.
        if (auto mixer = outputAudioMixerGroup->audioMixer())
            level = AudioMixer::DecibelToLinear(mixer->GetGroupLevel(*outputAudioMixerGroup));
    }
    return _volume * level;
}

void AudioSource::Advance(float deltaTime) {
    // Frame deltas are floats: 0.01f is a hair below 0.01, so a clip is over within a microsecond of
    // its length, in the frame whose scene time reaches it.
    constexpr double tolerance = 1e-6;
    if (_paused || !(deltaTime > 0.0f)) return;
    const double step = static_cast<double>(deltaTime) * std::abs(pitch);
    if (_playing) {
        const double length = clip ? clip->length() : 0.0;
        _time += step;
        if (loop && length > 0.0) {
            // Keeps the overshoot: in a 2 s clip, 1.9 s plus a 0.25 s step continues at 0.15 s. A
            // remainder within the tolerance of the end counts as a finished round and becomes 0.
            _time = std::fmod(_time, length);
            if (_time > length - tolerance) _time = 0.0;
        } else if (_time >= length - tolerance) {
            _playing = false;
            _time = 0.0;
        }
    }
    for (auto& voice : _oneShots) voice.elapsed += step;
    // One-shots never loop; each voice is dropped once its own clip's length has elapsed.
    std::erase_if(_oneShots, [&](const Voice& v) { return v.elapsed >= v.clip->length() - tolerance; });
}

void AudioSource::Describe(Fields<AudioSource>& f) {
    f.Field("clip", &AudioSource::clip)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
        .Field("volume", &AudioSource::_volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine
