// AudioSource: plays clips in scene time, headless: nothing is heard, but what plays, where it is and
// when it ends is kept exactly.
//
// Rules it keeps:
// - Sources advance at frame step 2 (before any script runs in the frame) by the frame's scaled delta
//   times |pitch|, so a clip started in one frame is over in the first frame whose scene time has
//   passed its length: isPlaying is false from then on, and time is back to 0. A looping clip wraps.
// - Play restarts the clip from its start, or from `time` when it was set while stopped, and resumes
//   a paused source. PlayOneShot adds a voice that plays its clip once beside the main clip; isPlaying
//   counts one-shot voices too. Stop ends every voice; Pause holds them all (isPlaying false).
// - A source without a clip does not play (Play does nothing; PlayOneShot of null is ignored). A
//   disabled source, or one on an inactive object, refuses to play with a warning.
// - Enabling a source with playOnAwake plays it; disabling it stops it.
// - volume is kept within 0..1; audibleVolume adds mute and the output group's mixer level.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource final : public Component {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    float volume() const { return _volume; }
    void SetVolume(float volume);

    void Play();
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();

    bool isPlaying() const;
    bool isPaused() const { return _paused; }
    // Seconds into the main clip.
    float time() const { return static_cast<float>(_time); }
    // Kept within the clip's length.
    void SetTime(float seconds);
    int oneShotCount() const { return static_cast<int>(_oneShots.size()); }
    // The clip of the latest Play or PlayOneShot, and how many there were.
    const std::shared_ptr<AudioClip>& lastPlayedClip() const { return _lastPlayed; }
    int playCount() const { return _playCount; }
    // volume x (0 when muted) x the output group's level as a linear factor.
    float audibleVolume() const;

    void OnEnable() override;
    void OnDisable() override;
    // Frame loop entry.
    void Advance(float deltaTime);

    static void Describe(Fields<AudioSource>& f);

  private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double elapsed = 0.0;
        float volumeScale = 1.0f;
    };

    float _volume = 1.0f;
    bool _playing = false;
    bool _paused = false;
    double _time = 0.0;
    std::vector<Voice> _oneShots;
    std::shared_ptr<AudioClip> _lastPlayed;
    int _playCount = 0;
};

}  // namespace engine
