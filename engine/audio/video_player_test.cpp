/*
 * Checks the simulated player by advancing the runtime and comparing its state and the order of
 * its events. The fixture registers a 3 s video with short delays and subscribes handlers that
 * append to a list of strings, so one ElementsAre covers which events came, how often and in what
 * order. Tests needing other media register their own URL or use a file path.
 */
#include "engine/audio/video_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/testing/test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// The player pointer is valid from SetUp on, and its object is created anew for each test.
class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VideoMedia media;
        media.length = 3.0;
        media.prepareDelay = 0.2;
        media.seekDelay = 0.1;
        media.audioTrackCount = 2;
        VideoSimulation::SetMedia("https://videos.example/lab.mp4", media);
        // Added while inactive because playOnAwake defaults to true: enabling at once would call
        // Prepare with an empty url and end in an error.
        object.SetActive(false);
        player = &object.AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->url = "https://videos.example/lab.mp4";
        object.SetActive(true);
        player->prepareCompleted.Add([this](VideoPlayer&) { events.push_back("prepared"); });
        // Records the time seen inside the handler; to_string writes six decimals, hence
        // "2.500000" below.
        player->seekCompleted.Add(
            [this](VideoPlayer& p) { events.push_back("seeked " + std::to_string(p.time())); });
        player->loopPointReached.Add([this](VideoPlayer&) { events.push_back("end"); });
        player->errorReceived.Add(
            [this](VideoPlayer&, const std::string& m) { events.push_back("error " + m); });
    }

    Runtime& runtime = Runtime::Get();
    GameObject& object = GameObject::Create("video");
    VideoPlayer* player = nullptr;
    std::vector<std::string> events;
};

// Preparation takes the first 0.2 s, so playback starts from 0 after it. One second at speed 1
// leaves 2 s, which speed 2 covers in 1 s of the 1.5 s, and time stops exactly at the length.
TEST_F(VideoPlayerTest, PlayPreparesThenPlaysOnTheUnscaledClock) {
    player->Play();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->length(), 0.0);
    runtime.AdvanceSeconds(0.2);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->length(), 3.0);
    EXPECT_EQ(player->audioTrackCount(), 2);
    Time::SetTimeScale(0.0f);
    runtime.AdvanceSeconds(1.0);
    EXPECT_NEAR(player->time(), 1.0, 1e-6) << "the time scale does not slow video";
    Time::SetTimeScale(1.0f);
    player->playbackSpeed = 2.0f;
    runtime.AdvanceSeconds(1.5);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 3.0);
    EXPECT_THAT(events, ElementsAre("prepared", "end"));
}

TEST_F(VideoPlayerTest, SeeksCompleteAfterTheirDelayAndLoopingWraps) {
    player->Prepare();
    runtime.AdvanceSeconds(0.2);
    player->SetTime(5.0);
    EXPECT_EQ(player->time(), 3.0) << "clamped to the length";
    EXPECT_TRUE(player->isSeeking());
    // Replaces the seek to the end before it completes, so the list holds a single "seeked" entry.
    player->SetTime(2.5);
    runtime.AdvanceSeconds(0.1);
    EXPECT_FALSE(player->isSeeking());
    player->isLooping = true;
    player->Play();
    // 2.5 + 1.0 = 3.5 passes the end once and wraps to 0.5.
    runtime.AdvanceSeconds(1.0);
    EXPECT_NEAR(player->time(), 0.5, 1e-6);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_THAT(events, ElementsAre("prepared", "seeked 2.500000", "end"));
}

// Sets no length, so the default of 10 s keeps the end out of reach.
TEST_F(VideoPlayerTest, StallsFreezeTimeAndNeverEndingSeeksStayPending) {
    VideoMedia media;
    media.prepareDelay = 0.0;
    media.seekDelay = -1.0;
    media.stalls = {{0.5, 0.8}};
    VideoSimulation::SetMedia("https://videos.example/slow.mp4", media);
    player->url = "https://videos.example/slow.mp4";
    player->Play();
    // The first frame prepares; then 0.5 s of playback reach the stall and 0.49 s of it pass.
    runtime.AdvanceSeconds(1.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(player->isStalled());
    EXPECT_DOUBLE_EQ(player->time(), 0.5);
    // 0.31 s more of stall, then 0.19 s of playback.
    runtime.AdvanceSeconds(0.5);
    EXPECT_FALSE(player->isStalled());
    EXPECT_NEAR(player->time(), 0.69, 1e-5);
    player->SetTime(0.0);
    runtime.AdvanceSeconds(5.0);
    EXPECT_TRUE(player->isSeeking()) << "the seek never completes";
    EXPECT_EQ(player->time(), 0.0);
}

TEST_F(VideoPlayerTest, ErrorsAreReportedAndStopPlayback) {
    testing::TempDir dir;
    player->url = "file://" + (dir.Path() / "video_1a47e90b.mp4").string();
    player->Play();
    // No entry matches this URL, so the default media's 0.1 s delay applies, and the missing file
    // is reported only when it is over.
    runtime.AdvanceSeconds(0.1);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_THAT(events, ElementsAre("error Cannot read file."));

    std::ofstream(dir.Path() / "video_1a47e90b.mp4") << "bytes";
    events.clear();
    // The failure left the player neither prepared nor preparing, so Play looks the media up again
    // and now finds the file.
    player->Play();
    runtime.AdvanceSeconds(0.2);
    EXPECT_TRUE(player->isPlaying()) << "a file that exists plays";
    player->SimulateError("decoder failed");
    // One frame is enough, as a pending error is handled before anything else.
    runtime.Step();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_THAT(events, ElementsAre("prepared", "error decoder failed"));
}

TEST_F(VideoPlayerTest, StopReleasesAndAudioSettingsAreKept) {
    player->Play();
    runtime.AdvanceSeconds(0.5);
    // Writing track 1 first also checks that track 0, created along with it, still reads 1.
    player->SetDirectAudioVolume(1, 0.0f);
    player->SetDirectAudioMute(0, true);
    auto& speaker = GameObject::Create("speaker").AddComponent<AudioSource>();
    player->SetTargetAudioSource(0, &speaker);
    player->Stop();
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->time(), 0.0);
    EXPECT_FALSE(player->canSetTime());
    EXPECT_EQ(player->GetDirectAudioVolume(1), 0.0f);
    EXPECT_EQ(player->GetDirectAudioVolume(0), 1.0f);
    EXPECT_TRUE(player->GetDirectAudioMute(0));
    EXPECT_EQ(player->GetTargetAudioSource(0), &speaker);
    GameObject::Destroy(speaker.gameObject());
    // The player holds a Ref, not a raw pointer, so the target reads null once the speaker is
    // gone.
    runtime.Step();
    EXPECT_EQ(player->GetTargetAudioSource(0), nullptr);
}

// Runs once with the handler on prepareCompleted and once on loopPointReached. The second player
// loops, so without the handler it would play on after its end.
TEST_F(VideoPlayerTest, AHandlerDestroyingThePlayerAtOnceEndsItsFrame) {
    struct Case {
        const char* event;
        bool looping;
    };
    for (const Case c : {Case{"prepared", false}, Case{"end", true}}) {
        SCOPED_TRACE(c.event);
        GameObject& holder = GameObject::Create(std::string("video ") + c.event);
        holder.SetActive(false);
        auto& video = holder.AddComponent<VideoPlayer>();
        video.playOnAwake = false;
        video.url = "https://videos.example/lab.mp4";
        holder.SetActive(true);
        video.isLooping = c.looping;
        Ref<GameObject> alive(holder);
        auto destroy = [&](VideoPlayer& p) { Object::DestroyImmediate(p.gameObject()); };
        if (std::string(c.event) == "prepared")
            video.prepareCompleted.Add(destroy);
        else
            video.loopPointReached.Add(destroy);
        video.Play();
        // Covers both cases: preparation ends at 0.2 s and the first pass at about 3.2 s.
        runtime.AdvanceSeconds(4.0);
        EXPECT_FALSE(alive.IsAlive());
    }
}

// 0.3 s is past the 0.2 s preparation, so a request that survived Pause would show as playing.
TEST_F(VideoPlayerTest, PauseBeforePreparedKeepsItPaused) {
    player->Play();
    player->Pause();
    runtime.AdvanceSeconds(0.3);
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isPaused());
}

}  // namespace
}  // namespace engine
