/*
 * Drives a work controller assembled by hand from plain engine objects, with a clock the tests
 * move forward themselves. The fixture fills in the lists, movers, texts and channels while the
 * owning object is inactive, then activates it and steps once, so the controller starts with its
 * choice complete. From there the tests call the slider, play and reset handlers directly.
 * Outcomes are read from transforms and texts, from a journal of channel raises stamped with the
 * time since its last Start, and from the objective ids collected in reports.
 */
#include "experiments/mechanics_pressure_heat/work_experiment_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// Two forces (10 N and 20 N) at three angles (30, 60 and 90 degrees); with either force the main
// mover travels 3 in 2 s and the train in 2.5 s at every angle.
class WorkExperimentControllerTest : public lab::testing::LabTest {
  protected:
    // The starting values are chosen so that a wrong result shows. The holder begins at height 9,
    // which no angle uses, so finding it at 1 proves that angle index 1 was applied. The movers
    // begin at z 1 and z -1, so a travel of 3 must end at 4 and 2, and a mover sent to an absolute
    // 3 would be caught.
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Work");
        object.SetActive(false);
        work = &object.AddComponent<WorkExperimentController>();
        for (float force : {10.0f, 20.0f}) {
            ForceData data;
            data.engineObj = &GameObject::Create("Engine" + engine::ToString(force));
            data.movement = {3, 3, 3};
            data.mainMovementTime = {2, 2, 2};
            data.trainMainMovementTime = {2.5f, 2.5f, 2.5f};
            data.force = force;
            work->ForceDatas.push_back(data);
        }
        // AngleDatas and angleTeta are parallel lists read by the same index: index 1 means holder
        // height 1 and 60 degrees in the formula. The movement and time lists of each ForceData
        // need an entry at that index too.
        work->AngleDatas = {{0.0f}, {1.0f}, {2.0f}};
        work->angleTeta = {30, 60, 90};
        work->angleIndex = 1;
        holder = &GameObject::Create("GergereParent").transform();
        holder->SetLocalPosition({4, 9, 5});
        work->GergereParent = holder;
        work->Gergere = &GameObject::Create("Gergere");
        work->LockGergere = &GameObject::Create("LockGergere");
        main = &GameObject::Create("MainMover").transform();
        main->SetLocalPosition({0, 0, 1});
        train = &GameObject::Create("TrainMover").transform();
        train->SetLocalPosition({0, 0, -1});
        work->MainMover = main;
        work->TrainMover = train;
        // The readout works from a rope line, so it gets a real one with two points; the tests
        // here look only at whether the readout is enabled, not at the angle it shows.
        auto& rope = GameObject::Create("Rope").AddComponent<engine::LineRenderer>();
        rope.SetPositions(std::vector<Vector3>{{0, 0, 0}, {-1, 0, 0}});
        readout = &GameObject::Create("Readout").AddComponent<RopeAngle>();
        readout->rope = &rope;
        work->RopeAngle = readout;
        work->forceText = &GameObject::Create("ForceText").AddComponent<engine::Text>();
        work->workText = &GameObject::Create("WorkText").AddComponent<engine::Text>();
        work->textWork = &GameObject::Create("TextWork").AddComponent<engine::Text>();
        result = &GameObject::Create("Result").transform();
        work->workTextParent = result;
        work->questObjectiveID = objective;
        work->setAngleSliderInteractableEvent = journal.Channel("angle slider");
        work->setForceSliderInteractableEvent = journal.Channel("force slider");
        work->setPlayButtonActiveEvent = journal.Channel("play");
        work->setResetButtonActiveEvent = journal.Channel("reset");
        // EndProgression goes into the same journal as the channels, so its order relative to the
        // button changes can be checked and not just the fact that it was raised.
        work->EndProgression.AddListener([this] { journal.Note("EndProgression"); });
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
        object.SetActive(true);
        Step();
    }

    std::string Text(const engine::Ref<engine::Text>& text) const { return text->text(); }

    WorkExperimentController* work = nullptr;
    engine::Transform* holder = nullptr;
    engine::Transform* main = nullptr;
    engine::Transform* train = nullptr;
    engine::Transform* result = nullptr;
    RopeAngle* readout = nullptr;
    testing::ChannelJournal journal;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(WorkExperimentControllerTest, OnCreationTheResultIsHiddenAndTheChoiceShown) {
    EXPECT_EQ(result->localScale(), Vector3::zero());
    EXPECT_EQ(holder->localPosition(), Vector3(4, 1, 5)) << "the pulley at the angle's height";
    EXPECT_EQ(Text(work->workText), "0 J");
    EXPECT_EQ(Text(work->forceText), "10N");
    EXPECT_EQ(work->mainPos, Vector3(0, 0, 1));
    EXPECT_EQ(work->trainPos, Vector3(0, 0, -1));
    EXPECT_TRUE(journal.lines.empty()) << "the scene sets the buttons it starts with";
}

// With play at 0 the movers leave at 1; the main mover arrives at 1 + 2 = 3 s and the train at 1 +
// 2.5 = 3.5 s. The run ends with the train, so the checks at 3.01 and 3.45 fall between the two
// arrivals, when the result must still be hidden and the readout still frozen.
TEST_F(WorkExperimentControllerTest, ARunAndItsResetFollowTheTimedPattern) {
    journal.Start();
    work->StartMovement();
    EXPECT_FALSE(readout->enabled()) << "the readout stands still during the run";
    EXPECT_FALSE(work->Gergere->activeSelf());
    EXPECT_TRUE(work->LockGergere->activeSelf());
    journal.AdvanceTo(0.99);
    EXPECT_FLOAT_EQ(main->localPosition().z, 1.0f) << "the movers wait a second";
    journal.AdvanceTo(3.01);
    EXPECT_FLOAT_EQ(main->localPosition().z, 4.0f) << "the main mover travels 3 in 2 s";
    EXPECT_LT(train->localPosition().z, 2.0f);
    journal.AdvanceTo(3.45);
    EXPECT_EQ(result->localScale(), Vector3::zero());
    EXPECT_FALSE(readout->enabled());
    journal.AdvanceTo(3.5);
    EXPECT_FLOAT_EQ(train->localPosition().z, 2.0f) << "the train in 2.5 s";
    EXPECT_TRUE(readout->enabled());
    EXPECT_EQ(Text(work->textWork), "10 * 2 * Cos(60) =  10");
    EXPECT_EQ(Text(work->workText), "10 J");
    journal.AdvanceTo(3.7);
    EXPECT_EQ(result->localScale(), Vector3::one()) << "the result pops in in 0.2 s";
    // The whole list is compared, so the order of raises within one moment counts, and an extra or
    // missing raise fails the test as well.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 angle slider false",
                                 "0.00 force slider false",
                                 "0.00 reset false",
                                 "0.00 play false",
                                 "3.50 reset true",
                                 "3.50 EndProgression",
                             }));

    // Starting the journal again empties it and sets its clock back to zero, which is why the
    // times and lines below belong to the reset alone.
    journal.Start();
    work->ResetMovement();
    EXPECT_EQ(Text(work->textWork), "");
    EXPECT_TRUE(work->Gergere->activeSelf());
    EXPECT_FALSE(work->LockGergere->activeSelf());
    journal.AdvanceTo(0.5);
    EXPECT_FLOAT_EQ(main->localPosition().z, 1.0f) << "the movers are back in 0.5 s";
    EXPECT_FLOAT_EQ(train->localPosition().z, -1.0f);
    EXPECT_EQ(result->localScale(), Vector3::one()) << "the result shrinks only after that";
    journal.AdvanceTo(0.7);
    EXPECT_EQ(result->localScale(), Vector3::zero());
    EXPECT_EQ(Text(work->workText), "10 J") << "the last result stays written";
    // The reset channel is raised with false twice, at once and again when the movers are back;
    // the journal keeps repeated values, so both raises must stay. Play is held off until the
    // second moment, which prevents a new run while the movers are still returning.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 angle slider true",
                                 "0.00 force slider true",
                                 "0.00 reset false",
                                 "0.00 play false",
                                 "0.50 reset false",
                                 "0.50 play true",
                             }));
}

TEST_F(WorkExperimentControllerTest, TheWorkIsTwiceTheForceTimesTheCosineTruncated) {
    struct Case {
        float force;
        float degrees;
        int work;
    };
    // The expected values come from 2 x F x cos: 2 x 7.5 x 1 = 15, and 2 x 3 x 0.707 = 4.24, cut
    // to 4. The negative cases separate truncation from rounding down: at 100 degrees the product
    // -3.47 must give -3, where a floor would give -4.
    const Case cases[] = {
        {10, 60, 10},  // cos 60 is a hair off 0.5 in binary; the product is still 10
        {10, 30, 17},  // 17.32
        {10, 90, 0},   // 1.2e-15
        {20, 60, 20}, {7.5f, 0, 15}, {10, 120, -10}, {10, 100, -3},  // -3.47 toward zero
        {3, 45, 4},                                                  // 4.24
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkExperimentController::WorkOf(c.force, c.degrees), c.work)
            << c.force << " N at " << c.degrees;
}

// The three choices run one after another on the same controller, so this also shows that a reset
// leaves it ready for the next run. The waits cover the timed pattern: 3.6 s passes the end of the
// run at 3.5 s, and 0.8 s passes the shrinking of the result at 0.7 s.
TEST_F(WorkExperimentControllerTest, TheResultTextsShowTheChosenForceAndAngle) {
    struct Case {
        int force;
        int angle;
        const char* formula;
        const char* result;
    };
    const Case cases[] = {
        {0, 0, "10 * 2 * Cos(30) =  17", "17 J"},
        {0, 2, "10 * 2 * Cos(90) =  0", "0 J"},
        {1, 1, "20 * 2 * Cos(60) =  20", "20 J"},
    };
    for (const Case& c : cases) {
        work->OnForceSliderChanged(c.force);
        work->OnAngleSliderChanged(c.angle);
        work->StartMovement();
        Advance(3.6);
        EXPECT_EQ(Text(work->textWork), c.formula);
        EXPECT_EQ(Text(work->workText), c.result);
        work->ResetMovement();
        Advance(0.8);
    }
}

// The force model and its text change at once, while the holder glides from height 1 to 2.
// Halfway, at 0.25 s, it must be strictly between the two; after 0.55 s in total it must have
// arrived.
TEST_F(WorkExperimentControllerTest, TheSlidersChooseTheForceModelAndThePulleysHeight) {
    work->OnForceSliderChanged(1);
    EXPECT_FALSE(work->ForceDatas[0].engineObj->activeSelf());
    EXPECT_TRUE(work->ForceDatas[1].engineObj->activeSelf());
    EXPECT_EQ(Text(work->forceText), "20N");
    work->OnAngleSliderChanged(2);
    Advance(0.25);
    EXPECT_GT(holder->localPosition().y, 1.0f);
    EXPECT_LT(holder->localPosition().y, 2.0f);
    Advance(0.3);
    EXPECT_EQ(holder->localPosition(), Vector3(4, 2, 5)) << "in 0.5 s, x and z kept";
}

// Both changed flags start as true, so the first call reports without any slider having moved.
// After that a change of either slider is enough for one more report: one at the start, one after
// the angle and one after the force make three from five calls.
TEST_F(WorkExperimentControllerTest, TheObjectiveIsReportedAgainOnlyAfterASliderChanged) {
    work->DoneQuestObjective();
    work->DoneQuestObjective();
    EXPECT_EQ(reports.size(), 1u) << "the first call reports, the second has no new choice";
    work->OnAngleSliderChanged(0);
    work->DoneQuestObjective();
    work->DoneQuestObjective();
    work->OnForceSliderChanged(1);
    work->DoneQuestObjective();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back(), objective);
}

TEST_F(WorkExperimentControllerTest, AnIndexOutsideTheScenesListsIsIgnoredWithOneErrorLine) {
    ExpectError("WorkExperimentController");
    work->OnAngleSliderChanged(3);
    work->OnForceSliderChanged(-1);
    // Only entry 0 of the train times is left while the angle index is still 1, so the run has no
    // train time to read. This is the third error line, after the angle 3 and the force -1.
    work->ForceDatas[0].trainMainMovementTime.resize(1);
    journal.Start();
    work->StartMovement();
    // Four seconds is longer than a full run of 3.5 s, so a run that had started in spite of the
    // error would have left lines in the journal.
    Advance(4);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "WorkExperimentController"), 3u);
    EXPECT_EQ(work->angleIndex, 1);
    EXPECT_EQ(work->forceIndex, 0);
    EXPECT_EQ(holder->localPosition(), Vector3(4, 1, 5));
    EXPECT_TRUE(journal.lines.empty()) << "a run the lists cannot give does not start";
    EXPECT_TRUE(readout->enabled());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
