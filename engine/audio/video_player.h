// VideoPlayer: the in-app video player, simulated. It lives in the audio module because its sound can
// go to AudioSources.
//
// Rules it keeps:
// - Media are simulated per URL (VideoSimulation): length, prepare and seek delays, audio tracks,
//   whether seeking is allowed, a preparation error, and stalls. A URL without an entry gets the
//   default media. A "file://" URL whose file does not exist fails to prepare.
// - Players advance at frame step 2 on the unscaled clock (the time scale does not slow video).
//   Preparation, seeks and errors complete there, raising their events, never inside the call that
//   started them.
// - Prepare: after the prepare delay, isPrepared and prepareCompleted (or errorReceived with the
//   media's error). Play before that prepares and starts playing once prepared.
// - While playing and not seeking or stalled, time advances by delta x playbackSpeed. At the end a
//   looping player wraps and raises loopPointReached; another stops at the end (isPlaying false) and
//   raises loopPointReached.
// - SetTime (a seek) needs a prepared player that canSetTime; it is clamped to 0..length, time reads
//   the target at once, and seekCompleted follows after the seek delay (never, for a negative delay).
//   Playback does not advance during a seek.
// - A stall freezes time (playing stays true) for its duration of unscaled time, the first time
//   playback reaches its point (again after each Prepare).
// - Stop ends playback and releases the media: not prepared, time 0, pending work dropped.
// - playOnAwake plays when enabled; disabling stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"

namespace engine {

enum class VideoSource { VideoClip, Url };
enum class VideoAudioOutputMode { None, AudioSource, Direct, APIOnly };

void Describe(EnumValues<VideoSource>& e);
void Describe(EnumValues<VideoAudioOutputMode>& e);

struct VideoStall {
    // Video time at which playback stalls.
    double at = 0.0;
    // Unscaled seconds it stays stalled.
    double duration = 0.0;
};

struct VideoMedia {
    double length = 10.0;
    double prepareDelay = 0.1;
    // Negative: seeks never complete.
    double seekDelay = 0.05;
    int audioTrackCount = 1;
    bool canSetTime = true;
    // Non-empty: preparation fails with this message.
    std::string prepareError;
    std::vector<VideoStall> stalls;
};

class VideoSimulation {
  public:
    static void SetMedia(std::string url, VideoMedia media);
    static void SetDefaultMedia(VideoMedia media);
    // The entry for `url`, else the default.
    static VideoMedia MediaFor(std::string_view url);
    static void Reset();
};

class VideoPlayer final : public Component {
  public:
    VideoPlayer() = default;
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    VideoSource source = VideoSource::Url;
    std::string url;
    bool playOnAwake = true;
    bool skipOnDrop = true;
    bool waitForFirstFrame = true;
    bool isLooping = false;
    float playbackSpeed = 1.0f;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;

    bool isPrepared() const { return _prepared; }
    bool isPlaying() const { return _playing; }
    bool isPaused() const { return _prepared && !_playing; }
    bool isSeeking() const { return _seeking; }
    bool isStalled() const { return _stallLeft > 0.0; }
    bool canSetTime() const { return _prepared && _media.canSetTime; }
    double time() const { return _time; }
    void SetTime(double seconds);
    // 0 until prepared.
    double length() const { return _prepared ? _media.length : 0.0; }
    std::uint16_t audioTrackCount() const {
        return _prepared ? static_cast<std::uint16_t>(_media.audioTrackCount) : 0;
    }

    void SetDirectAudioVolume(std::uint16_t track, float volume);
    float GetDirectAudioVolume(std::uint16_t track) const;
    void SetDirectAudioMute(std::uint16_t track, bool mute);
    bool GetDirectAudioMute(std::uint16_t track) const;
    void SetTargetAudioSource(std::uint16_t track, AudioSource* target);
    AudioSource* GetTargetAudioSource(std::uint16_t track) const;

    void Prepare();
    void Play();
    void Pause();
    void Stop();

    MulticastDelegate<VideoPlayer&> prepareCompleted;
    MulticastDelegate<VideoPlayer&> started;
    MulticastDelegate<VideoPlayer&> seekCompleted;
    MulticastDelegate<VideoPlayer&> loopPointReached;
    MulticastDelegate<VideoPlayer&, const std::string&> errorReceived;

    // Test knobs: at the next advance an error is raised and playback stops; a stall starts now.
    void SimulateError(std::string message);
    void SimulateStall(double seconds);

    void OnEnable() override;
    void OnDisable() override;
    // Frame loop entry.
    void Advance(double unscaledDelta);

    static void Describe(Fields<VideoPlayer>& f);

  private:
    void FinishPrepare();
    void Fail(const std::string& message);

    VideoMedia _media;
    bool _preparing = false;
    double _prepareLeft = 0.0;
    bool _prepared = false;
    bool _playRequested = false;
    bool _playing = false;
    double _time = 0.0;
    bool _seeking = false;
    double _seekLeft = 0.0;
    double _stallLeft = 0.0;
    std::vector<bool> _stallsDone;
    std::string _pendingError;
    std::vector<float> _directVolumes;
    std::vector<bool> _directMutes;
    std::vector<Ref<AudioSource>> _targets;
};

}  // namespace engine
