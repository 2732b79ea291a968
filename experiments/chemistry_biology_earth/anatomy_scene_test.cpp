// The body scenes as the student gets them: each downloaded from the content server and opened by
// its key, played with its buttons, toggles, handle and slider to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/anatomy_layer_manager.h"
#include "experiments/chemistry_biology_earth/arm_muscle_controller.h"
#include "experiments/chemistry_biology_earth/diaphragm_controller.h"
#include "experiments/chemistry_biology_earth/eye_anatomy_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

// Adds to the common scene fixture a way to read a single objective and to find a toggle by its
// path.
class AnatomySceneTest : public testing::ExperimentSceneTest {
  protected:
    // The index is the objective's place in the quest's list, so it depends on the order in which
    // the scene's quest names them.
    bool Done(int objective) const { return quest->quest->Objectives[objective]->IsDone; }
    // Gives null both for a path that finds no object and for an object without a toggle, so
    // callers check it before use.
    static engine::Toggle* ToggleAt(std::string_view path) {
        engine::GameObject* object = engine::UiDriver::Find(path);
        return object != nullptr ? object->GetComponent<engine::Toggle>() : nullptr;
    }
};

TEST_F(AnatomySceneTest, EachLayerButtonShowsItsLayerAndTheSkinLastCompletesTheMission) {
    Open("AnatomyLayers");
    auto* body = engine::FindObjectOfType<AnatomyLayerManager>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->layers.size(), 6u);
    EXPECT_EQ(body->Cutoff(0), 2.0f) << "the skin from the start";
    EXPECT_FALSE(Shown("Experiment/Body/Muscles"));

    // The skin is already shown, and its objective, the last of the six at index 5, must not be
    // ticked off by an early tap.
    Tap("Canvas/SkinButton");
    EXPECT_FALSE(Done(5)) << "the skin is for the end";
    Tap("Canvas/MusclesButton");
    EXPECT_TRUE(Shown("Experiment/Body/Muscles"));
    // Just past the fade, so the skin has reached -1 and its object has been switched off.
    Advance(0.85);
    EXPECT_EQ(body->Cutoff(0), -1.0f);
    EXPECT_EQ(body->Cutoff(1), 2.0f);
    EXPECT_FALSE(Shown("Experiment/Body/Skin"));
    // Tapped without waiting in between, so each switch interrupts the fade before it. The veins
    // come last, which is why layer 2 is the active one afterwards.
    for (const char* layer : {"Bones", "Brain", "Guts", "Veins"})
        Tap(std::string("Canvas/") + layer + "Button");
    EXPECT_EQ(DoneObjectives(), 5) << "in any order";
    EXPECT_EQ(body->activeLayerIndex, 2);
    // The skin's objective becomes current a moment after the last layer's.
    Advance(0.1);
    Tap("Canvas/SkinButton");
    // Checked without advancing the clock: the skin does not fade in.
    EXPECT_EQ(body->Cutoff(0), 2.0f) << "at once";
    ExpectMissionPanel();
}

TEST_F(AnatomySceneTest, TheEyeOpensWithItsTogglesBackFiveSecondsLaterAndClosesWithItsFlagsHidden) {
    Open("EyeAnatomy");
    auto* eye = engine::FindObjectOfType<EighthGrade::EyeAnatomyController>();
    ASSERT_NE(eye, nullptr);
    engine::Toggle* flags = ToggleAt("Canvas/FlagsToggle");
    engine::Toggle* details = ToggleAt("Canvas/DetailsToggle");
    ASSERT_TRUE(flags != nullptr && details != nullptr);
    EXPECT_FALSE(flags->interactable()) << "no labels on a closed eye";

    Tap("Canvas/EyeButton");
    EXPECT_TRUE(eye->_eyeAnimation->GetBool("Activate"));
    EXPECT_FALSE(details->interactable());
    EXPECT_TRUE(Done(0));
    // The toggles are due back five seconds after the tap, so they are checked just before and
    // just after that.
    Advance(4.9);
    EXPECT_FALSE(flags->interactable());
    Advance(0.15);
    EXPECT_TRUE(flags->interactable());
    EXPECT_TRUE(details->interactable());
    EXPECT_GT(engine::UiDriver::Find("Experiment/Eye/UpperLid")->transform().localPosition().y, 0.4f)
        << "the lid is up";

    // Goes through the interface driver, which reports whether the switch could be made; the
    // toggle has to be interactable by now.
    ASSERT_TRUE(engine::UiDriver::Toggle("Canvas/FlagsToggle", true).ok);
    Advance(1.5);
    EXPECT_TRUE(Shown("Canvas/Flags/RetinaFlag"));
    EXPECT_TRUE(Done(1));

    // More than five seconds have passed since the first tap, so the eye counts as open and this
    // tap closes it.
    Tap("Canvas/EyeButton");
    EXPECT_FALSE(flags->isOn()) << "switched off at once";
    EXPECT_FALSE(Shown("Canvas/Flags/CorneaFlag")) << "and the labels hidden";
    EXPECT_FALSE(flags->interactable());
    EXPECT_FALSE(eye->_eyeAnimation->GetBool("Activate"));
    ExpectMissionPanel();
    // Waits out the delayed step of the closing, which gives back the details toggle alone.
    Advance(5);
    EXPECT_TRUE(details->interactable()) << "the details come back";
    EXPECT_FALSE(flags->interactable()) << "the labels do not";
}

TEST_F(AnatomySceneTest, TheHandleAtTheTopShowsTheHintAndPulledMostOfTheWayDownCompletesTheMission) {
    Open("Diaphragm");
    auto* diaphragm = engine::FindObjectOfType<NinthGrade::DiaphragmController>();
    ASSERT_NE(diaphragm, nullptr);
    // The handle starts at the top of its travel, where there is no bend and the hint shows.
    EXPECT_EQ(diaphragm->_diaphragmMesh->GetBlendShapeWeight(0), 0);
    EXPECT_TRUE(Shown("Experiment/Chest/Rail/Hint"));

    // 85 % of the way from the top (0.3) to the bottom (-0.3).
    const engine::Transform& handle = diaphragm->_moverDragObject->transform();
    const engine::Vector3 at = handle.position();
    const engine::Camera& camera = *engine::Camera::main();
    // The travel is 0.6, and 85 % of it is 0.51 world units. Dragging is done in screen units, so
    // both points are projected through the camera and their difference is the distance to drag.
    const float dy =
        camera.WorldToScreenPoint(at - engine::Vector3(0, 0.51f, 0)).y - camera.WorldToScreenPoint(at).y;
    Drag(handle, 0, dy);
    EXPECT_NEAR(diaphragm->_diaphragmMesh->GetBlendShapeWeight(0), 85, 1);
    EXPECT_FALSE(Shown("Experiment/Chest/Rail/Hint"));
    // The report waits five seconds from the pull, so the mission is still open after 4.8 s and
    // must close within the next 0.3 s.
    Advance(4.8);
    EXPECT_FALSE(quest->isCompleted) << "five seconds after the pull";
    ASSERT_TRUE(RunUntil([&] { return quest->isCompleted; }, 0.3));
    ExpectMissionPanel();
}

TEST_F(AnatomySceneTest, TheSliderPastHalfWayBendsTheArmAndCompletesTheMission) {
    Open("ArmMuscle");
    auto* arm = engine::FindObjectOfType<EighthGrade::ArmMuscleController>();
    ASSERT_NE(arm, nullptr);
    // Exactly half is the edge case: the arm follows, but the objective is not reported.
    Slide("Canvas/ArmSliderControl/ArmSlider", 0.5f);
    // The pose follows the slider with damping, so it needs this time to settle before it is
    // compared with the slider's value.
    Advance(2);
    EXPECT_FALSE(quest->isCompleted) << "half-way is not past it";
    EXPECT_NEAR(arm->currentNormalizedTime, 0.5, 1e-3) << "the pose follows the slider";
    Slide("Canvas/ArmSliderControl/ArmSlider", 0.6f);
    Advance(2);
    EXPECT_NEAR(arm->_armAnimation->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-3);
    // Reads the forearm's own angle, which shows that the animator's pose reaches the model and is
    // not just a number in the controller.
    EXPECT_GT(engine::UiDriver::Find("Experiment/Arm/Forearm")->transform().localEulerAngles().z, 60)
        << "the forearm is raised";
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
