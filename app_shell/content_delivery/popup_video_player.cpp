/*
 * Plays one video, either streamed or first downloaded to a cache file, with sliders, mute, pause
 * and rotation. Setup clears the playback flags and hooks the player's events; after that the
 * events, the buttons and LateUpdate work through those flags. _canStart marks a prepared player,
 * _isSeeking a running seek, _awaitingResume a Play whose first progress has not been seen yet,
 * and _isStalled a playback that stopped advancing. SeekTo and OnSeekCompleted form the seek
 * cycle, with a timeout in LateUpdate behind it. OnClose stops the routines and unhooks the events
 * before the base closes the popup.
 */
#include "app_shell/content_delivery/popup_video_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/net/url_encoding.h"
#include "engine/net/web_request.h"
#include "engine/render/screen.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/event_trigger.h"

namespace lab {
namespace {

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD, as a platform string would hold it.
std::u16string Utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = 0xFFFD;
        std::size_t length = 1;
        if (byte < 0x80) {
            code = byte;
        } else if ((byte >> 5) == 0x6 || (byte >> 4) == 0xE || (byte >> 3) == 0x1E) {
            length = (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
            // The mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four. The bytes D9 85 give 0x19, then (0x19 << 6) | 0x05 = U+0645.
            std::uint32_t value = byte & (0x7F >> length);
            bool valid = i + length <= utf8.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                valid = (next >> 6) == 0x2;
                value = (value << 6) | (next & 0x3F);
            }
            // A broken sequence uses up only its lead byte, so decoding picks up again at the very
            // next byte.
            if (valid)
                code = value;
            else
                length = 1;
        }
        // Code points above U+FFFF take a surrogate pair: U+1F600 leaves 0xF600, which splits into
        // D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// The extension of the address's path with its dot, when it is 1 to 5 ASCII letters or digits: a
// server-named extension never carries a separator or anything else into the file name.
std::string SafeExtension(std::string_view url) {
    // The query and fragment go first, since they may contain dots and slashes of their own:
    // "/a/clip.webm?v=1.2" gives ".webm".
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (const auto scheme = path.find("://"); scheme != std::string_view::npos) {
        // The host is cut off too, or its last dot would pass for the start of an extension. An
        // address with no path ends up with ".mp4".
        path.remove_prefix(scheme + 3);
        const auto slash = path.find('/');
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    path = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return ".mp4";
    const std::string_view extension = path.substr(dot + 1);
    const bool plain = !extension.empty() && extension.size() <= 5 &&
                       std::all_of(extension.begin(), extension.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    return plain ? "." + std::string(extension) : ".mp4";
}

}  // namespace

// 32-bit FNV-1a taken over UTF-16 code units instead of bytes, so a non-ASCII address hashes
// differently than it would bytewise. The unsigned multiplication wraps by design, and the
// zero-padded format always yields eight digits. Changing any of this renames the cache files and
// orphans those already on disk.
std::string Popup_VideoPlayer::Fnv1aHex(std::string_view utf8) {
    std::uint32_t hash = 2166136261u;
    for (char16_t unit : Utf16(utf8)) {
        hash ^= static_cast<std::uint32_t>(unit);
        hash *= 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", hash);
    return text;
}

// The hash covers the whole address, query included, so the same path with another query is cached
// as a separate file.
std::string Popup_VideoPlayer::CacheFileName(std::string_view url) {
    return "video_" + Fnv1aHex(url) + SafeExtension(url);
}

std::filesystem::path Popup_VideoPlayer::CachePath(std::string_view url) {
    return engine::Application::persistentDataPath() / CacheFileName(url);
}

double Popup_VideoPlayer::Now() {
    return engine::Time::unscaledTimeAsDouble();
}

void Popup_VideoPlayer::Show(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown) {
    for (const auto& ref : objects)
        if (auto* object = ref.Get()) object->SetActive(shown);
}

void Popup_VideoPlayer::ShowLoading(bool shown) {
    Show(loadingIndicators, shown);
}

// Set without notification, so that moving the sliders from code does not come back as a user's
// change and cause a seek.
void Popup_VideoPlayer::SetSliders(float value) {
    for (const auto& ref : videoSlider)
        if (auto* slider = ref.Get()) slider->SetValueWithoutNotify(value);
}

void Popup_VideoPlayer::Setup(std::string videoUrl) {
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    isProtrait = true;
    if (auto* object = portrait.Get()) object->SetActive(true);
    if (auto* object = landscape.Get()) object->SetActive(false);

    // Events and routines of the previous video are cut off before the flags are reset; otherwise
    // an old download or seek could still write to the new state.
    Unhook();
    StopAllRoutines();
    engine::VideoPlayer* player = videoPlayer.Get();
    if (player) player->Stop();

    _canStart = _userPaused = _ended = _muted = _isDragging = _isSeeking = false;
    _hasPendingSeek = _resumeAfterSeek = _isDownloading = _awaitingResume = _isStalled = false;
    _lastVideoTime = 0.0;
    _lastProgressRealtime = Now();
    // Placed 100 s before time zero, so the first automatic resync passes any cooldown of up to
    // 100 s.
    _lastAutoResyncRealtime = -100.0;
    downloadProgress = 0.0f;
    ShowLoading(true);

    for (const auto& ref : videoSlider)
        if (auto* slider = ref.Get()) WireSlider(*slider);

    if (player) {
        player->playOnAwake = false;
        player->skipOnDrop = true;
        player->waitForFirstFrame = true;
        player->playbackSpeed = 1.0f;
        player->isLooping = false;
        player->source = engine::VideoSource::Url;
    }
    engine::Log::Info("video: " + engine::UrlForLog(videoUrl));
    // Hooked before either path below calls Prepare, so that prepareCompleted cannot be missed.
    Hook();

    Show(puase, true);
    Show(play, false);
    Show(volumeOn, true);
    Show(volumeOff, false);

    if (!downloadBeforePlay) {
        Stream(videoUrl);
        return;
    }
    _downloadRoutine = StartRoutine(DownloadThenPlay(std::move(videoUrl)));
}

void Popup_VideoPlayer::Hook() {
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) return;
    // Remembers the player that was actually hooked, so Unhook removes the handlers from that one
    // even if videoPlayer has been changed since.
    _hookedPlayer = player;
    _onPrepared = player->prepareCompleted.Add(this, &Popup_VideoPlayer::OnPrepared);
    _onSeek = player->seekCompleted.Add(this, &Popup_VideoPlayer::OnSeekCompleted);
    _onEnd = player->loopPointReached.Add(this, &Popup_VideoPlayer::OnEndReached);
    _onError = player->errorReceived.Add(this, &Popup_VideoPlayer::OnError);
}

void Popup_VideoPlayer::Unhook() {
    if (auto* player = _hookedPlayer.Get()) {
        player->prepareCompleted.Remove(_onPrepared);
        player->seekCompleted.Remove(_onSeek);
        player->loopPointReached.Remove(_onEnd);
        player->errorReceived.Remove(_onError);
    }
    _hookedPlayer = nullptr;
}

void Popup_VideoPlayer::WireSlider(engine::Slider& slider) {
    engine::Ref<engine::Slider> ref(&slider);
    // Setup may run again on the same sliders, and these trigger listeners are never removed, so
    // each slider is wired only once.
    if (!_hookedSliders.insert(ref.targetId()).second) return;
    auto* trigger = slider.gameObject().GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = &slider.gameObject().AddComponent<engine::EventTrigger>();
    // The listeners sit on the slider's object and may be called after the popup is gone, hence
    // the references checked on each call.
    engine::Ref<Popup_VideoPlayer> self(this);
    trigger->EntryFor(engine::EventTriggerType::PointerDown)
        .callback.AddListener([self](const engine::BaseEventData&) {
            if (auto* popup = self.Get()) popup->_isDragging = true;
        });
    trigger->EntryFor(engine::EventTriggerType::PointerUp)
        .callback.AddListener([self, ref](const engine::BaseEventData&) {
            Popup_VideoPlayer* popup = self.Get();
            engine::Slider* released = ref.Get();
            if (!popup || !released) return;
            popup->_isDragging = false;
            // Before the player is prepared, a release only ends the drag; the slider has no time
            // scale yet.
            if (!popup->_canStart) return;
            popup->SetSliders(released->value());
            popup->SeekTo(released->value());
        });
}

void Popup_VideoPlayer::Stream(const std::string& url) {
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) return;
    player->url = url;
    player->Prepare();
}

// A file already at the cache path skips the download and is played at once. Otherwise the file is
// fetched first, and if that or the final rename fails, the video is streamed from its address.
engine::Routine Popup_VideoPlayer::DownloadThenPlay(std::string url) {
    _isDownloading = true;
    const std::filesystem::path path = CachePath(url);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        // The data goes to a ".tmp" neighbour that takes the cache name only after a successful
        // download, so an interrupted one is not mistaken for a finished video.
        std::filesystem::path partial = path;
        partial += ".tmp";
        bool ready = false;
        {
            engine::WebRequest request = engine::WebRequest::GetToFile(url, partial, true);
            engine::Task<void> sent = request.SendWebRequest();
            // Polled once a frame instead of awaiting the task, so that downloadProgress keeps
            // moving.
            while (!request.isDone()) {
                downloadProgress = request.downloadProgress();
                co_await engine::NextFrame{};
            }
            ready = request.result() == engine::WebRequestResult::Success;
            if (!ready) engine::Log::Error("Video download failed: " + request.error());
            // The request is finished with before the code below moves or deletes the file it
            // wrote to.
            request.Dispose();
        }
        if (ready) {
            try {
                std::filesystem::remove(path);
                std::filesystem::rename(partial, path);
            } catch (const std::filesystem::filesystem_error& e) {
                engine::Log::Error(std::string("Video file move failed: ") + e.what());
                ready = false;
            }
        }
        if (!ready) {
            std::filesystem::remove(partial, ignored);
            _isDownloading = false;
            Stream(url);
            co_return;
        }
    }
    downloadProgress = 1.0f;
    _isDownloading = false;
    if (engine::VideoPlayer* player = videoPlayer.Get()) {
        player->url = "file://" + path.string();
        player->Prepare();
    }
}

void Popup_VideoPlayer::OnPrepared(engine::VideoPlayer& player) {
    for (const auto& ref : videoSlider) {
        if (auto* slider = ref.Get()) {
            slider->SetMinValue(0.0f);
            // The sliders run in seconds, 0 to 90 for a video of a minute and a half, so their
            // values serve directly as seek targets.
            slider->SetMaxValue(static_cast<float>(player.length()));
            slider->SetValueWithoutNotify(0.0f);
        }
    }
    // Repeated here because the mute button may have been tapped while the video was still
    // loading.
    ApplyMute();
    _canStart = true;
    ResetStallTracking();
    // A pause tapped during loading holds: the video is ready but waits for PlayVideo.
    if (_userPaused) {
        ShowLoading(false);
        return;
    }
    // The loading indicator stays up after Play until DetectStall sees the position move.
    _awaitingResume = true;
    player.Play();
}

void Popup_VideoPlayer::ApplyMute() {
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player) return;
    const float volume = _muted ? 0.0f : 1.0f;
    // Where the volume is set depends on the player's output mode; a mode other than these two is
    // left alone.
    for (std::uint16_t track = 0; track < player->audioTrackCount(); ++track) {
        if (player->audioOutputMode == engine::VideoAudioOutputMode::Direct) {
            player->SetDirectAudioVolume(track, volume);
        } else if (player->audioOutputMode == engine::VideoAudioOutputMode::AudioSource) {
            if (auto* source = player->GetTargetAudioSource(track)) source->SetVolume(volume);
        }
    }
}

// Mutes, despite its name, and swaps the volumeOn objects for the volumeOff ones. VolumeOff does
// the reverse.
void Popup_VideoPlayer::VolumeOn() {
    _muted = true;
    Show(volumeOff, true);
    Show(volumeOn, false);
    ApplyMute();
}

void Popup_VideoPlayer::VolumeOff() {
    _muted = false;
    Show(volumeOn, true);
    Show(volumeOff, false);
    ApplyMute();
}

// Pauses the player, moves it and leaves the rest to OnSeekCompleted. The target is clamped to the
// video, so 95 in a 90 s video becomes 90. Nothing happens while the player is unprepared or
// cannot set its time.
void Popup_VideoPlayer::SeekTo(double target) {
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player || !player->isPrepared() || !player->canSetTime()) return;
    target = std::clamp(target, 0.0, player->length());
    _ended = false;
    _awaitingResume = false;
    ShowLoading(true);
    if (_isSeeking) {
        // Only the latest of several quick requests is performed, once the running seek completes.
        _pendingSeekTime = target;
        _hasPendingSeek = true;
        return;
    }
    _isSeeking = true;
    _seekStartTime = Now();
    // Noted before the pause below, from the user's choice and not from the player's state, which
    // the pause changes.
    _resumeAfterSeek = !_userPaused;
    player->Pause();
    player->SetTime(target);
}

void Popup_VideoPlayer::OnSeekCompleted(engine::VideoPlayer& player) {
    // The seek cycle goes on with the waiting target, and the timeout starts afresh for it. With
    // requests for 10, 20 and 30 s in quick succession, 10 is performed, 20 is overwritten, and 30
    // runs here.
    if (_hasPendingSeek) {
        _hasPendingSeek = false;
        _seekStartTime = Now();
        player.SetTime(_pendingSeekTime);
        return;
    }
    _isSeeking = false;
    ResetStallTracking();
    if (_resumeAfterSeek) {
        _awaitingResume = true;
        player.Play();
        return;
    }
    _awaitingResume = false;
    ShowLoading(false);
}

void Popup_VideoPlayer::ChangeTime(float time) {
    if (!_canStart) return;
    // During a drag only the sliders follow; the seek itself comes from the PointerUp listener,
    // once per drag.
    if (_isDragging) {
        SetSliders(time);
        return;
    }
    engine::VideoPlayer* player = videoPlayer.Get();
    // Changes smaller than MinSeekDelta from the current position are ignored, so tiny corrections
    // do not interrupt playback.
    if (!player || std::abs(player->time() - time) < MinSeekDelta) return;
    SeekTo(time);
}

void Popup_VideoPlayer::PauseVideo() {
    _userPaused = true;
    // A seek still running will then finish paused instead of resuming playback.
    _resumeAfterSeek = false;
    _awaitingResume = false;
    Show(puase, false);
    Show(play, true);
    if (auto* player = videoPlayer.Get()) player->Pause();
    // The indicator stays while a seek or the preparation is still under way; those hide it
    // themselves when they end in a paused state.
    if (!_isSeeking && _canStart) ShowLoading(false);
}

void Popup_VideoPlayer::PlayVideo() {
    _userPaused = false;
    Show(play, false);
    Show(puase, true);
    // Before preparation only the wish to play is recorded, and OnPrepared acts on it.
    if (!_canStart) return;
    // After the end, play restarts from zero. _userPaused is already false here, so the seek
    // resumes playback when it completes.
    if (_ended) {
        SeekTo(0.0);
        return;
    }
    if (_isSeeking) {
        _resumeAfterSeek = true;
        return;
    }
    if (auto* player = videoPlayer.Get()) player->Play();
}

void Popup_VideoPlayer::OnEndReached(engine::VideoPlayer&) {
    _isStalled = false;
    // Counts as a user pause, so moving the slider after the end changes the position without
    // starting playback.
    _userPaused = true;
    _ended = true;
    _awaitingResume = false;
    ShowLoading(false);
    Show(puase, false);
    Show(play, true);
}

void Popup_VideoPlayer::OnError(engine::VideoPlayer&, const std::string& message) {
    engine::Log::Error("VideoPlayer error: " + message);
    _isStalled = false;
    _awaitingResume = false;
    ShowLoading(false);
}

// Takes the present position and time as the new baseline, so the time spent preparing or seeking
// does not count as a stall.
void Popup_VideoPlayer::ResetStallTracking() {
    _isStalled = false;
    if (auto* player = videoPlayer.Get()) _lastVideoTime = player->time();
    _lastProgressRealtime = Now();
}

void Popup_VideoPlayer::LateUpdate() {
    // In place of the base's back-key close: the back key leaves this popup open.
    engine::VideoPlayer* player = videoPlayer.Get();
    if (!player || !_canStart) return;
    const double now = Now();
    // If the completion event never arrives, _isSeeking would stay set, the sliders would stop
    // following and further seeks would only queue. The timeout drops the waiting target and
    // resumes as the finished seek would have.
    if (_isSeeking && now - _seekStartTime > SeekTimeout) {
        _isSeeking = false;
        _hasPendingSeek = false;
        ResetStallTracking();
        if (_resumeAfterSeek) {
            _awaitingResume = true;
            player->Play();
        } else {
            ShowLoading(false);
        }
    }
    if (!player->isPrepared()) return;
    DetectStall(*player, now);
    // Left alone during a seek or a drag, or the handle would jump back to the old position.
    if (!_isSeeking && !_isDragging) SetSliders(static_cast<float>(player->time()));
}

// Called from LateUpdate to compare the player's position with the last one recorded. With a
// stallThreshold of 2 s and the last progress at 10.0, a stall is declared at 12.0 but dated 10.0;
// progress at 13.0 then makes it 3 s long for the resync check.
void Popup_VideoPlayer::DetectStall(engine::VideoPlayer& player, double now) {
    if (!player.isPlaying() || _isSeeking || _isDragging || _ended) {
        if (_isStalled) {
            _isStalled = false;
            if (!_isSeeking && !_awaitingResume) ShowLoading(false);
        }
        // The baseline moves along while nothing should be playing, so a long pause is not taken
        // for a stall on resuming.
        _lastProgressRealtime = now;
        _lastVideoTime = player.time();
        return;
    }
    if (std::abs(player.time() - _lastVideoTime) > ProgressEpsilon) {
        if (_awaitingResume) {
            _awaitingResume = false;
            ShowLoading(false);
        }
        if (_isStalled) {
            _isStalled = false;
            ShowLoading(false);
            // After a long enough stall the video seeks to where it already is. The cooldown keeps
            // repeated stalls from setting off one such seek after another.
            if (resyncAfterStall && now - _stallStartRealtime >= minStallForResync &&
                now - _lastAutoResyncRealtime >= resyncCooldown) {
                _lastAutoResyncRealtime = now;
                SeekTo(player.time());
            }
        }
        _lastVideoTime = player.time();
        _lastProgressRealtime = now;
        return;
    }
    if (!_isStalled && now - _lastProgressRealtime >= stallThreshold) {
        // The stall counts from the last progress.
        _stallStartRealtime = _lastProgressRealtime;
        _isStalled = true;
        ShowLoading(true);
    }
}

void Popup_VideoPlayer::ResizeVideo() {
    isProtrait = !isProtrait;
    if (auto* object = portrait.Get()) object->SetActive(isProtrait);
    if (auto* object = landscape.Get()) object->SetActive(!isProtrait);
    engine::Screen::SetOrientation(isProtrait ? engine::ScreenOrientation::Portrait
                                              : engine::ScreenOrientation::LandscapeLeft);
    if (_isStalled || !_canStart || _isSeeking || _awaitingResume) ShowLoading(true);
    // Turning the screen again within the half second restarts the wait, so quick turns end in a
    // single resync.
    if (_resyncRoutine) StopRoutine(_resyncRoutine);
    _resyncRoutine = StartRoutine(ResyncAfterLayout());
}

engine::Routine Popup_VideoPlayer::ResyncAfterLayout() {
    co_await engine::WaitForSeconds{0.5f};
    engine::VideoPlayer* player = videoPlayer.Get();
    // Checked after the wait, since the video may have ended or been replaced meanwhile.
    if (_canStart && player && player->isPrepared() && !_ended) SeekTo(player->time());
}

void Popup_VideoPlayer::OnApplicationPause(bool paused) {
    engine::VideoPlayer* player = videoPlayer.Get();
    if (_isDownloading || !_canStart || !player || !player->isPrepared()) return;
    if (paused) {
        // _userPaused is left untouched, so the return to the application can tell this pause from
        // one the user chose.
        if (player->isPlaying()) player->Pause();
        return;
    }
    if (_ended) return;
    // A seek cut short by the pause is given up; with the flag still set, SeekTo below would only
    // queue its target. The new seek resumes playback unless the user had paused.
    _isSeeking = false;
    _hasPendingSeek = false;
    ResetStallTracking();
    SeekTo(player->time());
}

void Popup_VideoPlayer::OnClose() {
    // Before the base destroys the object: nothing here may be reached once it is gone.
    StopAllRoutines();
    Unhook();
    _canStart = _hasPendingSeek = _isDragging = _isSeeking = _isDownloading = _awaitingResume = _isStalled =
        false;
    ShowLoading(false);
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
        player->url.clear();
    }
    BasePopup::OnClose();
}

void Popup_VideoPlayer::OnDestroy() {
    // Covers a destruction that did not pass through OnClose; after OnClose no hooked player is
    // left and this does nothing.
    Unhook();
}

void Popup_VideoPlayer::Describe(engine::Fields<Popup_VideoPlayer>& f) {
    f.Base<BasePopup>();
    f.Field("videoPlayer", &Popup_VideoPlayer::videoPlayer);
    f.Field("portrait", &Popup_VideoPlayer::portrait);
    f.Field("landscape", &Popup_VideoPlayer::landscape);
    f.Field("videoSlider", &Popup_VideoPlayer::videoSlider);
    f.Field("play", &Popup_VideoPlayer::play);
    f.Field("puase", &Popup_VideoPlayer::puase);
    f.Field("volumeOn", &Popup_VideoPlayer::volumeOn);
    f.Field("volumeOff", &Popup_VideoPlayer::volumeOff);
    f.Field("loadingIndicators", &Popup_VideoPlayer::loadingIndicators);
    f.Field("downloadBeforePlay", &Popup_VideoPlayer::downloadBeforePlay);
    f.Field("stallThreshold", &Popup_VideoPlayer::stallThreshold);
    f.Field("resyncAfterStall", &Popup_VideoPlayer::resyncAfterStall);
    f.Field("minStallForResync", &Popup_VideoPlayer::minStallForResync);
    f.Field("resyncCooldown", &Popup_VideoPlayer::resyncCooldown);
    f.Operation("PlayVideo", &Popup_VideoPlayer::PlayVideo);
    f.Operation("PauseVideo", &Popup_VideoPlayer::PauseVideo);
    f.Operation("VolumeOn", &Popup_VideoPlayer::VolumeOn);
    f.Operation("VolumeOff", &Popup_VideoPlayer::VolumeOff);
    f.Operation("ResizeVideo", &Popup_VideoPlayer::ResizeVideo);
    f.Operation("ChangeTime", &Popup_VideoPlayer::ChangeTime);
}

}  // namespace lab
