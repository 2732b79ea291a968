// The sphere-charging lesson as the student gets it: downloaded from the content server and opened
// by its key, the rod rubbed on its moving cloth and mounted on the stand with the pointer, then
// the stand and the sphere slid with their sliders, to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/sphere_charging_controller.h"

namespace lab::electricity_optics {
namespace {

using engine::Vector3;

const Vector3 kCloth{-0.25f, 0.05f, 0};

class SphereChargingSceneTest : public lab::testing::ExperimentSceneTest {};

TEST_F(SphereChargingSceneTest, RubMountSlideTheStandNearThenTheSphereAwayToTheMissionPanel) {
    Open("SphereCharging");
    auto* lesson = engine::FindObjectOfType<SphereChargingController>();
    ASSERT_NE(lesson, nullptr);
    engine::Transform& rod = *lesson->_mainCylinder;

    DragTo(rod, kCloth);
    ASSERT_TRUE(RunUntil([&] { return rod.parent() == lesson->_clothMover->movingObject.Get(); }, 2))
        << "the zone fills in a second and the moving cloth picks the rod up";
    LetGo();
    EXPECT_EQ(DoneObjectives(), 1);
    Advance(SphereChargingController::kRubSeconds);
    EXPECT_TRUE(lesson->_cylinderIsCharged);
    EXPECT_EQ(rod.position(), lesson->_cilinderInitialTransform->position()) << "back at its place";
    Advance(0.3);

    DragTo(rod, lesson->_mainCtlinderRoot->transform().position());
    ASSERT_TRUE(RunUntil([&] { return rod.parent() == &lesson->_mainCtlinderRoot->transform(); }, 2))
        << "the mount's zone fills";
    LetGo();
    EXPECT_EQ(DoneObjectives(), 2);
    Advance(0.3);
    EXPECT_FALSE(engine::UiDriver::SetValue("Canvas/SphereSliderControl/SphereSlider", 1).ok)
        << "the sphere's slider waits for the stand";

    const float standFrom = lesson->_mainCtlinderRail->position().x;
    Slide("Canvas/StandSliderControl/StandSlider", 1);
    EXPECT_NEAR(lesson->_mainCtlinderRail->position().x, standFrom + 0.42f, 1e-4f) << "towards the sphere";
    EXPECT_NEAR(rod.position().x, lesson->_mainCtlinderRoot->transform().position().x, 1e-4f)
        << "the rod rides on the stand";
    EXPECT_EQ(DoneObjectives(), 3);
    Advance(SphereChargingController::kSecondSliderDelay);

    const float sphereFrom = lesson->_sphereRail->position().x;
    Slide("Canvas/SphereSliderControl/SphereSlider", 1);
    EXPECT_NEAR(lesson->_sphereRail->position().x, sphereFrom + 0.38f, 1e-4f) << "away from the rod";
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
