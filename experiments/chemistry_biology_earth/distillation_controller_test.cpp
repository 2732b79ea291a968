/*
 * Drives a DistillationController through its public operations and checks what it announces and
 * what it changes in the scene. The fixture builds a small stage of heaters, steam objects, a
 * column and a label on an inactive holder, so each test can still adjust the steps before Begin
 * switches the holder on. Whatever goes out through the button, slider and level channels or the
 * quest events lands in one journal as time-stamped lines, which makes the order across channels
 * testable. State that is not announced, such as temperature, steam and clips, is read directly
 * from the controller and its objects.
 */
#include "experiments/chemistry_biology_earth/distillation_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/ui/text.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::Distillation {
namespace {

using engine::GameObject;
using engine::Vector3;
using framework::QuestEventManager;
using ::testing::ElementsAre;

// Linear from 0 at second 0 to `to` at second 1, so with `to` = 3 the x stands at 1.5 halfway.
// That gives the reset test a pose that visibly differs from the start.
std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float to) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->SetName(name);
    clip->SetCurve("", "localPosition.x", engine::AnimationCurve::Linear(0, 0, 1, to));
    return clip;
}

// Liquid-air temperatures: level 0 at -200, then -196, -186 and -183 degrees.
class DistillationControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        holder = &GameObject::Create("Distillation");
        // Inactive before the controller is added and until Begin, so Start sees the finished
        // lists, including whatever a test changes after SetUp.
        holder->SetActive(false);
        c = &holder->AddComponent<DistillationController>();
        c->anim = &holder->AddComponent<engine::Animation>();
        for (int i = 0; i < 3; ++i) {
            heaters.push_back(&testing::StageAnimator("Heater" + std::to_string(i), {"IsOn"}));
            c->animationController.push_back(heaters.back());
            c->gasSteamParticles.push_back(&Off("Steam" + std::to_string(i)));
            c->exitGasSteamParticles.push_back(&Off("Plume" + std::to_string(i)));
        }
        auto& column = GameObject::Create("Column");
        c->water = &column.transform();
        c->waterTemperature = &GameObject::Create("Temperature").AddComponent<engine::Text>();
        c->waterTemperatureList = {-200, -196, -186, -183};
        // Equal to the level-0 entry, so the column starts at rest and warms only when a level is
        // accepted.
        c->currentTemp = -200;
        // The full height of 1 makes the later water heights readable as fractions of a full
        // column.
        c->minMaxWater = engine::Vector2(0, 1);
        // Seven is the exact number the controller demands. Heat level n reports entry n + 3, so
        // level 1 gives O4 and level 3 gives O6.
        for (int i = 0; i < 7; ++i) {
            auto objective = std::make_shared<framework::ObjectiveID>();
            objective->ID = "O" + std::to_string(i);
            c->questObjectives.push_back(objective);
        }
        c->setFirstButtonActiveEvent = journal.Channel("button1");
        c->setSecondButtonActiveEvent = journal.Channel("button2");
        c->setThirdButtonActiveEvent = journal.Channel("button3");
        c->setFourthButtonActiveEvent = journal.Channel("button4");
        c->setSliderActive = journal.Channel("slider");
        c->setSliderValue = FloatChannel("sliderValue");
        c->setWaterLevelControllerSliderValue = FloatChannel("level");
        // Notes the request when it is raised, with its delay as text, so a line reads "0.00
        // objective O0 after 2" and not 2.00.
        QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            journal.Note("objective " + id->ID + engine::Format(" after {0}", delay));
        });
        QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.Note("objective " + id->ID + " without order"); });
    }

    GameObject& Off(const std::string& name) {
        auto& object = GameObject::Create(name);
        object.SetActive(false);
        return object;
    }

    // The journal's own Channel helper serves the bool channels here; this one does the same for
    // floats, writing the name and value, as in "level 1".
    std::shared_ptr<framework::FloatScriptableEvent> FloatChannel(const std::string& name) {
        auto channel = std::make_shared<framework::FloatScriptableEvent>();
        auto& object = GameObject::Create(name + " listener");
        // The listener is enabled only once its channel and response are in place.
        object.SetActive(false);
        auto& listener = object.AddComponent<framework::FloatScriptableEventListener>();
        listener.scriptableEvent = channel;
        listener.response.AddListener(
            [this, name](float value) { journal.Note(name + engine::Format(" {0}", value)); });
        object.SetActive(true);
        return channel;
    }

    // Call it once the test has set its steps and expected errors. The frame run here lets Start
    // happen before the journal's clock begins, so times in the expectations count from the end of
    // Begin.
    void Begin() {
        holder->SetActive(true);
        Step();
        journal.Start();
    }

    // Which heaters are on, as "010".
    std::string Heaters() const {
        std::string on;
        for (auto* heater : heaters) on += heater->GetBool("IsOn") ? '1' : '0';
        return on;
    }

    int SteamOn() const {
        int on = 0;
        for (const auto& steam : c->gasSteamParticles) on += steam->activeSelf() ? 1 : 0;
        return on;
    }

    GameObject* holder = nullptr;
    DistillationController* c = nullptr;
    std::vector<engine::Animator*> heaters;
    testing::ChannelJournal journal;
};

TEST_F(DistillationControllerTest, EachButtonSwitchesItselfOffTheNextOnAfterAPauseAndReportsItsStep) {
    Begin();
    c->StartAirFlow();
    // Past 1.5, so the second button has already come on when its step is pressed.
    journal.AdvanceTo(2.2);
    c->StartAirCompress();
    // This step and the next are called before their buttons come on and still report. The order
    // is kept by enabling buttons, not by a check inside the operations.
    c->StartFreezing();
    c->StartMovingWater();
    journal.AdvanceTo(8);
    // The pauses count from each press: 2.2 + 1.5 = 3.7 for buttons 3 and 4, and 2.2 + 5.5 = 7.7
    // for the slider, which waits longer after the last step.
    EXPECT_THAT(journal.lines,
                ElementsAre("0.00 button1 false", "0.00 objective O0 after 2", "1.50 button2 true",
                            "2.20 button2 false", "2.20 objective O1 after 2", "2.20 button3 false",
                            "2.20 objective O2 after 2", "2.20 button4 false", "2.20 objective O3 after 2",
                            "3.70 button3 true", "3.70 button4 true", "7.70 slider true"));
}

TEST_F(DistillationControllerTest, AStepSwitchesItsItemsAndPlaysItsClipsEachAfterItsOwnDelay) {
    auto& pipe = Off("AirPipe");
    auto& cover = GameObject::Create("Cover");
    c->TurnOnAirFlow.ActiveItems = {{&pipe, 0.5f}};
    c->TurnOnAirFlow.DeActiveItems = {{&cover, 0.0f}};
    c->TurnOnAirFlow.Animations = {{Clip("Fan", 3), 1.0f}};
    // Shorter than the clip's delay of 1.0 on purpose of the checks below: the step counts as
    // complete at 0.8 although its clip has not begun.
    c->TurnOnAirFlow.delayToComplete = 0.8f;
    c->WaterMoving.delayToComplete = 0;
    Begin();
    c->StartAirFlow();
    EXPECT_TRUE(cover.activeSelf()) << "a delay of 0 fires on the next frame";
    Step();
    EXPECT_FALSE(cover.activeSelf());
    journal.AdvanceTo(0.5);
    EXPECT_TRUE(pipe.activeSelf());
    EXPECT_FALSE(c->TurnOnAirFlow.isActivated);
    journal.AdvanceTo(0.8);
    EXPECT_TRUE(c->TurnOnAirFlow.isActivated);
    // The clip is handed to the player when its own delay ends, not when the step starts.
    EXPECT_EQ(c->anim->GetClip("Fan"), nullptr);
    journal.AdvanceTo(1.0);
    EXPECT_TRUE(c->anim->IsPlaying("Fan"));
    c->StartMovingWater();
    EXPECT_TRUE(c->WaterMoving.isActivated) << "no delay to complete: at once";

    journal.AdvanceTo(1.5);
    // Half a second into the clip, so the reset has to undo a running animation as well as the
    // switched items.
    c->ResetExperiment();
    EXPECT_FALSE(pipe.activeSelf());
    EXPECT_TRUE(cover.activeSelf());
    EXPECT_FALSE(c->TurnOnAirFlow.isActivated);
    EXPECT_FALSE(c->anim->isPlaying());
    EXPECT_FLOAT_EQ(holder->transform().localPosition().x, 0) << "the clip's start pose";
    EXPECT_FLOAT_EQ(c->currentTemp, 23);
}

TEST_F(DistillationControllerTest, TheHeatLevelNeverGoesDownSkipsOrPassesTheLast) {
    Begin();
    c->OnSliderValueChanged(1);
    EXPECT_EQ(c->lastWaterHeatLevel, 1);
    // From level 1, 3 would skip a level and 0 would go down. Both are refused, and each refusal
    // sends 1 back, which gives the two "sliderValue 1" lines.
    c->OnSliderValueChanged(3);
    c->OnSliderValueChanged(0);
    EXPECT_EQ(c->lastWaterHeatLevel, 1);
    c->OnSliderValueChanged(2);
    journal.AdvanceTo(2.1);
    // Each accepted level locks the slider and frees it 2 seconds later. Levels 1 and 2 were both
    // accepted at 0.00, hence two "slider true" lines at 2.00. Refusals do not touch the lock.
    EXPECT_THAT(journal.lines,
                ElementsAre("0.00 objective O4 without order", "0.00 level 1", "0.00 slider false",
                            "0.00 sliderValue 1", "0.00 sliderValue 1", "0.00 objective O5 without order",
                            "0.00 level 2", "0.00 slider false", "2.00 slider true", "2.00 slider true"));
    c->OnSliderValueChanged(3);
    // Starting the journal again drops the earlier lines and sets its clock to zero, so only the
    // refusals that follow are compared.
    journal.Start();
    c->OnSliderValueChanged(4);
    // A value between levels past the last is refused like 4, and is not rounded down into a
    // repeat of level 3.
    c->OnSliderValueChanged(3.5f);
    EXPECT_THAT(journal.lines, ElementsAre("0.00 sliderValue 3", "0.00 sliderValue 3"));
    EXPECT_EQ(c->lastWaterHeatLevel, 3);
}

// The controller starts at level 0, so this is neither a step down nor a skip. It reports O3, the
// entry the fourth button also uses, and lights no heater.
TEST_F(DistillationControllerTest, LevelZeroAtTheStartIsAcceptedAndReportsTheLastStepAgain) {
    Begin();
    c->OnSliderValueChanged(0);
    EXPECT_THAT(journal.lines,
                ElementsAre("0.00 objective O3 without order", "0.00 level 0", "0.00 slider false"));
    EXPECT_EQ(Heaters(), "000");
}

TEST_F(DistillationControllerTest, EachLevelWarmsTheColumnAndSwitchesOneMoreSteamColumnOnAtItsTemperature) {
    c->WaterMoving.delayToComplete = 0;
    Begin();
    EXPECT_EQ(c->waterTemperature->text(), "-200 درجه سلسیوس");
    c->StartMovingWater();
    const struct {
        float slider;
        const char* heaters;
        const char* label;
    } levels[] = {
        {1, "100", "-196 درجه سلسیوس"}, {2, "110", "-186 درجه سلسیوس"}, {3, "111", "-183 درجه سلسیوس"}};
    int level = 0;
    for (const auto& l : levels) {
        c->OnSliderValueChanged(l.slider);
        ++level;
        EXPECT_EQ(Heaters(), l.heaters);
        // Columns lit by earlier levels stay on, so the count just before the new temperature is
        // level - 1, not 0.
        EXPECT_EQ(SteamOn(), level - 1) << "not before the temperature is reached";
        ASSERT_TRUE(RunUntil([&] { return SteamOn() == level; }, 10)) << "level " << level;
        // The cast drops the fraction, so -196.4 already counts as -196. The exact value is
        // checked only after the extra two seconds below.
        EXPECT_EQ(static_cast<int>(c->currentTemp), c->waterTemperatureList[level]);
        EXPECT_TRUE(c->exitGasSteamParticles[level - 1]->activeSelf());
        EXPECT_EQ(c->gasExited, level == 3);
        Advance(2);
        EXPECT_EQ(c->currentTemp, c->waterTemperatureList[level]) << "snapped";
        EXPECT_EQ(c->waterTemperature->text(), l.label);
    }
    // The three levels together take 0.09 off the full height of 1. The target holds that at once,
    // while the column's scale follows over time and is therefore checked later with a wider
    // tolerance.
    EXPECT_NEAR(c->targetWaterHeight, 1 - 0.09f, 1e-5f);
    Advance(5);
    EXPECT_NEAR(c->water->localScale().z, 0.91f, 1e-3f);
    EXPECT_EQ(SteamOn(), 3);
}

TEST_F(DistillationControllerTest, TheExitStepRunsOnceWhenTheLastTemperatureIsReached) {
    auto& exit = Off("Exit");
    c->ExitGas.ActiveItems = {{&exit, 0}};
    Begin();
    // Three seconds a level is enough to reach its temperature, so the exit step is due within the
    // last wait.
    for (float level : {1, 2, 3}) {
        c->OnSliderValueChanged(level);
        Advance(3);
    }
    EXPECT_TRUE(c->gasExited);
    EXPECT_TRUE(exit.activeSelf());
    // Switched off by hand: if the step ran again while the temperature stays at the last level,
    // it would come back on.
    exit.SetActive(false);
    Advance(1);
    EXPECT_FALSE(exit.activeSelf()) << "once";
}

TEST_F(DistillationControllerTest, ListsShorterThanTheStepsNeedSwitchTheComponentOffWithOneError) {
    c->questObjectives.pop_back();
    // Registered before Begin, because the lists are checked in Start.
    ExpectError("DistillationController: the scene must give 7 quest objectives");
    Begin();
    EXPECT_FALSE(c->enabled());
    // A disabled component can still be called directly, so the operations themselves must pass
    // over the call. The empty journal shows that they do.
    c->StartAirFlow();
    c->OnSliderValueChanged(1);
    EXPECT_TRUE(journal.lines.empty());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::Distillation
