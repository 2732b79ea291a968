/*
 * Drives the distillation stages without their scene: SetUp wires a controller on an inactive
 * object to pipes, a liquid level and a piston, and Begin activates it. Each test changes what it
 * needs before Begin, starts stages by calling their methods, and lets simulated time run with
 * Step, Advance or RunUntil. The results are read from the fields the stages write, such as
 * valveOpen and bounceFill, from the piston's position and from the log. The piston expectations
 * rest on its start height of 2.
 */
#include "experiments/chemistry_biology_earth/distillation_main_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// The molecule stages over pipes on inactive objects (only their fields are driven) and a piston at
// height 2.
class DistillationMainControllerTest : public testing::LabTest {
  protected:
    // The holder is switched off before the controller is added, so the references are in place
    // before it first runs. The compressor and the three liquid pipes are emptied here because
    // their tests measure the filling from 0 to 1.
    void SetUp() override {
        LabTest::SetUp();
        holder = &GameObject::Create("Stages");
        holder->SetActive(false);
        stages = &holder->AddComponent<DistillationMainController>();
        stages->airFlowSystem = &Pipe("AirFlow");
        stages->airCompressSystem = &Pipe("Compressor");
        stages->airCompressSystem->bounceFill = 0;
        stages->airFreezingSystem = &Pipe("Freezing");
        for (auto* field : {&stages->waterMovingRedSystem, &stages->waterMovingBlueSystem,
                            &stages->waterMovingYellowSystem}) {
            *field = &Pipe("Liquid");
            (*field)->bounceFill = 0;
        }
        auto& column = GameObject::Create("Column");
        level = &column.AddComponent<WaterLevelController>();
        stages->waterLevelController = level;
        piston = &GameObject::Create("Piston").transform();
        piston->SetPosition(Vector3(1, 2, 3));
        stages->objectToMove = piston;
    }

    PipeMoleculeInstancer& Pipe(const std::string& name) {
        auto& object = GameObject::Create(name);
        object.SetActive(false);
        return object.AddComponent<PipeMoleculeInstancer>();
    }

    // Settings that must hold from the first frame, such as waterMovingStartDelay or a null pipe,
    // go in before this call. The extra frame lets the controller run once before a stage is
    // started.
    void Begin() {
        holder->SetActive(true);
        Step();
    }

    GameObject* holder = nullptr;
    DistillationMainController* stages = nullptr;
    WaterLevelController* level = nullptr;
    engine::Transform* piston = nullptr;
};

TEST_F(DistillationMainControllerTest, TheValveStagesOpenTheirPipes) {
    Begin();
    stages->StartAirFLow();
    EXPECT_TRUE(stages->airFlowSystem->valveOpen);
    // The freezing valve must still be shut here, which shows that one stage does not open the
    // pipe of another.
    EXPECT_FALSE(stages->airFreezingSystem->valveOpen);
    stages->StartAirFreezing();
    EXPECT_TRUE(stages->airFreezingSystem->valveOpen);
}

TEST_F(DistillationMainControllerTest, TheCompressorFillsInAboutASecondTheLastSharesAtOnce) {
    Begin();
    stages->StartAirCompress();
    Advance(0.5);
    EXPECT_NEAR(stages->airCompressSystem->bounceFill, 0.5f, 0.02f);
    ASSERT_TRUE(RunUntil([&] { return stages->airCompressSystem->bounceFill == 1.0f; }, 2));
    // The 0.01 is the frame spent in Begin. The fill is expected to take about 0.96 s rather than
    // a whole second, because the last few hundredths are given in one jump to exactly 1.
    EXPECT_NEAR(engine::Time::time(), 0.96 + 0.01, 0.02);
    EXPECT_FALSE(stages->airCompress);

    // A second start on a full compressor has to finish within a single frame and clear
    // airCompress again.
    stages->StartAirCompress();
    Step();
    EXPECT_FLOAT_EQ(stages->airCompressSystem->bounceFill, 1) << "a full compressor is set full again";
    EXPECT_FALSE(stages->airCompress);
}

TEST_F(DistillationMainControllerTest, TheLiquidStageStartsTheLevelAndFillsTheThreePipesAfterItsDelay) {
    stages->waterMovingStartDelay = 0.5f;
    level->waterValue = 0.8f;
    Begin();
    stages->StartWaterMoving();
    EXPECT_TRUE(level->runningTransition.IsRunning());
    // With a delay of 0.5 s and a fill of about one second, the pipes are empty at 0.5 s, half
    // full at 1.0 s and full at 1.5 s.
    Advance(0.5);
    EXPECT_FLOAT_EQ(stages->waterMovingBlueSystem->bounceFill, 0);
    Advance(0.5);
    EXPECT_NEAR(stages->waterMovingYellowSystem->bounceFill, 0.5f, 0.02f);
    Advance(0.5);
    EXPECT_TRUE(stages->waterfill);
    for (auto* liquid :
         {&stages->waterMovingRedSystem, &stages->waterMovingBlueSystem, &stages->waterMovingYellowSystem})
        EXPECT_FLOAT_EQ((*liquid)->bounceFill, 1);
}

TEST_F(DistillationMainControllerTest, APistonAtTwoEasesTowardsItsLockedTargetOfThree) {
    Begin();
    stages->StartAirCompress();
    Step();
    // Starting the compressor also moves the piston. One 0.01 s frame covers the share 1 -
    // exp(-0.03), about 0.0296, of the distance 1 between 2 and 3, so the height is about 2.0296.
    EXPECT_NEAR(piston->position().y, 2 + (1 - std::exp(-3 * 0.01f)), 1e-5f);
    // Calling StartMovement again while the piston is already moving must not pick up the new
    // targetY, so it still ends at 3.
    stages->targetY = 5;
    stages->StartMovement();
    Advance(5);
    EXPECT_NEAR(piston->position().y, 3, 1e-4f) << "the target was fixed when the movement started";
    EXPECT_FLOAT_EQ(piston->position().x, 1);
    EXPECT_FLOAT_EQ(piston->position().z, 3);
    stages->StopMovement();
    piston->SetPosition(Vector3(1, 0, 3));
    Step();
    EXPECT_FLOAT_EQ(piston->position().y, 0);
}

TEST_F(DistillationMainControllerTest, AMaximumDistanceKeepsThePistonNearItsStart) {
    stages->maxMoveDistance = 0.5f;
    Begin();
    stages->StartMovement();
    Advance(5);
    // The target of 3 is cut to the start height plus the limit: 2 + 0.5 = 2.5.
    EXPECT_NEAR(piston->position().y, 2.5f, 1e-4f);

    stages->StopMovement();
    stages->lockTargetOnStart = false;
    // The new movement starts at 2.5, so even a target of 10 is held to 2.5 + 0.5 = 3.
    stages->SetTargetAbsolute(10, true);
    Advance(5);
    EXPECT_NEAR(piston->position().y, 3.0f, 1e-4f) << "within 0.5 of the new start";
    // A limit of 0 means no limit: the piston travels on to 4, which is 1.5 from its last start.
    stages->maxMoveDistance = 0;
    stages->targetY = 4;
    Advance(5);
    EXPECT_NEAR(piston->position().y, 4, 1e-3f) << "an unlocked target follows targetY";
}

TEST_F(DistillationMainControllerTest, TheTargetFollowsTheScaleReference) {
    auto& reference = GameObject::Create("Apparatus");
    reference.transform().SetLocalScale(Vector3(2, 1, 1));
    stages->scaleReference = &reference.transform();
    Begin();
    // The scale changes only after Begin, so the controller has already seen 2. The expected 1.5
    // equals the ratio 3 / 2.
    reference.transform().SetLocalScale(Vector3(3, 1, 1));
    Step();
    EXPECT_FLOAT_EQ(stages->targetY, 1.5f);
}

TEST_F(DistillationMainControllerTest, AStageWithoutItsPipesOrLevelIsSkippedWithAWarning) {
    stages->airFlowSystem = nullptr;
    stages->waterLevelController = nullptr;
    stages->airCompressSystem = nullptr;
    stages->objectToMove = nullptr;
    Begin();
    stages->StartAirFLow();
    stages->StartWaterMoving();
    stages->StartAirCompress();
    Step();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "DistillationMainController: StartAirFLow skipped"), 1u);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "DistillationMainController: StartWaterMoving skipped"),
              1u);
    // A skipped stage must leave its running flag down, and a compressor start without a piston
    // must not mark a movement as running.
    EXPECT_FALSE(stages->waterMoving);
    EXPECT_FALSE(stages->_isMoving);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
