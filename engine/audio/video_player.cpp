/*
 * Simulates video playback without decoding anything: a VideoMedia record says how long a video is
 * and where it delays, stalls or fails. Play on an unprepared player goes through Prepare, which
 * copies the record for the URL and starts a countdown. Advance then handles one thing per frame,
 * a pending error, preparation, a seek or playback, in that order, and raises the matching event.
 * The media table is shared by the whole process, and players join the audio loop in OnEnable and
 * leave it in OnDisable.
 */
#include "engine/audio/video_player.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/audio/audio_loop.h"
#include "engine/core/process_state.h"

namespace engine {

void Describe(EnumValues<VideoSource>& e) {
    e.Value("VideoClip", VideoSource::VideoClip).Value("Url", VideoSource::Url);
}

void Describe(EnumValues<VideoAudioOutputMode>& e) {
    e.Value("None", VideoAudioOutputMode::None)
        .Value("AudioSource", VideoAudioOutputMode::AudioSource)
        .Value("Direct", VideoAudioOutputMode::Direct)
        .Value("APIOnly", VideoAudioOutputMode::APIOnly);
}

namespace {

// std::less<> lets MediaFor look up a string_view without building a string.
struct MediaTable {
    std::map<std::string, VideoMedia, std::less<>> byUrl;
    VideoMedia fallback;
};

// The first use creates the table and registers its reset, once. The table is never deleted, so it
// stays valid during static destruction at exit.
MediaTable& Media() {
    static MediaTable* table = [] {
        AddProcessStateReset("engine.audio.video", [] { VideoSimulation::Reset(); });
        return new MediaTable();
    }();
    return *table;
}

constexpr std::string_view kFileScheme = "file://";

}  // namespace

void VideoSimulation::SetMedia(std::string url, VideoMedia media) {
    Media().byUrl[std::move(url)] = std::move(media);
}

void VideoSimulation::SetDefaultMedia(VideoMedia media) {
    Media().fallback = std::move(media);
}

VideoMedia VideoSimulation::MediaFor(std::string_view url) {
    auto& table = Media();
    if (auto it = table.byUrl.find(url); it != table.byUrl.end()) return it->second;
    VideoMedia media = table.fallback;
    if (url.starts_with(kFileScheme)) {
        std::error_code error;
        const std::filesystem::path file(std::string(url.substr(kFileScheme.size())));
        if (!std::filesystem::is_regular_file(file, error)) media.prepareError = "Cannot read file.";
    }
    return media;
}

void VideoSimulation::Reset() {
    auto& table = Media();
    table.byUrl.clear();
    table.fallback = VideoMedia();
}

// Copies the settings only. Playback state and event handlers start fresh, so a copy of a playing
// player is unprepared and has no subscribers. Target audio sources are shared with the original.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other),
      source(other.source),
      url(other.url),
      playOnAwake(other.playOnAwake),
      skipOnDrop(other.skipOnDrop),
      waitForFirstFrame(other.waitForFirstFrame),
      isLooping(other.isLooping),
      playbackSpeed(other.playbackSpeed),
      audioOutputMode(other.audioOutputMode),
      _directVolumes(other._directVolumes),
      _directMutes(other._directMutes),
      _targets(other._targets) {}

VideoPlayer::~VideoPlayer() {
    detail::AudioLoop::Get().videos.Remove(this);
}

void VideoPlayer::OnEnable() {
    auto& loop = detail::AudioLoop::Get();
    loop.EnsureHooked();
    loop.videos.Add(this);
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() {
    detail::AudioLoop::Get().videos.Remove(this);
    Stop();
}

// Does nothing while prepared or preparing, so a changed url takes effect only after Stop or a
// failed preparation. An empty url fails whatever the table holds, but the error is raised in
// Advance when the delay is over.
void VideoPlayer::Prepare() {
    if (_prepared || _preparing) return;
    _media = VideoSimulation::MediaFor(url);
    if (url.empty()) _media.prepareError = "No URL set.";
    _preparing = true;
    _prepareLeft = std::max(0.0, _media.prepareDelay);
    _stallsDone.assign(_media.stalls.size(), false);
}

// On an unprepared player this only records the request, which FinishPrepare honours. A
// non-looping player standing at its end starts again from 0. The started event is raised on the
// change to playing, so a second Play is silent.
void VideoPlayer::Play() {
    if (!_prepared) {
        _playRequested = true;
        Prepare();
        return;
    }
    if (!isLooping && _time >= _media.length) _time = 0.0;
    if (!_playing) {
        _playing = true;
        started.Invoke(*this);
    }
}

// Before preparation ends this cancels the requested start but lets the preparation finish,
// leaving the player prepared and paused.
void VideoPlayer::Pause() {
    _playRequested = false;
    if (!_prepared) return;
    _playing = false;
}

// Raises no event. Volumes, mutes, targets and handlers are kept for the next Play.
void VideoPlayer::Stop() {
    _preparing = false;
    _prepared = false;
    _playRequested = false;
    _playing = false;
    _time = 0.0;
    _seeking = false;
    _stallLeft = 0.0;
    _pendingError.clear();
}

// A new seek replaces a pending one, so only the last raises seekCompleted. It also ends a running
// stall.
void VideoPlayer::SetTime(double seconds) {
    if (!canSetTime()) return;
    _time = std::clamp(seconds, 0.0, _media.length);
    _seeking = true;
    _seekLeft = _media.seekDelay;
    _stallLeft = 0.0;
}

void VideoPlayer::SetDirectAudioVolume(std::uint16_t track, float volume) {
    // Grows the list up to the track, filling the gap with the getter's default: setting track 1
    // first leaves track 0 at 1. 1u keeps track 65535 from wrapping.
    if (track >= _directVolumes.size()) _directVolumes.resize(track + 1u, 1.0f);
    _directVolumes[track] = std::clamp(volume, 0.0f, 1.0f);
}

float VideoPlayer::GetDirectAudioVolume(std::uint16_t track) const {
    return track < _directVolumes.size() ? _directVolumes[track] : 1.0f;
}

void VideoPlayer::SetDirectAudioMute(std::uint16_t track, bool mute) {
    if (track >= _directMutes.size()) _directMutes.resize(track + 1u, false);
    _directMutes[track] = mute;
}

bool VideoPlayer::GetDirectAudioMute(std::uint16_t track) const {
    return track < _directMutes.size() && _directMutes[track];
}

void VideoPlayer::SetTargetAudioSource(std::uint16_t track, AudioSource* target) {
    if (track >= _targets.size()) _targets.resize(track + 1u);
    _targets[track] = target;
}

AudioSource* VideoPlayer::GetTargetAudioSource(std::uint16_t track) const {
    return track < _targets.size() ? _targets[track].Get() : nullptr;
}

// An empty message raises nothing, since a non-empty string is what marks an error as pending.
void VideoPlayer::SimulateError(std::string message) {
    _pendingError = std::move(message);
}

void VideoPlayer::SimulateStall(double seconds) {
    // A shorter stall does not cut a longer one that is running.
    _stallLeft = std::max(_stallLeft, seconds);
}

// Leaves _prepared as it is: after an error during playback, Play continues from the same time
// without preparing again.
void VideoPlayer::Fail(const std::string& message) {
    _preparing = false;
    _playRequested = false;
    _playing = false;
    errorReceived.Invoke(*this, message);
}

void VideoPlayer::FinishPrepare() {
    _preparing = false;
    if (!_media.prepareError.empty()) {
        Fail(_media.prepareError);
        return;
    }
    _prepared = true;
    _time = 0.0;
    prepareCompleted.Invoke(*this);
    // A handler may have stopped, paused or played the player.
    if (_prepared && _playRequested) {
        _playRequested = false;
        Play();
    }
}

void VideoPlayer::Advance(double unscaledDelta) {
    // Frame deltas are floats: 0.01f is a hair below 0.01, so a delay is over within a microsecond.
    constexpr double tolerance = 1e-6;
    if (!_pendingError.empty()) {
        // Moved out and cleared before the handlers run, so an error they simulate waits for the
        // next advance.
        const std::string message = std::move(_pendingError);
        _pendingError.clear();
        Fail(message);
        return;
    }
    if (_preparing) {
        _prepareLeft -= unscaledDelta;
        // The frame that ends preparation returns without playing; time first moves in the next
        // one.
        if (_prepareLeft <= tolerance) FinishPrepare();
        return;
    }
    if (!_prepared) return;
    if (_seeking) {
        // A negative delay keeps the seek pending until SetTime or Stop.
        if (_seekLeft < 0.0) return;
        _seekLeft -= unscaledDelta;
        if (_seekLeft <= tolerance) {
            _seeking = false;
            seekCompleted.Invoke(*this);
        }
        return;
    }
    const double speed = playbackSpeed;
    double remaining = unscaledDelta;
    // A stall that starts or ends inside the frame takes only its share of the frame's time.
    while (_playing && remaining > 0.0) {
        if (_stallLeft > 0.0) {
            const double used = std::min(_stallLeft, remaining);
            _stallLeft -= used;
            remaining -= used;
            if (_stallLeft <= tolerance) _stallLeft = 0.0;
            continue;
        }
        // Stalls above still run down at speed 0. The negated test also catches NaN, and the
        // division below needs a positive speed.
        if (!(speed > 0.0)) return;
        const double next = _time + remaining * speed;
        int hit = -1;
        // Finds the earliest stall not yet done between the current time and where this frame
        // would end.
        for (std::size_t i = 0; i < _media.stalls.size(); ++i) {
            const VideoStall& stall = _media.stalls[i];
            if (_stallsDone[i] || stall.at < _time || stall.at > next) continue;
            if (hit < 0 || stall.at < _media.stalls[static_cast<std::size_t>(hit)].at)
                hit = static_cast<int>(i);
        }
        if (hit >= 0) {
            const VideoStall& stall = _media.stalls[static_cast<std::size_t>(hit)];
            // Marked before continuing, or the same stall would be found again at its own time.
            // The frame pays only for the way there: from 0.4 at speed 2 with 0.1 s left, a stall
            // at 0.5 costs 0.05 s and leaves 0.05 s.
            _stallsDone[static_cast<std::size_t>(hit)] = true;
            remaining -= (stall.at - _time) / speed;
            _time = stall.at;
            _stallLeft = stall.duration;
            continue;
        }
        _time = next;
        remaining = 0.0;
        if (_time < _media.length - tolerance) return;
        // However many lengths a frame covers, it wraps once and raises one event: 7.5 in a 3 s
        // video becomes 1.5. A zero length takes the other branch, as fmod by zero gives NaN.
        if (isLooping && _media.length > 0.0) {
            _time = std::fmod(_time, _media.length);
            // Within the tolerance fmod leaves a time just short of the end unchanged, which would
            // count as a second end next frame.
            if (_time > _media.length - tolerance) _time = 0.0;
            // Each pass of a loop meets the stalls again.
            std::fill(_stallsDone.begin(), _stallsDone.end(), false);
        } else {
            _time = _media.length;
            _playing = false;
        }
        loopPointReached.Invoke(*this);
    }
}

void VideoPlayer::Describe(Fields<VideoPlayer>& f) {
    f.Field("source", &VideoPlayer::source)
        .Field("url", &VideoPlayer::url)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("skipOnDrop", &VideoPlayer::skipOnDrop)
        .Field("waitForFirstFrame", &VideoPlayer::waitForFirstFrame)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playbackSpeed", &VideoPlayer::playbackSpeed)
        .Field("audioOutputMode", &VideoPlayer::audioOutputMode);
}

}  // namespace engine
