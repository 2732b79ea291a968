/*
 * Plays a small engine cycle frame by frame and checks what the stage player does to playback
 * time, speed, canvases, markers, icons and narration. A fixture wires a full scene around the
 * player and records narration requests from the shared audio hub. The tests then press the
 * buttons by calling the click handlers and let frames pass, because markers and step control
 * follow the playback time on later frames. Stage ends differ per test, so each one can pick its
 * own boundaries, including empty stages.
 */
#include "experiments/mechanics_pressure_heat/stage_playback_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiments/mechanics_pressure_heat/engine_cycle_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using Stage = StagePlaybackUI::Stage;
using Mode = StagePlaybackUI::Mode;

// Gives each stage its own clip object, so a narration can be traced to its stage by comparing
// addresses, even though the clips are otherwise alike.
Stage StageEnding(float end, StageMode mode = StageMode::Enter, const std::string& name = "") {
    Stage stage;
    stage.endTime = end;
    stage.stageMode = mode;
    stage.shortText = name;
    stage.longText = name + " explained";
    stage.audioClip = std::make_shared<engine::AudioClip>();
    return stage;
}

class StagePlaybackUITest : public lab::testing::LabTest {
  protected:
    // A 10 s cycle with the player's canvases, texts, icons and markers; the stages ending at `ends`.
    void Build(const std::vector<float>& ends) {
        playback = &testing::EngineCycle(testing::TimelineOf(10));
        auto& object = GameObject::Create("StagePlayer");
        // The object stays inactive until all references and listeners are in place, and is
        // activated at the end of the method.
        object.SetActive(false);
        ui = &object.AddComponent<StagePlaybackUI>();
        // Strokes go in playing order, not by enum value: the second stage is Compress, whose
        // value is 2, and the third is Firing, whose value is 1. A fifth stage would start again
        // at Enter.
        const StageMode modes[] = {StageMode::Enter, StageMode::Compress, StageMode::Firing, StageMode::Exit};
        for (std::size_t i = 0; i < ends.size(); ++i)
            ui->stages.push_back(StageEnding(ends[i], modes[i % 4], "stage " + std::to_string(i)));
        ui->shortCanvas = &GameObject::Create("Short").AddComponent<engine::Canvas>();
        ui->longCanvas = &GameObject::Create("Long").AddComponent<engine::Canvas>();
        ui->longTextTitle = &GameObject::Create("Title").AddComponent<engine::Text>();
        ui->longTextUI = &GameObject::Create("Explanation").AddComponent<engine::Text>();
        ui->playIconObject = &GameObject::Create("PlayIcon");
        ui->pauseIconObject = &GameObject::Create("PauseIcon");
        ui->speed2IconObject = &GameObject::Create("Speed2Icon");
        ui->speed3IconObject = &GameObject::Create("Speed3Icon");
        ui->enterFlagObject = &GameObject::Create("Enter");
        ui->compressFlagObject = &GameObject::Create("Compress");
        ui->firingFlagObject = &GameObject::Create("Firing");
        ui->exitFlagObject = &GameObject::Create("Exit");
        framework::AudioEventManager::StartNarrationAudio.Add(
            [this](const framework::AudioEventManager::ClipRef& clip) { narrations.push_back(clip.get()); });
        framework::AudioEventManager::StopNarrationAudio.Add([this] { ++narrationStops; });
        object.SetActive(true);
        // Past the playback's own seek to 0 after its first frame.
        Step(2);
    }

    static bool Shown(const engine::Ref<GameObject>& object) { return object->activeSelf(); }
    // Joins the names of all visible markers, so comparing the result with a single name also
    // proves that the other three are hidden. Markers set to null are passed over.
    std::string Markers() const {
        std::string shown;
        for (const auto* flag :
             {&ui->enterFlagObject, &ui->compressFlagObject, &ui->firingFlagObject, &ui->exitFlagObject})
            if (*flag && Shown(*flag)) shown += (*flag)->name();
        return shown;
    }
    bool Paused() const { return playback->IsPaused(); }
    // Presses step and plays until the step has paused the cycle.
    void StepThrough() {
        // The press has to resume playback at once. After an earlier step the cycle is still
        // paused, and the wait below would otherwise end before a frame had played.
        ui->OnStepClicked();
        ASSERT_TRUE(RunUntil([this] { return Paused(); }, 10)) << "the step never paused";
    }

    PlaybackController* playback = nullptr;
    StagePlaybackUI* ui = nullptr;
    // Borrowed pointers, used only for comparing addresses; the clips belong to the stages.
    std::vector<const engine::AudioClip*> narrations;
    int narrationStops = 0;
};

TEST_F(StagePlaybackUITest, StageLookups) {
    // The stages cover 0 to 2, nothing at 2, and 2 to 5. Time 2 therefore belongs to the third
    // stage, and 9, past every end, stays with the last one.
    Build({2, 1, 5});
    struct Case {
        float time;
        int stage;
    };
    // The second stage is empty: it ends where it starts, at 2.
    for (const Case c : {Case{0, 0}, Case{1.5f, 0}, Case{2, 2}, Case{3, 2}, Case{9, 2}})
        EXPECT_EQ(ui->StageIndexAt(c.time), c.stage) << "at " << c.time;
    EXPECT_EQ(ui->NextEndAfter(1.5f), 2);
    // The end lookups use the stored end times, not the adjusted ones: after 0.5 comes 1, the end
    // of the empty second stage. For the same reason the first end is 1, although the first stage
    // in the list ends at 2.
    EXPECT_EQ(ui->NextEndAfter(0.5f), 1);
    EXPECT_EQ(ui->NextEndAfter(5), -1);
    EXPECT_EQ(ui->FirstEnd(), 1);
    EXPECT_EQ(ui->LastEnd(), 5);

    ui->stages.clear();
    EXPECT_EQ(ui->StageIndexAt(1), -1);
    EXPECT_EQ(ui->FirstEnd(), -1);
    EXPECT_EQ(ui->LastEnd(), -1);
}

TEST_F(StagePlaybackUITest, NormalPlayShowsTheShortCanvasAndTheMarkerOfTheStrokeBeingPlayed) {
    Build({2, 4, 6, 8});
    EXPECT_TRUE(ui->shortCanvas->enabled());
    EXPECT_FALSE(ui->longCanvas->enabled());
    EXPECT_TRUE(Shown(ui->pauseIconObject));
    EXPECT_FALSE(Shown(ui->playIconObject));
    EXPECT_EQ(Markers(), "Enter");
    struct Case {
        double time;
        const char* marker;
    };
    // Each time lies inside a different stroke, except 9.5, which is past the last end at 8 and
    // keeps the Exit marker.
    for (const Case c : {Case{2.5, "Compress"}, Case{4.5, "Firing"}, Case{7, "Exit"}, Case{9.5, "Exit"}}) {
        playback->Seek(c.time);
        // A seek only moves the time; the marker follows on the next frame.
        Step();
        EXPECT_EQ(Markers(), c.marker) << "at " << c.time;
    }
}

TEST_F(StagePlaybackUITest, SpeedAlternatesTwiceAndThriceAndPlayPauseReturnsToNormal) {
    Build({2, 4, 6, 8});
    struct Press {
        bool fast;
        float speed;
        bool paused;
        bool thrice;
    };
    // Speed presses give 2, 3 and 2 again. The first play/pause press only leaves fast play and
    // returns to speed 1; the next one pauses, and the last resumes.
    const Press presses[] = {
        {true, 2, false, false},  {true, 3, false, true},  {true, 2, false, false},
        {false, 1, false, false}, {false, 0, true, false}, {false, 1, false, false},
    };
    for (const Press& p : presses) {
        if (p.fast)
            ui->OnSpeedClicked();
        else
            ui->OnPlayPauseClicked();
        Step();
        EXPECT_FLOAT_EQ(playback->playbackSpeed, p.speed);
        EXPECT_EQ(Paused(), p.paused);
        EXPECT_TRUE(ui->speed2IconObject->activeSelf() != ui->speed3IconObject->activeSelf());
        EXPECT_EQ(Shown(ui->speed3IconObject), p.thrice) << "at speed " << p.speed;
        EXPECT_EQ(ui->shortCanvas->enabled(), !p.fast);
        EXPECT_FALSE(ui->longCanvas->enabled());
        EXPECT_EQ(Shown(ui->pauseIconObject), !p.fast && !p.paused) << "pause shows only in normal play";
    }
    // One stop for each of the six presses, whichever button it was.
    EXPECT_EQ(narrationStops, 6);
}

TEST_F(StagePlaybackUITest, FastPlayFreezesTheMarkers) {
    Build({2, 4, 6, 8});
    ui->OnSpeedClicked();
    // At double speed 1.5 s covers about 3 s of the cycle, past the first stage's end at 2, where
    // normal play would have switched to Compress.
    Advance(1.5);
    EXPECT_GT(playback->PlaybackTime(), 2.5) << "into the compression stroke";
    EXPECT_EQ(Markers(), "Enter");
}

TEST_F(StagePlaybackUITest, StepsPauseAtEachStageEndWithItsTextsAndNarrationThenLoopToTheFirst) {
    Build({2, 4, 6});
    // Starts from the middle of the second stage, so a first step ending at 2 shows that the
    // series went back to 0 rather than on to 4.
    Advance(3);
    struct StepCase {
        float end;
        int stage;
    };
    for (const StepCase s : {StepCase{2, 0}, StepCase{4, 1}, StepCase{6, 2}, StepCase{2, 0}}) {
        StepThrough();
        // A step may pause up to endSnapEpsilon, 0.01, before the stage's end but not after it;
        // the extra 0.0001 leaves room for float rounding.
        EXPECT_GE(playback->PlaybackTime(), s.end - 0.0101f);
        EXPECT_LE(playback->PlaybackTime(), s.end);
        EXPECT_EQ(ui->_pinnedStepTextIndex, s.stage);
        EXPECT_EQ(ui->longTextTitle->text(), "stage " + std::to_string(s.stage));
        EXPECT_EQ(ui->longTextUI->text(), "stage " + std::to_string(s.stage) + " explained");
        EXPECT_EQ(narrations.back(), ui->stages[s.stage].audioClip.get());
        EXPECT_EQ(playback->playbackSpeed, 0);
        EXPECT_TRUE(ui->longCanvas->enabled());
        EXPECT_FALSE(ui->shortCanvas->enabled());
        EXPECT_TRUE(Shown(ui->playIconObject));
    }
    EXPECT_EQ(narrations.size(), 4u);
}

TEST_F(StagePlaybackUITest, WithoutLoopingTheStepAfterTheLastPausesAgainAtItsEnd) {
    Build({2, 4, 6});
    ui->loopStages = false;
    for (int i = 0; i < 3; ++i) StepThrough();
    const double end = playback->PlaybackTime();
    // The third step paused just short of 6 and there is no later stage, so this press aims at 6
    // again. Playback resumes, and the next frame finds it close enough to pause.
    ui->OnStepClicked();
    EXPECT_FALSE(Paused());
    Step();
    EXPECT_TRUE(Paused()) << "already within the snap of 6";
    EXPECT_NEAR(playback->PlaybackTime(), end, 0.01);
    EXPECT_EQ(ui->_pinnedStepTextIndex, 2);
    EXPECT_EQ(narrations.size(), 4u) << "the last stage's narration again";
    EXPECT_EQ(narrations.back(), ui->stages[2].audioClip.get());
}

TEST_F(StagePlaybackUITest, AStepRunsAtBaseSpeedThenSlowsInProportionToTheTimeLeft) {
    Build({2, 4, 6});
    ui->OnStepClicked();
    EXPECT_EQ(playback->PlaybackTime(), 0) << "a new series starts from 0";
    // About 0.9 of the first stage has played, leaving 1.1, which is more than the 0.6 slowdown,
    // so the base speed still holds.
    Advance(1);
    EXPECT_FLOAT_EQ(playback->playbackSpeed, 0.9f);
    // Slowing begins at 1.4, which is 0.6 before the end at 2. With about 0.3 left the speed is
    // near 0.9 * 0.3 / 0.6 = 0.45.
    ASSERT_TRUE(RunUntil([this] { return playback->PlaybackTime() >= 1.7; }));
    Step();
    const auto left = static_cast<float>(2 - playback->PlaybackTime());
    // The speed was set from the time the frame began with, one frame's step ago.
    EXPECT_NEAR(playback->playbackSpeed, 0.9f * left / 0.6f, 0.9f * 0.01f / 0.6f);

    ui->OnStepClicked();
    EXPECT_EQ(ui->_mode, Mode::Step);
    EXPECT_EQ(ui->_targetEnd, 2) << "a press mid-step changes nothing else";
    // The narration was already requested while the step was still running, so it does not wait
    // for the pause at the stage's end.
    EXPECT_EQ(narrations.size(), 1u);
}

TEST_F(StagePlaybackUITest, PlayPauseEndsAStepSeriesAndTheNextStepStartsAnewFromZero) {
    Build({2, 4, 6});
    StepThrough();
    StepThrough();
    ui->OnPlayPauseClicked();
    EXPECT_EQ(ui->_mode, Mode::Normal);
    EXPECT_FALSE(ui->_pinStepText);
    EXPECT_FALSE(Paused());
    EXPECT_FLOAT_EQ(playback->playbackSpeed, 1);
    EXPECT_EQ(narrationStops, 1);
    // Playback is now past 4. A continued series would pause at 6, so a pause near 2 proves the
    // restart from 0.
    Advance(0.5);
    StepThrough();
    EXPECT_NEAR(playback->PlaybackTime(), 2, 0.0101);
}

TEST_F(StagePlaybackUITest, StepModeWithNothingPinnedShowsTheCurrentStage) {
    // Both ends lie before their starts, so both stages are empty and no end comes after 0. The
    // step finds nothing to aim at or pin, and the current stage is the last in the list.
    Build({-1, -2});
    ui->OnStepClicked();
    EXPECT_EQ(ui->_mode, Mode::Step);
    EXPECT_FALSE(ui->_pinStepText);
    Step();
    EXPECT_EQ(ui->longTextTitle->text(), "stage 1");
    EXPECT_TRUE(narrations.empty());
}

TEST_F(StagePlaybackUITest, MissingMarkersAndIconsAreSkipped) {
    Build({2, 4, 6, 8});
    // The references are cleared only after the scene has started, so the frames and presses that
    // follow have to cope with them.
    ui->compressFlagObject = nullptr;
    ui->speed3IconObject = nullptr;
    ui->shortCanvas = nullptr;
    playback->Seek(3);
    Step();
    // The stroke at 3 has no marker to show, yet the previous marker must still be hidden.
    EXPECT_EQ(Markers().find("Enter"), std::string::npos);
    ui->OnSpeedClicked();
    // The second press reaches triple speed: the 2x icon goes away even though there is no 3x icon
    // to replace it.
    ui->OnSpeedClicked();
    Step();
    EXPECT_FALSE(ui->speed2IconObject->activeSelf());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
