// The two focus-spot lessons as the student gets them: downloaded from the content server and
// opened by their keys, the paper slid to the mirror's focus and the magnifying glass lowered to its
// own, to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/lens_focus_spot.h"
#include "experiments/electricity_optics/mirror_focus_spot.h"

namespace lab::electricity_optics {
namespace {

class FocusSpotsSceneTest : public lab::testing::ExperimentSceneTest {};

TEST_F(FocusSpotsSceneTest, ThePaperAtTheMirrorsFocusCompletesTheLessonWhileTheMirrorShowsTheRoom) {
    Open("MirrorFocusSpot");
    auto* spot = engine::FindObjectOfType<MirrorFocusSpot>();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->distanceText->text(), "0.20 m");
    EXPECT_FALSE(spot->focusIndicator->activeSelf());

    // The paper slides 0.2 to 2.2 from the mirror; the focus is at 40 % of the 2.5 to the window.
    Slide("Canvas/PaperSliderControl/PaperSlider", 0.4f);
    EXPECT_EQ(spot->distanceText->text(), "1.00 m");
    EXPECT_TRUE(spot->focusIndicator->activeSelf());
    EXPECT_NEAR(spot->spotRenderer->transform().localScale().x, 0.04f, 1e-4) << "the smallest disc";

    int mirrored = 0;
    for (const auto& render : engine::RenderPipelineManager::lastFrameRenders()) {
        if (render.camera == engine::Camera::main()) {
            EXPECT_FALSE(render.invertCulling);
        }
        mirrored += render.invertCulling ? 1 : 0;
    }
    EXPECT_EQ(mirrored, 1) << "the mirror's view, inside out";
    Advance(2.1);
    ExpectMissionPanel();
}

TEST_F(FocusSpotsSceneTest, TheLensLoweredToItsFocusMakesThePaperSmokeAndCompletesTheLesson) {
    Open("MagnifyingGlass");
    auto* spot = engine::FindObjectOfType<LensFocusSpot>();
    ASSERT_NE(spot, nullptr);
    auto* smoke = engine::FindObjectOfType<engine::ParticleSystem>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_FALSE(smoke->isPlaying());
    EXPECT_FALSE(spot->board->gameObject().activeSelf());

    // The lens rises from 0.05 to 0.45 above the paper; its focal length is 0.15.
    Slide("Canvas/LensSliderControl/LensSlider", 0.25f);
    EXPECT_TRUE(spot->board->gameObject().activeSelf());
    EXPECT_TRUE(spot->axisLine->gameObject().activeSelf());
    EXPECT_EQ(spot->distanceText->text(), "0.15 m");
    EXPECT_TRUE(smoke->isPlaying()) << "the sun gathered on the paper";
    Advance(2.1);
    ExpectMissionPanel();

    Slide("Canvas/LensSliderControl/LensSlider", 1);
    EXPECT_FALSE(smoke->isPlaying()) << "lifted out of focus, the smoke stops";
    EXPECT_FALSE(spot->board->gameObject().activeSelf());
}

}  // namespace
}  // namespace lab::electricity_optics
