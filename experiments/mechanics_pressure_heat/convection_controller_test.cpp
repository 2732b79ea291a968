/*
 * Drives the controller through simulated time and checks its speed, its colour, its scene objects
 * and what it reports. SetUp wires a full stage while the object is inactive, then activates it so
 * that start-up itself is recorded. The journal stamps channel and objective events with the time
 * since its last Start, so one list of lines checks content, order and timing together. Tests of
 * delays move time with Advance or the journal's AdvanceTo; the test of the easing formula uses
 * fixed frames of 1/60 s.
 */
#include "experiments/mechanics_pressure_heat/convection_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using framework::QuestEventManager;

// The ink drop and the circulation with their "Start" animators, the rate the framework advances,
// the liquid's renderer, the burner between its two places with its flame (off), colours from black
// to white along the straight curve, the five objectives and the two button channels, journalled.
class ConvectionControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Convection");
        // Kept inactive until every reference is wired, because Awake looks up the renderer and
        // raises the button channels.
        object.SetActive(false);
        convection = &object.AddComponent<ConvectionController>();
        drop = &testing::StageAnimator("Drop", {"Start"});
        circulation = &testing::StageAnimator("Circulation", {"Start"});
        convection->DropAnimatorController = drop;
        convection->AnimatorController = circulation;
        rate = &GameObject::Create("Rate").AddComponent<framework::ChangeAnimatorParameterOverTime>();
        convection->AnimatorParameterOverTime = rate;
        convection->dropObject = &drop->gameObject();
        liquid = &GameObject::Create("Liquid").AddComponent<engine::MeshRenderer>();
        convection->shaderObj = &liquid->gameObject();
        burner = &GameObject::Create("Burner").transform();
        convection->FirePlace = burner;
        flame = &GameObject::Create("Flame");
        flame->SetActive(false);
        convection->Fire = flame;
        auto& left = GameObject::Create("Left").transform();
        left.SetPosition({-1, 0, 0});
        auto& right = GameObject::Create("Right").transform();
        // This place differs from the left one in z as well as x, so a move along a single axis
        // would not pass.
        right.SetPosition({1, 0, 2});
        convection->fireLeftPosition = &left;
        convection->fireRightPosition = &right;
        convection->startColor = Color(0, 0, 0, 1);
        convection->targetColor = Color(1, 1, 1, 1);
        // The order here fixes the indices used below and pairs each objective with the name it
        // has in the journal.
        for (const char* name : {"ink", "fire", "side", "observe1", "observe2"}) {
            objectives.push_back(std::make_shared<framework::ObjectiveID>());
            names.push_back(name);
        }
        convection->inkButtonQuestID = objectives[0];
        convection->fireOnQuestID = objectives[1];
        convection->fireReplacementToggleQuestID = objectives[2];
        convection->observeChanges1ID = objectives[3];
        convection->observeChanges2ID = objectives[4];
        // The two durations differ, so mixing up the observation objectives would show in the
        // journal.
        convection->observeChanges1Duration = 4;
        convection->observeChanges2Duration = 6;
        convection->setPlayButtonActiveEvent = journal.Channel("play");
        convection->setResetButtonActiveEvent = journal.Channel("reset");
        // Each of the three events gets its own wording, so a report sent through the wrong one
        // changes the line.
        QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { journal.Note("in order " + Name(id)); });
        QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.Note("without order " + Name(id)); });
        QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            journal.Note("in order " + Name(id) + " after " + engine::ToString(delay));
        });
        // Started before activation, so that the events raised during Awake are recorded at 0.00.
        journal.Start();
        object.SetActive(true);
    }

    // Finds an objective by identity, not by content; one that the fixture did not create comes
    // out as a question mark.
    std::string Name(const std::shared_ptr<framework::ObjectiveID>& id) const {
        for (std::size_t i = 0; i < objectives.size(); ++i)
            if (objectives[i] == id) return names[i];
        return "?";
    }

    // Reads the block back from the renderer, which shows whether WriteColor has run at all,
    // whatever colour it wrote.
    bool HasColor() const {
        engine::MaterialPropertyBlock block;
        liquid->GetPropertyBlock(block);
        return block.HasColor("_OverlayColor");
    }
    Color Overlay() const {
        engine::MaterialPropertyBlock block;
        liquid->GetPropertyBlock(block);
        return block.GetColor("_OverlayColor");
    }

    // A fixed frame length makes the share of the gap exact: 1/1200 at pace 20 and 1/600 at pace
    // 10.
    static void Frames60(int count) { engine::Runtime::Get().RunFrames(count, 1.0f / 60.0f); }

    ConvectionController* convection = nullptr;
    engine::Animator* drop = nullptr;
    engine::Animator* circulation = nullptr;
    framework::ChangeAnimatorParameterOverTime* rate = nullptr;
    engine::MeshRenderer* liquid = nullptr;
    engine::Transform* burner = nullptr;
    GameObject* flame = nullptr;
    std::vector<std::shared_ptr<framework::ObjectiveID>> objectives;
    std::vector<std::string> names;
    testing::ChannelJournal journal;
};

TEST_F(ConvectionControllerTest, AtCreationTheDropShowsAndPlayComesBackHalfASecondLater) {
    EXPECT_TRUE(convection->dropObject->activeSelf());
    // Goes a little past the half second so that the delayed callback has run.
    journal.AdvanceTo(0.6);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 reset false",
                                 "0.00 play false",
                                 "0.50 reset false",
                                 "0.50 play true",
                             }));
}

TEST_F(ConvectionControllerTest, TheInkDropsStartsTheCirculationAndDissolvesEightSecondsAfterThePress) {
    // Lets the start-up callback at 0.5 s pass first; otherwise its two lines would land in this
    // test's journal.
    Advance(1);
    journal.Start();
    convection->StartMovement();
    EXPECT_TRUE(drop->GetBool("Start"));
    journal.AdvanceTo(0.1);
    EXPECT_FALSE(drop->GetBool("Start")) << "pulsed for 0.1 s";
    // Checks just before and at the due time pin the delay down to a hundredth of a second; the
    // same is done around 8 s.
    journal.AdvanceTo(3.49);
    EXPECT_FALSE(circulation->GetBool("Start"));
    journal.AdvanceTo(3.5);
    EXPECT_TRUE(circulation->GetBool("Start"));
    journal.AdvanceTo(7.99);
    EXPECT_TRUE(convection->dropObject->activeSelf());
    EXPECT_FALSE(convection->_dropingIsEnded);
    journal.AdvanceTo(8.0);
    EXPECT_FALSE(convection->dropObject->activeSelf());
    EXPECT_TRUE(convection->_dropingIsEnded);
    // The delayed steps act on animators and the drop and raise no channel, so the three lines
    // from the press are all there is.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 reset false",
                                 "0.00 play false",
                                 "0.00 in order ink",
                             }));
}

TEST_F(ConvectionControllerTest, AtSixtyFramesASecondTheSpeedFollowsItsTargetByAShareOfTheGap) {
    convection->FireOn();
    Frames60(1);
    // One step from rest covers a gap of 1, so the speed equals the share itself: 1/60 divided by
    // 20.
    EXPECT_FLOAT_EQ(convection->conventionSpeed, 1.0f / 1200.0f) << "flame on the left, pace 20";
    float before = convection->conventionSpeed;
    int frames = 1;
    // About 5,500 frames are needed to pass 0.99; the limit keeps a speed that never gets there
    // from hanging the test.
    while (convection->conventionSpeed < 1.0f && frames < 20000) {
        before = convection->conventionSpeed;
        Frames60(1);
        ++frames;
    }
    EXPECT_EQ(convection->conventionSpeed, 1.0f) << "exactly 1 once past 0.99";
    EXPECT_LE(before, 0.99f);
    // Repeats the last step by hand: the plain formula crosses 0.99 in that very frame, so the
    // jump to 1 came neither early nor late.
    EXPECT_GT(before + (1 - before) / 1200.0f, 0.99f);

    convection->ChangeFlamePos(true);
    Frames60(1);
    // The gap from 1 to -1 is 2, hence twice the usual share in the first frame.
    EXPECT_NEAR(convection->conventionSpeed, 1 - 2.0f / 1200.0f, 1e-6f) << "swinging toward -1";
    // Ten minutes of frames, far more than the roughly 150 s needed to pass -0.999. Float rounding
    // halts the approach when a step becomes too small to register, at a gap near 0.00004, so the
    // speed stays short of -1.
    Frames60(60 * 600);
    EXPECT_LT(convection->conventionSpeed, -0.999f);
    EXPECT_GT(convection->conventionSpeed, -1.0f) << "no snap toward -1";

    convection->FireOn();
    // With the fire off the target is 0, so the speed is itself the gap, sign included.
    const float gap = convection->conventionSpeed;
    Frames60(1);
    EXPECT_NEAR(convection->conventionSpeed, gap - gap / 600.0f, 1e-6f) << "off: toward 0 at pace 10";
}

TEST_F(ConvectionControllerTest, NothingReachesTheAnimationOrTheColourBeforeTheDropIsGone) {
    convection->FireOn();
    // With the flame on the right the speed turns negative, which sets it clearly apart from the
    // multiplier's 0.
    convection->ChangeFlamePos(true);
    convection->StartMovement();
    Advance(7.9);
    EXPECT_LT(convection->conventionSpeed, 0) << "the speed moved";
    EXPECT_EQ(rate->multiplier, 0) << "the animation did not";
    EXPECT_FALSE(HasColor());
    // Crosses the 8 s mark, from 7.9 to 8.1 s. Update sets speed and multiplier in the same frame,
    // so they can be compared exactly.
    Advance(0.2);
    EXPECT_EQ(rate->multiplier, convection->conventionSpeed);
}

TEST_F(ConvectionControllerTest, TheColourFollowsTheTimeOfStrongCirculationFromThirteenSecondsAfterThePress) {
    convection->FireOn();
    // More than the 92 s or so that the speed needs to become exactly 1, so every later second
    // counts as strong circulation.
    Advance(120);
    ASSERT_EQ(convection->conventionSpeed, 1.0f);
    journal.Start();
    convection->StartMovement();
    journal.AdvanceTo(12.99);
    EXPECT_FALSE(HasColor()) << "8 s for the drop, then colorDelay";
    journal.AdvanceTo(13.02);
    ASSERT_TRUE(HasColor());
    // Only a few hundredths of a second out of 20 have been counted, so the colour is still almost
    // black.
    EXPECT_LT(Overlay().r, 0.01f);
    journal.AdvanceTo(23.0);
    // From 13 s to 23 s is 10 of the 20 s, and the straight curve turns that half into a red of
    // 0.5.
    EXPECT_NEAR(Overlay().r, 0.5f, 0.01f) << "half the curve after 10 s of it";
    // The extra 0.05 s covers the frame or so by which counting starts after the 13 s mark.
    journal.AdvanceTo(33.05);
    EXPECT_EQ(Overlay(), Color(1, 1, 1, 1)) << "the curve's end after 20 s";

    // Off: the speed dies away and the colour holds once it is at 0.5 or less.
    convection->_elapsedTime = 5;
    convection->FireOn();
    // At pace 10 the speed falls from 1 to 0.5 in 10 times ln 2, about 6.9 s. Counting goes on
    // meanwhile, so the 5 s set above grow to about 12 and the colour stops midway, where any
    // further change would show.
    Advance(10 * std::log(2.0) + 0.1);
    ASSERT_LE(convection->conventionSpeed, 0.5f);
    const float held = Overlay().r;
    Advance(5);
    // Exact equality is right here: the counted time stands still, so every frame computes the
    // same colour.
    EXPECT_EQ(Overlay().r, held);
}

TEST_F(ConvectionControllerTest, EveryPressReportsItsObjectiveAndItsObservationAfterItsDelay) {
    Advance(1);
    journal.Start();
    convection->FireOn();
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_TRUE(convection->fireIsOn);
    convection->FireOn();
    EXPECT_FALSE(flame->activeSelf()) << "a second press turns the fire off";
    EXPECT_FALSE(convection->fireIsOn);
    convection->ChangeFlamePos(true);
    EXPECT_FALSE(convection->toggleIsleft);
    journal.AdvanceTo(0.2);
    EXPECT_EQ(burner->position(), Vector3(1, 0, 2)) << "to the right in 0.2 s";
    // Moving back checks the other place too, and that a repeated press reports again.
    convection->ChangeFlamePos(false);
    journal.AdvanceTo(0.4);
    EXPECT_EQ(burner->position(), Vector3(-1, 0, 0));
    // The delay is passed along with the event, so the observation lines carry the time of the
    // press and not a time 4 or 6 s later.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 without order fire",
                                 "0.00 in order observe1 after 4",
                                 "0.00 without order fire",
                                 "0.00 in order observe1 after 4",
                                 "0.00 in order side",
                                 "0.00 in order observe2 after 6",
                                 "0.20 in order side",
                                 "0.20 in order observe2 after 6",
                             }));
}

TEST_F(ConvectionControllerTest, WithoutItsFlameTheFireStillTurnsOnAndOff) {
    // Removes the flame after the stage is built, which sends FireOn down the branch that flips
    // its own flag.
    convection->Fire = nullptr;
    convection->FireOn();
    EXPECT_TRUE(convection->fireIsOn);
    convection->FireOn();
    EXPECT_FALSE(convection->fireIsOn);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
