// The in-app video player popup on the engine's simulated player: the cache file name, the
// download mode against the stand-in's media route, seeking, stalls and the layouts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_shell/content_delivery/popup_video_player.h"
#include "engine/audio/video_player.h"
#include "engine/device/application.h"
#include "engine/render/screen.h"
#include "engine/ui/event_trigger.h"
#include "infrastructure/popups/popup_test_fixture.h"

namespace lab {
namespace {

// The hash is pinned to exact values because it names files that later openings look for: a
// changed hash would miss the files already stored. An empty address never enters the hashing
// loop, so it yields the FNV-1a starting value, 2166136261 or 811c9dc5.
TEST(VideoCacheName, HashesTheUtf16CodeUnitsOfTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "1a47e90b"},
        {"", "811c9dc5"},
        {"\xD8\xA7", "220964c6"},  // U+0627 as one code unit, not its two UTF-8 bytes
    };
    for (const auto& [address, hash] : cases)
        EXPECT_EQ(Popup_VideoPlayer::Fnv1aHex(address), hash) << address;

    // The two UTF-8 bytes of alef hashed one by one give another value.
    std::uint32_t bytes = 2166136261u;
    // FNV-1a order: XOR first, then multiply. The unsigned product wraps modulo 2^32, which the
    // hash relies on.
    for (unsigned char b : {0xD8, 0xA7}) bytes = (bytes ^ b) * 16777619u;
    // Eight hex digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof(text), "%08x", bytes);
    EXPECT_NE(Popup_VideoPlayer::Fnv1aHex("\xD8\xA7"), text);
}

// The query and the fragment are cut off before the extension is looked for, so
// "intro.mp4?sig=a.b" gives ".mp4" and not ".b". "toolong" has seven letters where five are
// allowed, "clip." has none, and the percent signs of an escaped slash are neither letters nor
// digits, so these three fall back to ".mp4". ".M4V" keeps its capitals.
TEST(VideoCacheName, KeepsOnlyAPlainExtensionOfThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/media/intro.mp4?sig=a.b", ".mp4"},
        {"http://h/media/clip.webm", ".webm"},
        {"http://h/media/lesson", ".mp4"},
        {"http://h.example/media/lesson", ".mp4"},  // a dot in the host is no extension
        {"http://h/v.d/lesson", ".mp4"},
        {"http://h/media/clip.toolong", ".mp4"},
        {"http://h/media/clip.mp4%2F..%2Fx", ".mp4"},
        {"http://h/media/clip.", ".mp4"},
        {"http://h/media/clip.M4V#t=3", ".M4V"},
    };
    for (const auto& [address, extension] : cases) {
        const std::string name = Popup_VideoPlayer::CacheFileName(address);
        // The hash covers the whole address, query included, so the same path with another query
        // is stored under another name.
        EXPECT_EQ(name, "video_" + Popup_VideoPlayer::Fnv1aHex(address) + extension) << address;
        EXPECT_EQ(name.find('/'), std::string::npos) << address;
    }
}

// Opens the popup against the fixture's local server. A test calls Open, then Setup on the popup,
// then RunPrepared; Player and Loading read through `popup` and are valid only once Open has run.
class VideoPlayerPopupTest : public testing::PopupTest {
  protected:
    void SetUp() override {
        // The base comes first, as the next line asks its server for the address.
        PopupTest::SetUp();
        address = server().BaseUrl() + "/media/intro.mp4";
    }

    Popup_VideoPlayer& Open(bool download = false) {
        // The mode is set between opening and Setup, because Setup is what starts the video and
        // has to find it in place.
        popup = manager->OpenPopup<Popup_VideoPlayer>(false);
        popup->downloadBeforePlay = download;
        return *popup;
    }
    engine::VideoPlayer& Player() const { return *popup->videoPlayer; }
    // The first indicator stands for the whole list.
    bool Loading() const { return popup->loadingIndicators[0]->activeSelf(); }
    void RunPrepared() {
        // A failed ASSERT leaves this helper only, so the calling test still runs on and may
        // report further failures.
        ASSERT_TRUE(RunUntil([&] { return popup->canStart(); }, 30));
    }
    int CountSeeks() const { return seeks; }
    // Counts the seeks the player completes from now on.
    void WatchSeeks() {
        Player().seekCompleted.Add([this](engine::VideoPlayer&) { ++seeks; });
    }

    std::string address;
    engine::Ref<Popup_VideoPlayer> popup;
    int seeks = 0;
};

TEST_F(VideoPlayerPopupTest, DownloadModeCachesTheFileAndAReopeningPlaysItWithoutATransfer) {
    Open(true).Setup(address);
    const auto cached = Popup_VideoPlayer::CachePath(address);
    EXPECT_EQ(cached.parent_path(), engine::Application::persistentDataPath());
    // The download is already marked as running when Setup returns, before a frame has passed.
    EXPECT_TRUE(popup->isDownloading());
    RunPrepared();
    EXPECT_FLOAT_EQ(popup->downloadProgress, 1.0f);
    EXPECT_TRUE(std::filesystem::is_regular_file(cached));
    // No ".tmp" file may be left next to the finished one.
    EXPECT_FALSE(std::filesystem::exists(cached.string() + ".tmp"));
    EXPECT_EQ(Player().url, "file://" + cached.string());
    EXPECT_TRUE(Player().isPlaying());

    popup->ClosePopup();
    // Gives the closing popup time to go away before the next one opens.
    Advance(0.6);
    Open(true).Setup(address);
    RunPrepared();
    // The count spans both openings: the single request is the first one's, so the second played
    // from the file.
    EXPECT_EQ(server().RequestsTo("/media/intro.mp4").size(), 1u);
    EXPECT_EQ(Player().url, "file://" + cached.string());
}

TEST_F(VideoPlayerPopupTest, AFailedDownloadLeavesNoFileAndStreams) {
    // Announced before Setup, since the error is logged while the download runs.
    ExpectError("Video download failed: HTTP/1.1 404");
    const std::string missing = server().BaseUrl() + "/media/missing.mp4";
    Open(true).Setup(missing);
    RunPrepared();
    EXPECT_EQ(Player().url, missing);
    EXPECT_FALSE(std::filesystem::exists(Popup_VideoPlayer::CachePath(missing)));
    EXPECT_FALSE(std::filesystem::exists(Popup_VideoPlayer::CachePath(missing).string() + ".tmp"));
}

TEST_F(VideoPlayerPopupTest, PauseBeforePreparedKeepsItPausedWithoutIndicators) {
    Open().Setup(address);
    EXPECT_TRUE(Loading());
    // The pause arrives while the player is still preparing. It has to be remembered until then,
    // or the prepared video would start by itself.
    popup->PauseVideo();
    RunPrepared();
    // Two more frames, so that a late start or a late change of the indicators would show.
    Step(2);
    EXPECT_FALSE(Player().isPlaying());
    EXPECT_FALSE(Loading());
    EXPECT_TRUE(popup->play[0]->activeSelf());
    EXPECT_FALSE(popup->puase[0]->activeSelf());
}

// Pointer down marks the slider as held. While it is held a new value moves only the other
// layout's slider; the seek waits for pointer up.
TEST_F(VideoPlayerPopupTest, ASliderSeeksOnlyWhenReleasedAndTheOtherFollows) {
    Open().Setup(address);
    RunPrepared();
    WatchSeeks();
    engine::Slider& held = *popup->videoSlider[0];
    engine::Slider& other = *popup->videoSlider[1];
    auto* trigger = held.gameObject().GetComponent<engine::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    engine::PointerEventData data;
    trigger->OnPointerDown(data);
    held.SetValue(6.0f);
    // The video plays on during these frames, yet neither slider may be pulled back to the playing
    // time.
    Step(5);
    EXPECT_FALSE(popup->isSeeking());
    EXPECT_FLOAT_EQ(other.value(), 6.0f);
    EXPECT_FLOAT_EQ(held.value(), 6.0f);
    trigger->OnPointerUp(data);
    // The seek starts within the pointer-up call, without waiting for a frame.
    EXPECT_TRUE(popup->isSeeking());
    ASSERT_TRUE(RunUntil([&] { return !popup->isSeeking(); }));
    EXPECT_EQ(CountSeeks(), 1);
    // The tolerance leaves room for the frames played after the seek landed.
    EXPECT_NEAR(Player().time(), 6.0, 0.1);
    EXPECT_TRUE(Player().isPlaying());
}

TEST_F(VideoPlayerPopupTest, ANearbySliderValueDoesNotSeekAndQuickSeeksCollapse) {
    engine::VideoMedia media;
    // Each seek takes 0.3 s, so the first is still running when the later targets arrive.
    media.seekDelay = 0.3;
    engine::VideoSimulation::SetMedia(address, media);
    Open().Setup(address);
    RunPrepared();
    WatchSeeks();
    // 0.05 s away is below MinSeekDelta (0.1 s), so this counts as no change.
    popup->ChangeTime(static_cast<float>(Player().time() + 0.05));
    EXPECT_FALSE(popup->isSeeking());
    // The seek to 2 starts at once; 4, 5 and 7 overwrite each other in the one pending slot, and 7
    // is what remains.
    popup->ChangeTime(2.0f);
    popup->ChangeTime(4.0f);
    popup->ChangeTime(5.0f);
    popup->ChangeTime(7.0f);
    ASSERT_TRUE(RunUntil([&] { return !popup->isSeeking(); }));
    // The running seek and one more, to the last target.
    EXPECT_EQ(CountSeeks(), 2);
    EXPECT_NEAR(Player().time(), 7.0, 0.1);
}

TEST_F(VideoPlayerPopupTest, AStallShowsTheIndicatorsAndResyncsOncePerCooldown) {
    engine::VideoMedia media;
    media.length = 30.0;
    // Two stalls of 2 s each, at 1 s and at 2 s of video. Both exceed minStallForResync (1.5 s),
    // so the cooldown alone can hold back the second seek.
    media.stalls = {{1.0, 2.0}, {2.0, 2.0}};
    engine::VideoSimulation::SetMedia(address, media);
    Open().Setup(address);
    RunPrepared();
    // Waits out the indicators of the preparation, so that those seen later belong to a stall.
    ASSERT_TRUE(RunUntil([&] { return !Loading(); }));
    WatchSeeks();
    ASSERT_TRUE(RunUntil([&] { return Player().isStalled(); }));
    const double stalled = Now();
    ASSERT_TRUE(RunUntil([&] { return popup->isStalled(); }));
    // The popup notices the stall 0.7 s after the player stops; the margin covers whole frames.
    EXPECT_NEAR(Now() - stalled, popup->stallThreshold, 0.03);
    EXPECT_TRUE(Loading());
    // The first stall lasted 2 s: progress brings one seek to the current time.
    ASSERT_TRUE(RunUntil([&] { return CountSeeks() == 1; }));
    // The indicators must go away between the stalls, which shows that the first one was really
    // over.
    ASSERT_TRUE(RunUntil([&] { return !Loading() && Player().isStalled(); }));
    // The second, 1 s of video later, is as long, but within the cooldown.
    ASSERT_TRUE(RunUntil([&] { return popup->isStalled(); }));
    // This stall ends about 3 s after the first seek (1 s of video and 2 s of stall), inside the 5
    // s of resyncCooldown.
    ASSERT_TRUE(RunUntil([&] { return !popup->isStalled(); }, 5));
    // Time for an unwanted seek to complete and be counted.
    Advance(0.5);
    EXPECT_EQ(CountSeeks(), 1);
    EXPECT_FALSE(Loading());
}

TEST_F(VideoPlayerPopupTest, PlayAfterTheEndStartsAgainFromZero) {
    engine::VideoMedia media;
    media.length = 0.5;
    engine::VideoSimulation::SetMedia(address, media);
    Open().Setup(address);
    RunPrepared();
    // The play button coming back is the sign that the end was reached.
    ASSERT_TRUE(RunUntil([&] { return popup->play[0]->activeSelf(); }));
    EXPECT_FALSE(Player().isPlaying());
    popup->PlayVideo();
    ASSERT_TRUE(RunUntil([&] { return Player().isPlaying(); }));
    // The length is 0.5 s, so a time below 0.1 s shows a start from the beginning and not from the
    // end.
    EXPECT_LT(Player().time(), 0.1);
}

TEST_F(VideoPlayerPopupTest, MuteSilencesEveryTrack) {
    engine::VideoMedia media;
    // With two tracks, muting only the first would leave sound, so both volumes are checked.
    media.audioTrackCount = 2;
    engine::VideoSimulation::SetMedia(address, media);
    Open().Setup(address);
    RunPrepared();
    popup->VolumeOn();
    EXPECT_TRUE(popup->volumeOff[0]->activeSelf());
    EXPECT_FALSE(popup->volumeOn[0]->activeSelf());
    EXPECT_FLOAT_EQ(Player().GetDirectAudioVolume(0), 0.0f);
    EXPECT_FLOAT_EQ(Player().GetDirectAudioVolume(1), 0.0f);
    popup->VolumeOff();
    EXPECT_FLOAT_EQ(Player().GetDirectAudioVolume(1), 1.0f);
}

TEST_F(VideoPlayerPopupTest, TheBackKeyStaysAndClosingInLandscapeLeavesPortrait) {
    Open().Setup(address);
    RunPrepared();
    popup->ResizeVideo();
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_TRUE(popup->landscape->activeSelf());
    EXPECT_FALSE(popup->portrait->activeSelf());
    PressBack();
    EXPECT_FALSE(popup->isClosing());
    popup->ClosePopup();
    // Long enough for the popup to be destroyed; `popup` then tests false.
    Advance(0.6);
    EXPECT_FALSE(popup);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
}

}  // namespace
}  // namespace lab
