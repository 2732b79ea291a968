// The concave-mirror lesson as the student gets it: downloaded from the content server and opened
// by its key, the candle moved past the focal point and the screen to the sharp image, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/image_formation_controller.h"

namespace lab::electricity_optics {
namespace {

// The candle slider spans 0.3 to 2 from the mirror, the screen slider 0.3 to 1.5.
constexpr float kCandleAtOneAndAHalf = 1.2f / 1.7f;
constexpr float kScreenAtThreeQuarters = 0.45f / 1.2f;

class ConcaveMirrorSceneTest : public lab::testing::ExperimentSceneTest {};

TEST_F(ConcaveMirrorSceneTest, TheScreenAtTheImageOfACandleBeyondTheFocusCompletesTheLesson) {
    Open("ConcaveMirror");
    auto* image = engine::FindObjectOfType<ImageFormationController>();
    ASSERT_NE(image, nullptr);
    EXPECT_NEAR(image->lastObjectDistance, 0.3, 1e-5) << "the candle starts inside the focal length";
    EXPECT_FALSE(image->lastIsReal);
    EXPECT_FALSE(image->imageFlame->gameObject().activeSelf());
    const auto* lineF = engine::UiDriver::Find("Experiment/ImageFormation/LineF");
    ASSERT_NE(lineF, nullptr);
    EXPECT_NEAR(lineF->GetComponent<engine::LineRenderer>()->GetPosition(1).x, 0.5f, 1e-5)
        << "F half a metre out";

    Slide("Canvas/CandleSliderControl/CandleSlider", kCandleAtOneAndAHalf);
    EXPECT_NEAR(image->lastObjectDistance, 1.5, 1e-5);
    EXPECT_NEAR(image->lastImageDistance, 0.75, 1e-5);
    EXPECT_FALSE(image->imageFlame->gameObject().activeSelf()) << "the screen is not there yet";

    Slide("Canvas/ScreenSliderControl/ScreenSlider", kScreenAtThreeQuarters);
    EXPECT_TRUE(image->lastIsFocused);
    EXPECT_TRUE(image->imageFlame->gameObject().activeSelf());
    EXPECT_NEAR(image->imageFlame->up().y, -1, 1e-4) << "inverted";
    EXPECT_EQ(DoneObjectives(), 0) << "reported 2 s later";
    Advance(2.1);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
