/*
 * Drives a PowerExperimentController frame by frame and checks its texts, flags, events and the
 * lift's animation. The fixture fills lists for three motors, ties the controller's channels and
 * scene events to a journal that stamps lines with the time since its last Start, and then wakes
 * the controller. The tests call the slider and play handlers directly, step through a run, and
 * compare the journal, the counter's texts and the reported objectives. The last test leaves the
 * controller aside and works StateSpeedChanger through the animator alone.
 */
#include "experiments/mechanics_pressure_heat/power_experiment_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;

// The lift: Idle until "Start", then Lift (a state of one second, run at "StateSpeed") and Top.
std::shared_ptr<engine::AnimatorController> LiftController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddParameter("Start", engine::AnimatorControllerParameterType::Bool);
    controller->AddParameter("StateSpeed", engine::AnimatorControllerParameterType::Float);
    auto& layer = controller->baseLayer();
    layer.AddState("Idle").AddTransition("Lift").AddCondition(engine::AnimatorConditionMode::If, 0, "Start");
    auto& lift = layer.AddState("Lift");
    lift.AddStateMachineBehaviour(StateSpeedChanger{});
    auto& done = lift.AddTransition("Top");
    done.hasExitTime = true;
    done.exitTime = 1;
    // Top leads back to Lift as well, so a second run starts from where the first one ended
    // without passing through Idle.
    layer.AddState("Top").AddTransition("Lift").AddCondition(engine::AnimatorConditionMode::If, 0, "Start");
    return controller;
}

// Three motors: 0.5, 1 and 2 times the lift's speed, runs of 2.5, 1 and 0.5 s.
class PowerExperimentControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Power");
        // The component is added while its object is inactive, so Awake waits until the lists,
        // references and channels below are filled in.
        object.SetActive(false);
        power = &object.AddComponent<PowerExperimentController>();
        power->PowerDatas = {0.5f, 1, 2};
        power->ResetTimeDatas = {2.5f, 1, 0.5f};
        power->MotorPowerDatas = {40, 100, 200};
        power->WorkData = {100, 100, 100};
        // Every per-motor list has three entries, which makes 3 the first index without a motor.
        for (const char* name : {"LowMotor", "MidMotor", "HighMotor"})
            power->MotorModels.emplace_back(&GameObject::Create(name));
        lift = &GameObject::Create("Lift").AddComponent<engine::Animator>();
        lift->SetRuntimeAnimatorController(LiftController());
        power->AnimatorController = lift;
        shown = &GameObject::Create("WorkObj").transform();
        power->WorkObj = shown;
        for (auto* text : {&power->workText, &power->timeCounter, &power->motorPowerText,
                           &power->textNumberWork, &power->textNumberPower, &power->textNumberTime})
            *text = &GameObject::Create("Text").AddComponent<engine::Text>();
        power->setPlayButtonActiveEvent = journal.Channel("play");
        power->setResetButtonActiveEvent = journal.Channel("reset");
        power->setForceSliderInteractableEvent = journal.Channel("slider");
        power->lowPowerQuestID = low;
        power->midPowerQuestID = mid;
        power->highPowerQuestID = high;
        power->StartProgress.AddListener([this] { journal.Note("StartProgress"); });
        power->EndProgress.AddListener([this] { journal.Note("EndProgress"); });
        // Reports are kept in the order they arrive and compared by pointer, so the three
        // objectives need no content of their own.
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { reports.push_back(id); });
        // The journal has to start before the object wakes, because the first slider, play and
        // reset lines come from Awake and are expected at 0.00.
        journal.Start();
        object.SetActive(true);
        Step();
    }

    // Every text the counter shows from now until `seconds` have passed, each once, in order.
    std::vector<std::string> CounterUntil(double seconds) {
        // This local list hides the fixture's member of the same name, which is the result's
        // transform.
        std::vector<std::string> shown;
        const double end = engine::Time::timeAsDouble() + seconds;
        // The small margin keeps rounding in the summed frame times from adding one more frame at
        // the end.
        while (engine::Time::timeAsDouble() < end - 1e-9) {
            const std::string& now = power->timeCounter->text();
            // Only neighbouring repeats are dropped. A counter that jumped back to an earlier text
            // would show up twice and fail the comparison.
            if (shown.empty() || shown.back() != now) shown.push_back(now);
            Step();
        }
        return shown;
    }

    PowerExperimentController* power = nullptr;
    engine::Animator* lift = nullptr;
    engine::Transform* shown = nullptr;
    testing::ChannelJournal journal;
    std::shared_ptr<framework::ObjectiveID> low = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> mid = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<framework::ObjectiveID> high = std::make_shared<framework::ObjectiveID>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(PowerExperimentControllerTest, OnCreationTheResultIsHiddenAndPlayComesAfterHalfASecond) {
    EXPECT_EQ(shown->localScale(), Vector3::zero());
    // The low flag is already set because forceIndex starts at 0, the first motor.
    EXPECT_TRUE(power->canDoneLowPowerQuest);
    EXPECT_FALSE(power->canDoneMidPowerQuest);
    journal.AdvanceTo(0.6);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 slider true",
                                 "0.00 play false",
                                 "0.00 reset false",
                                 "0.50 play true",
                                 "0.50 reset false",
                             }));
}

TEST_F(PowerExperimentControllerTest, TheSliderChoosesTheMotorItsTruncatedValueNames) {
    // 1.7 tells truncation from rounding: truncated it names motor 1, rounded it would name motor
    // 2.
    power->OnForceSliderValueChanged(1.7f);
    EXPECT_EQ(power->forceIndex, 1);
    EXPECT_EQ(power->motorPowerText->text(), "توان موتور: 100 ,وات");
    EXPECT_EQ(power->timeCounter->text(), "0 s");
    EXPECT_FALSE(power->MotorModels[0]->activeSelf());
    EXPECT_TRUE(power->MotorModels[1]->activeSelf());
    EXPECT_FALSE(power->MotorModels[2]->activeSelf());
    EXPECT_TRUE(power->canDoneMidPowerQuest);
    EXPECT_FALSE(power->canDoneLowPowerQuest);
}

TEST_F(PowerExperimentControllerTest, ARunCountsTenthsUpToItsLengthAndEndsWithTheResults) {
    // One second lets the play event that follows creation by 0.5 s go by, so the journal started
    // next holds lines of this run only.
    Advance(1);
    journal.Start();
    power->StartMovement();
    EXPECT_EQ(power->textNumberWork->text(), "کار  : 0 ژول ");
    EXPECT_EQ(power->textNumberPower->text(), " توان : 0 وات");
    EXPECT_EQ(power->textNumberTime->text(), "زمان جابجایی : 0  ثانیه");
    EXPECT_TRUE(lift->GetBool("Start"));
    EXPECT_FLOAT_EQ(lift->GetFloat("StateSpeed"), 0.5f);

    // The counting is split in two so that the start pulse can be looked at while it is still on,
    // 0.05 s into its 0.1 s.
    std::vector<std::string> counted = CounterUntil(0.05);
    EXPECT_TRUE(lift->GetBool("Start")) << "the start pulse lasts 0.1 s";
    const std::vector<std::string> rest = CounterUntil(3.0);
    // The second stretch may open with the text the first one ended on. That repeat is skipped so
    // the joined list has each tenth once.
    counted.insert(counted.end(), rest.begin() + (rest.front() == counted.back() ? 1 : 0), rest.end());
    EXPECT_FALSE(lift->GetBool("Start"));
    std::vector<std::string> tenths;
    // Motor 0 runs for 2.5 s, so k goes from 0 to 25 and gives 26 texts, "0.0" to "2.5".
    for (int k = 0; k <= 25; ++k) tenths.push_back(engine::ToString(k / 10.0f, "0.0"));
    EXPECT_EQ(counted, tenths) << "0.0 to 2.5 in steps of 0.1, never more";

    EXPECT_EQ(power->workText->text(), "100 ژول");
    EXPECT_EQ(power->textNumberWork->text(), "کار  : 100  زول ");
    EXPECT_EQ(power->textNumberPower->text(), " توان : 40  وات ");
    EXPECT_EQ(power->textNumberTime->text(), " زمان جابجایی : 2.5 ثانیه ");
    // The order within 2.50 matters: the end of the run offers reset, the controller's own reset
    // withdraws it in the same frame, and EndProgress follows. Play returns at 2.5 + 0.5 = 3.00.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 StartProgress",
                                 "0.00 slider false",
                                 "0.00 play false",
                                 "0.00 reset false",
                                 "2.50 play false",
                                 "2.50 reset true",
                                 "2.50 slider true",
                                 "2.50 play false",
                                 "2.50 reset false",
                                 "2.50 EndProgress",
                                 "3.00 play true",
                                 "3.00 reset false",
                             }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], low);
    // The run ended at 2.5 and the result takes 1 s to grow, so 3.5 is the first moment it must
    // have full size.
    journal.AdvanceTo(3.5);
    EXPECT_EQ(shown->localScale(), Vector3::one()) << "the result popped in over 1 s";
    EXPECT_EQ(power->textNumberTime->text(), " زمان جابجایی : 2.5 ثانیه ")
        << "the results stay after the reset";
}

TEST_F(PowerExperimentControllerTest, ARunOfOneSecondEndsOnOnePointZero) {
    power->OnForceSliderValueChanged(1);
    power->StartMovement();
    const std::vector<std::string> counted = CounterUntil(1.5);
    EXPECT_EQ(counted.back(), "1.0");
    // Eleven texts are the tenths from "0.0" to "1.0". The half second watched after the run's end
    // must add none.
    EXPECT_EQ(counted.size(), 11u);
}

TEST_F(PowerExperimentControllerTest, TheStrongestMotorReportsItsObjectiveOnEveryRun) {
    power->OnForceSliderValueChanged(2);
    // The slider is set once, before the loop, so the second report also shows that the chosen
    // motor outlives the reset. A run of 0.5 s plus the 0.5 s until play returns fits in the 1.2 s
    // between starts.
    for (int run = 0; run < 2; ++run) {
        power->StartMovement();
        Advance(1.2);
    }
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], high);
    EXPECT_EQ(reports[1], high);
}

TEST_F(PowerExperimentControllerTest, AnIndexWithoutAnObjectiveKeepsTheFlags) {
    // Motor 1 is chosen first so that the kept flags differ from those set at creation, where low
    // is true.
    power->SetQuestProperQuestBool(1);
    for (int index : {3, -1, 7}) {
        power->SetQuestProperQuestBool(index);
        EXPECT_FALSE(power->canDoneLowPowerQuest) << index;
        EXPECT_TRUE(power->canDoneMidPowerQuest) << index;
        EXPECT_FALSE(power->canDoneHighPowerQuest) << index;
    }
}

TEST_F(PowerExperimentControllerTest, AMotorOutsideTheScenesListsIsIgnoredWithOneErrorLine) {
    ExpectError("PowerExperimentController");
    power->OnForceSliderValueChanged(1);
    // 3.2 truncates to 3, just past the last motor. The choice made a line earlier must survive in
    // the index, the flag and the visible model.
    power->OnForceSliderValueChanged(3.2f);
    EXPECT_EQ(power->forceIndex, 1);
    EXPECT_TRUE(power->canDoneMidPowerQuest);
    EXPECT_TRUE(power->MotorModels[1]->activeSelf());
    // Writing the field directly bypasses the slider's check, so StartMovement has to refuse the
    // index itself.
    power->forceIndex = -1;
    // The play event due 0.5 s after creation must be over before the journal starts, or the
    // journal would not be empty.
    Advance(0.6);
    journal.Start();
    power->StartMovement();
    Advance(1);
    EXPECT_TRUE(journal.lines.empty()) << "a motor the lists do not have does not run";
    // One line comes from the slider call with 3.2 and one from the start with index -1.
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "PowerExperimentController"), 2u);
}

TEST_F(PowerExperimentControllerTest, TheLiftStateRunsAtTheMotorsSpeedAndGivesTheSpeedBackOnLeaving) {
    // A speed other than the usual 1 shows that leaving the state restores what was there before
    // and not a fixed default.
    lift->SetSpeed(1.5f);
    lift->SetFloat("StateSpeed", 3);
    lift->SetBool("Start", true);
    Step();
    Step();
    ASSERT_TRUE(lift->GetCurrentAnimatorStateInfo(0).IsName("Lift"));
    EXPECT_FLOAT_EQ(lift->speed(), 3.0f) << "set on entering the state";
    EXPECT_FLOAT_EQ(lift->GetBehaviour<StateSpeedChanger>()->previousSpeed, 1.5f);
    // Start has to be cleared before the state ends, because Top returns to Lift as long as it is
    // set.
    lift->SetBool("Start", false);
    lift->SetFloat("StateSpeed", 4);
    Step();
    EXPECT_FLOAT_EQ(lift->speed(), 4.0f) << "and again every frame in it";
    ASSERT_TRUE(RunUntil([&] { return lift->GetCurrentAnimatorStateInfo(0).IsName("Top"); }, 2));
    EXPECT_FLOAT_EQ(lift->speed(), 1.5f) << "leaving it restores the speed";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
