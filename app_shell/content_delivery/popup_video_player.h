// The in-app video player popup: play and pause, seek sliders (one per layout), mute, a switch
// between the portrait and the landscape layout, loading indicators while the video prepares,
// seeks or stalls, and recovery from stalls. It streams the address, or (downloadBeforePlay)
// first downloads it into a cache file in the data folder and plays that, reusing the file on
// later openings.
//
// Rules it keeps:
// - Several quick seeks collapse into one running and one pending seek; a seek that never
//   completes is given up after SeekTimeout seconds.
// - Playing without progress for stallThreshold seconds shows the indicators; progress after a
//   stall of at least minStallForResync seconds seeks once to the current time, at most once per
//   resyncCooldown seconds.
// - Timestamps are on the unscaled clock. The back key does not close it.
// - The cache file is "video_" + the FNV-1a hash of the address's UTF-16 code units + the
//   extension of the address's path when that is 1 to 5 letters or digits (".mp4" otherwise),
//   directly inside the data folder; a failed download leaves no file and the address is streamed.
// - The address is logged without its query, which may carry a signature or key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/video_player.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/slider.h"
#include "infrastructure/popups/base_popup.h"

namespace lab {

class Popup_VideoPlayer : public BasePopup {
  public:
    static constexpr double SeekTimeout = 3.0;
    static constexpr double MinSeekDelta = 0.1;
    static constexpr double ProgressEpsilon = 0.001;

    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::GameObject> portrait;
    engine::Ref<engine::GameObject> landscape;
    std::vector<engine::Ref<engine::Slider>> videoSlider;
    std::vector<engine::Ref<engine::GameObject>> play;
    std::vector<engine::Ref<engine::GameObject>> puase;
    std::vector<engine::Ref<engine::GameObject>> volumeOn;
    std::vector<engine::Ref<engine::GameObject>> volumeOff;
    std::vector<engine::Ref<engine::GameObject>> loadingIndicators;
    bool downloadBeforePlay = false;
    float stallThreshold = 0.7f;
    bool resyncAfterStall = true;
    float minStallForResync = 1.5f;
    float resyncCooldown = 5.0f;

    bool isProtrait = true;
    // 0 to 1 while the file downloads; 1 once it is ready.
    float downloadProgress = 0.0f;

    // Starts a video; again on an open popup changes the video.
    void Setup(std::string videoUrl);

    void PlayVideo();
    void PauseVideo();
    // The sound-on button: mutes.
    void VolumeOn();
    // The muted button: unmutes.
    void VolumeOff();
    void ResizeVideo();
    // A slider's value changed to `time` seconds.
    void ChangeTime(float time);

    bool canStart() const { return _canStart; }
    bool isSeeking() const { return _isSeeking; }
    bool isStalled() const { return _isStalled; }
    bool isMuted() const { return _muted; }
    bool isDownloading() const { return _isDownloading; }

    // "video_<hash><extension>" for `url`.
    static std::string CacheFileName(std::string_view url);
    // The 32-bit FNV-1a hash of the UTF-16 code units of `utf8`, as eight lower-case hex digits.
    static std::string Fnv1aHex(std::string_view utf8);
    static std::filesystem::path CachePath(std::string_view url);

    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    // Lets go of the player and the routines, puts the screen back in portrait, then destroys.
    void OnClose() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<Popup_VideoPlayer>& f);

  private:
    void Hook();
    void Unhook();
    void WireSlider(engine::Slider& slider);
    void Stream(const std::string& url);
    engine::Routine DownloadThenPlay(std::string url);
    engine::Routine ResyncAfterLayout();

    void OnPrepared(engine::VideoPlayer& player);
    void OnSeekCompleted(engine::VideoPlayer& player);
    void OnEndReached(engine::VideoPlayer& player);
    void OnError(engine::VideoPlayer& player, const std::string& message);

    void SeekTo(double target);
    void ApplyMute();
    void DetectStall(engine::VideoPlayer& player, double now);
    void ResetStallTracking();
    void SetSliders(float value);
    void ShowLoading(bool shown);
    static void Show(const std::vector<engine::Ref<engine::GameObject>>& objects, bool shown);
    static double Now();

    bool _canStart = false;
    bool _userPaused = false;
    bool _ended = false;
    bool _muted = false;
    bool _isDragging = false;
    bool _isSeeking = false;
    bool _hasPendingSeek = false;
    bool _resumeAfterSeek = false;
    bool _isDownloading = false;
    bool _awaitingResume = false;
    bool _isStalled = false;
    double _pendingSeekTime = 0.0;
    double _seekStartTime = 0.0;
    double _lastProgressRealtime = 0.0;
    double _stallStartRealtime = 0.0;
    double _lastAutoResyncRealtime = -100.0;
    double _lastVideoTime = 0.0;
    engine::RoutineHandle _downloadRoutine;
    engine::RoutineHandle _resyncRoutine;
    std::set<std::uint64_t> _hookedSliders;
    engine::Ref<engine::VideoPlayer> _hookedPlayer;
    engine::DelegateToken _onPrepared{};
    engine::DelegateToken _onSeek{};
    engine::DelegateToken _onEnd{};
    engine::DelegateToken _onError{};
};

}  // namespace lab
