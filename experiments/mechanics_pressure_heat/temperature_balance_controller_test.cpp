/*
 * Runs the water-and-ice experiment on simulated time and checks its numbers, labels, scene
 * objects and reported objectives. The fixture builds a scene with five cases and listens to the
 * quest hub; each test then chooses a case, asks for the result and advances the clock to just
 * before or after a known moment. Label texts change on a frame, so tests step once before reading
 * them, while the numbers behind them can be read directly.
 */
#include "experiments/mechanics_pressure_heat/temperature_balance_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using Mode = TemperatureBalanceController::TempBalanceExpMode;

// Five cases: the first melts all its ice (40 and -10 meeting at 20 and 0), the second keeps half
// of it (20 and -2.5 meeting at 0), the rest alike; the water surface stands at height 0.2 off its
// axis, and every objective the controller reports is written down by its case number.
class TemperatureBalanceControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Balance");
        // Inactive while it is being wired, so that the component starts with the water already at
        // 0.2 and remembers that height for restarts.
        object.SetActive(false);
        balance = &object.AddComponent<TemperatureBalanceController>();
        // The masses left unset use the defaults: water goes from 500 to 600 and ice starts at
        // 100.
        Mode melts;
        melts.waterInitialTemp = 40;
        melts.waterFinalTemp = 20;
        melts.waterFinalHeight = 0.5f;
        melts.iceInitialTemp = -10;
        melts.iceFinalTemp = 0;
        melts.iceFinalWeight = 0;
        melts.iceFinalScale = 0;
        Mode half;
        half.waterInitialTemp = 20;
        half.waterFinalTemp = 0;
        half.waterFinalWeight = 550;
        half.waterFinalHeight = 0.4f;
        half.iceInitialTemp = -2.5f;
        half.iceFinalTemp = 0;
        half.iceFinalWeight = 50;
        half.iceFinalScale = 0.5f;
        balance->experimentModes = {melts, half, half, half, half};
        // The order matters: tests refer to labels by these positions, 0 for the water's
        // temperature up to 4 for the ice's starting temperature.
        for (const char* name : {"WaterTemp", "WaterWeight", "IceTemp", "IceWeight", "IceStart"})
            labels.push_back(&GameObject::Create(name).AddComponent<engine::TextMesh>());
        balance->waterTempTxt = labels[0];
        balance->waterWeightTxt = labels[1];
        balance->iceTempTxt = labels[2];
        balance->iceWeightTxt = labels[3];
        balance->iceInitialTempTxt = labels[4];
        water = &GameObject::Create("Water").transform();
        water->SetLocalPosition({0.3f, 0.2f, 0.1f});
        balance->water = water;
        ice = &GameObject::Create("Ice").transform();
        balance->icePiece = ice;
        draggable = &GameObject::Create("IceToDrag");
        balance->icePieceDraggable = draggable;
        for (int i = 0; i < 4; ++i) objectives.push_back(std::make_shared<framework::ObjectiveID>());
        balance->moveIce1ObjetiveId = objectives[0];
        balance->moveIce2ObjetiveId = objectives[1];
        balance->moveIce3ObjetiveId = objectives[2];
        balance->moveIce4ObjetiveId = objectives[3];
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add([this](auto id) {
            // Objectives are matched by pointer, so four separate objects are enough to tell the
            // cases apart.
            for (int i = 0; i < 4; ++i)
                if (objectives[i] == id) reports.push_back(i);
        });
        object.SetActive(true);
        Step();
    }

    // A hidden label gives a fixed text instead of its own, so one comparison covers both
    // visibility and content.
    std::string Shown(int label) const {
        return labels[label]->gameObject().activeSelf() ? labels[label]->text() : "(hidden)";
    }

    TemperatureBalanceController* balance = nullptr;
    std::vector<engine::TextMesh*> labels;
    engine::Transform* water = nullptr;
    engine::Transform* ice = nullptr;
    GameObject* draggable = nullptr;
    std::vector<std::shared_ptr<framework::ObjectiveID>> objectives;
    std::vector<int> reports;
};

TEST_F(TemperatureBalanceControllerTest, TheLabelsShowTheValuesEveryFrame) {
    struct Case {
        float temp;
        const char* text;
    };
    // The edge cases: -0.04 rounds to zero and loses its minus sign, and 12.25 rounds away from
    // zero to 12.3, where rounding to even would give 12.2.
    const Case cases[] = {
        {0, ".0"},        {-0.5f, "-.5"}, {0.5f, ".5"},   {-0.04f, ".0"},
        {12.25f, "12.3"}, {40, "40.0"},   {-10, "-10.0"},
    };
    // Any mass above 0 keeps the two ice labels visible during the loop.
    balance->iceWeight = 1;
    for (const Case& c : cases) {
        balance->waterTemp = c.temp;
        balance->iceTemp = c.temp;
        balance->waterWeight = 573;
        Step();
        EXPECT_EQ(Shown(0), c.text) << c.temp;
        EXPECT_EQ(Shown(2), c.text) << c.temp;
        EXPECT_EQ(Shown(1), "573");
        EXPECT_EQ(Shown(3), "1");
    }
    balance->iceWeight = 0;
    Step();
    EXPECT_EQ(Shown(2), "(hidden)") << "no ice, no ice labels";
    EXPECT_EQ(Shown(3), "(hidden)");
    EXPECT_EQ(Shown(0), "-10.0");
}

TEST_F(TemperatureBalanceControllerTest, ACaseRestartsTheSceneAndLoadsItsStartingNumbers) {
    // Everything a restart puts back is disturbed first, so the checks below cannot pass on
    // untouched values.
    draggable->SetActive(false);
    ice->SetLocalScale({0.3f, 0.3f, 0.3f});
    water->SetLocalPosition({0.3f, 0.9f, 0.1f});
    balance->ChangeExperimentMode(1);
    EXPECT_TRUE(draggable->activeSelf());
    EXPECT_EQ(ice->localScale(), Vector3::one());
    EXPECT_EQ(water->localPosition(), Vector3(0, 0.2f, 0)) << "back to its starting height, on its axis";
    EXPECT_EQ(balance->modeIndex, 1);
    // Checked before any frame has run, because choosing the case writes this label directly; the
    // other four need the step below.
    EXPECT_EQ(labels[4]->text(), "-2.5");
    Step();
    EXPECT_EQ(Shown(0), "20.0");
    EXPECT_EQ(Shown(1), "500");
    EXPECT_EQ(Shown(2), "-2.5");
    EXPECT_EQ(Shown(3), "100");
    balance->ChangeExperimentMode(0);
    EXPECT_EQ(labels[4]->text(), "-10");
}

TEST_F(TemperatureBalanceControllerTest, TheResultGlidesForTenSecondsFromTwoSecondsAfterTheIceGoesIn) {
    balance->ChangeExperimentMode(0);
    balance->ShowResult();
    EXPECT_FALSE(draggable->activeSelf());
    // Stops just short of the 2 s delay; the next 0.04 s crosses it, to 2.02.
    Advance(1.98);
    EXPECT_EQ(balance->waterTemp, 40);
    EXPECT_TRUE(reports.empty());
    Advance(0.04);
    EXPECT_EQ(reports, std::vector<int>{0}) << "the case's objective as the glide starts";
    Advance(5);
    // The glide is about 0.02 s past its middle, where the sine moves fastest, roughly 3.1 degrees
    // per second. That shifts the temperature by less than 0.1, within the tolerance.
    EXPECT_NEAR(balance->waterTemp, 30, 0.2f) << "halfway along the sine";
    EXPECT_NEAR(balance->waterWeight, 550, 1);
    EXPECT_NEAR(water->localPosition().y, 0.35f, 0.01f);
    // Brings the time to about 12.02 s, past the 2 s wait and the 10 s glide, so the final values
    // can be compared exactly.
    Advance(5);
    EXPECT_EQ(balance->waterTemp, 20);
    EXPECT_EQ(balance->waterWeight, 600);
    EXPECT_EQ(balance->iceTemp, 0);
    EXPECT_EQ(balance->iceWeight, 0);
    EXPECT_FLOAT_EQ(water->localPosition().y, 0.5f);
    EXPECT_EQ(ice->localScale(), Vector3::zero());
    Step();
    EXPECT_EQ(Shown(0), "20.0");
    EXPECT_EQ(Shown(1), "600");
    EXPECT_EQ(Shown(2), "(hidden)") << "the ice has melted";
    EXPECT_EQ(reports, std::vector<int>{0});
}

TEST_F(TemperatureBalanceControllerTest, EachOfTheFourCasesReportsItsOwnObjectiveAndAFifthNone) {
    for (int mode = 0; mode < 5; ++mode) {
        reports.clear();
        balance->ChangeExperimentMode(mode);
        balance->ShowResult();
        // Long enough for the report but not for the glide, which the next case's restart cuts
        // off.
        Advance(2.05);
        EXPECT_EQ(reports, mode < 4 ? std::vector<int>{mode} : std::vector<int>{}) << mode;
    }
}

TEST_F(TemperatureBalanceControllerTest, ARestartCancelsAWaitingResultAndStopsAGlideWhereItIs) {
    balance->ChangeExperimentMode(1);
    balance->ShowResult();
    Advance(1.5);
    balance->RestartExperiment();
    EXPECT_TRUE(draggable->activeSelf());
    // Covers the whole delay and glide, 2 + 10 s, so a result that had survived the restart would
    // show.
    Advance(12);
    EXPECT_TRUE(reports.empty()) << "no result after a restart within the 2 s";
    EXPECT_EQ(balance->waterTemp, 20);

    // No case is chosen again: the restart kept index 1 and the water at 20, so this result glides
    // from 20 towards 0.
    balance->ShowResult();
    // 2 s of waiting and about 5 s of gliding, which stops the water near 10, clearly between both
    // ends.
    Advance(7);
    balance->RestartExperiment();
    const float reached = balance->waterTemp;
    EXPECT_LT(reached, 20);
    EXPECT_GT(reached, 0);
    Advance(10);
    EXPECT_EQ(balance->waterTemp, reached) << "the numbers stay where the glide stopped";
    EXPECT_EQ(ice->localScale(), Vector3::one());
    EXPECT_EQ(water->localPosition(), Vector3(0, 0.2f, 0));
}

TEST_F(TemperatureBalanceControllerTest, ASecondShowResultReplacesTheWaitingOne) {
    balance->ChangeExperimentMode(1);
    balance->ShowResult();
    Advance(1);
    balance->ShowResult();
    // Now 2.5 s after the first press, which would have reported at 2 s, but only 1.5 s after the
    // second, which is due at 3 s.
    Advance(1.5);
    EXPECT_TRUE(reports.empty()) << "the first no longer comes";
    Advance(0.55);
    EXPECT_EQ(reports, std::vector<int>{1});

    reports.clear();
    // Two presses without a frame between them; a first wait left running would escape the restart
    // and report within the 3 s.
    balance->ShowResult();
    balance->ShowResult();
    balance->RestartExperiment();
    Advance(3);
    EXPECT_TRUE(reports.empty()) << "one restart cancels what two presses left waiting";
}

TEST_F(TemperatureBalanceControllerTest, ACaseOutsideTheListIsRefusedAfterTheRestart) {
    balance->ChangeExperimentMode(1);
    Step();
    draggable->SetActive(false);
    // The expected error is announced before the call that logs it. The second expectation below
    // gives only a part of the message.
    ExpectError("TemperatureBalanceController: case 7 is not in the scene's 5 cases");
    balance->ChangeExperimentMode(7);
    EXPECT_TRUE(draggable->activeSelf()) << "the restart still happened";
    EXPECT_EQ(balance->modeIndex, 1);
    // Still the starting temperature of case 1, since a refused case loads no numbers.
    EXPECT_EQ(balance->waterTemp, 20);
    ExpectError("case -1");
    balance->ChangeExperimentMode(-1);
}

TEST_F(TemperatureBalanceControllerTest, WithoutCasesShowResultDoesNothing) {
    balance->experimentModes.clear();
    balance->ShowResult();
    // The ice stays visible because the missing case is noticed before anything in the scene
    // changes.
    EXPECT_TRUE(draggable->activeSelf());
    EXPECT_FALSE(balance->IsResultPending());
    Advance(3);
    EXPECT_TRUE(reports.empty());
}

TEST_F(TemperatureBalanceControllerTest, ARestartFreezesEveryTweenOfTheScene) {
    engine::Transform& foreign = GameObject::Create("Foreign").transform();
    // A tween the controller knows nothing about, moving towards 10 over 2 s and interrupted after
    // 1 s.
    engine::TweenLocalMoveX(foreign, 10, 2);
    Advance(1);
    balance->RestartExperiment();
    const float x = foreign.localPosition().x;
    // Enough time for the tween to have finished. An unchanged x below 10 shows that it was
    // stopped, neither paused briefly nor jumped to its end.
    Advance(2);
    EXPECT_EQ(foreign.localPosition().x, x);
    EXPECT_LT(x, 10);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
