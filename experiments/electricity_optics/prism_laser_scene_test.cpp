// The prism lesson as the student gets it: downloaded from the content server and opened by its
// key, the laser moved and tilted with the two sliders and turned by a drag on its handle, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/render/camera.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/laser_aim.h"
#include "experiments/electricity_optics/laser_path_renderer.h"

namespace lab::electricity_optics {
namespace {

class PrismLaserSceneTest : public lab::testing::ExperimentSceneTest {
  protected:
    void SetUp() override {
        ExperimentSceneTest::SetUp();
        Open("PrismLaser");
        tracer = engine::FindObjectOfType<LaserPathRenderer>();
        aim = engine::FindObjectOfType<LaserAim>();
        ASSERT_NE(tracer, nullptr);
        ASSERT_NE(aim, nullptr);
    }

    std::vector<engine::Vector3> Beam() const { return tracer->mainLine->positions(); }

    // Rests the pointer on the laser, presses, moves it by (dx, dy) pixels and lets go.
    void DragLaser(float dx, float dy) {
        const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(tracer->laser->position());
        engine::InputSimulator::MoveMouse({at.x, at.y});
        Step();
        engine::InputSimulator::PressMouseButton();
        Step();
        engine::InputSimulator::MoveMouse({at.x + dx, at.y + dy});
        Step();
        engine::InputSimulator::ReleaseMouseButton();
        Step();
    }

    LaserPathRenderer* tracer = nullptr;
    LaserAim* aim = nullptr;
};

TEST_F(PrismLaserSceneTest, BothSlidersPastTheirMiddleCompleteTheLessonAsTheBeamFollows) {
    ASSERT_EQ(tracer->faces.size(), 5u);
    ASSERT_EQ(Beam().size(), 4u) << "into the glass and out";
    const auto resting = Beam();

    Slide("Canvas/MoveSliderControl/MoveSlider", 0.5f);
    Slide("Canvas/TiltSliderControl/TiltSlider", 0.5f);
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 0) << "the middle reports nothing";
    EXPECT_EQ(Beam(), resting);

    Slide("Canvas/MoveSliderControl/MoveSlider", 0.8f);
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 1);
    EXPECT_GT(Beam()[0].y, resting[0].y) << "the laser went up";
    Slide("Canvas/MoveSliderControl/MoveSlider", 0.9f);
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 1) << "one report per slider";

    const auto before = Beam();
    Slide("Canvas/TiltSliderControl/TiltSlider", 0.7f);
    EXPECT_NE(Beam()[1], before[1]) << "tilted, the beam meets the slope elsewhere";
    ExpectMissionPanel();
}

TEST_F(PrismLaserSceneTest, ADragOnTheLaserTurnsItAndThePitchStaysWithinItsLimits) {
    const auto resting = Beam();
    DragLaser(0, -3000);
    EXPECT_FLOAT_EQ(aim->pitch, 80);
    EXPECT_NE(Beam(), resting);
    DragLaser(0, 6000);
    EXPECT_FLOAT_EQ(aim->pitch, -80);
}

}  // namespace
}  // namespace lab::electricity_optics
