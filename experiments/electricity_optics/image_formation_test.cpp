/*
 * Checks the concave-mirror lesson from the bare equation up to the components that show its
 * result. The shared fixture puts mirror, candle and screen on one axis, with the default focal
 * length of 0.5, and a helper places candle and screen and runs a frame. Further tests attach the
 * screen spot, the axis marks or the slider to the same scene. Expected numbers follow from the
 * mirror equation, so changing a default in the controller shifts many of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/cf_axis_visualizer.h"
#include "experiments/electricity_optics/curve_mirror1_controller.h"
#include "experiments/electricity_optics/image_formation_controller.h"
#include "experiments/electricity_optics/mirror_optics.h"
#include "experiments/electricity_optics/optical_axis.h"
#include "experiments/electricity_optics/screen_image_projector.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::GameObject;
using engine::Vector3;

// Compares by distance, as rotated and scaled vectors carry rounding, and prints the actual vector
// on failure.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what, float tolerance = 1e-5f) {
    EXPECT_LT(Vector3::Distance(actual, expected), tolerance)
        << what << ": " << actual.x << ", " << actual.y << ", " << actual.z;
}

// The image distance is u f / (u - f) and the magnification -v / u. For u 0.25 and f 0.5 that is
// 0.125 / -0.25 = -0.5, then 2: a negative distance marks a virtual image. Results without an
// image still carry IsReal true, so a caller has to check IsValid before trusting it.
TEST(MirrorOpticsTest, TheMirrorEquationGivesTheImageAndNoImageAtTheFocusOrBehindThePole) {
    const struct {
        const char* what;
        double u;
        double v;
        double m;
        bool real;
        bool valid;
    } cases[] = {
        {"at 2f: real, inverted, same size", 1, 1, -1, true, true},
        {"inside f: virtual and upright", 0.25, -0.5, 2, false, true},
        {"beyond 2f: smaller", 1.5, 0.75, -0.5, true, true},
        {"at the focus", 0.5, std::numeric_limits<double>::infinity(), 0, true, false},
        {"within 1e-6 of the focus", 0.5 + 5e-7, std::numeric_limits<double>::infinity(), 0, true, false},
        {"at the pole", 1e-6, std::numeric_limits<double>::infinity(), 0, true, false},
        {"behind the mirror", -1, std::numeric_limits<double>::infinity(), 0, true, false},
    };
    for (const auto& c : cases) {
        const auto r = MirrorOptics::Solve(c.u, 0.5);
        EXPECT_DOUBLE_EQ(r.ImageDistance, c.v) << c.what;
        EXPECT_DOUBLE_EQ(r.Magnification, c.m) << c.what;
        EXPECT_EQ(r.IsReal, c.real) << c.what;
        EXPECT_EQ(r.IsValid, c.valid) << c.what;
    }
    // The defocus is signed, screen minus image; taking its magnitude is left to the focus factor.
    EXPECT_DOUBLE_EQ(MirrorOptics::Defocus(1.07, 1), 1.07 - 1);
}

// A mirror at the origin looking along +z, the candle and the screen on its axis.
class ImageFormationTest : public lab::testing::LabTest {
  protected:
    // The candle's three scale components differ, so a swapped or uniform scale would be noticed.
    // The controller is wired while its object is inactive, and manual mode is turned off so that
    // the candle's position supplies the object distance.
    void SetUp() override {
        LabTest::SetUp();
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            reports.push_back({id, delay});
        });
        axis = &GameObject::Create("Mirror").AddComponent<OpticalAxis>();
        candle = &GameObject::Create("Candle").transform();
        candle->SetLocalScale({0.5f, 2, 1});
        screen = &GameObject::Create("Screen").transform();
        flame = &GameObject::Create("ImageFlame").transform();
        auto& object = GameObject::Create("Image");
        object.SetActive(false);
        image = &object.AddComponent<ImageFormationController>();
        image->opticalAxis = axis;
        image->candle = candle;
        image->screen = screen;
        image->imageFlame = flame;
        image->manualMode = false;
        image->_focalLengthQuest = objective;
        object.SetActive(true);
    }

    // Both distances are measured from the mirror at the origin. The screen also sits 0.3 to the
    // side, which must not affect the focus but must carry over to the flame's position.
    void Place(float u, float s) {
        candle->SetPosition({0, 0, u});
        screen->SetPosition({0.3f, 0, s});
        Step();
    }

    OpticalAxis* axis = nullptr;
    engine::Transform* candle = nullptr;
    engine::Transform* screen = nullptr;
    engine::Transform* flame = nullptr;
    ImageFormationController* image = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::pair<std::shared_ptr<framework::ObjectiveID>, float>> reports;
};

// With u 1 and f 0.5 the image is at 1 with magnification -1, so the flame has the candle's size
// upside down.
TEST_F(ImageFormationTest, AScreenAtTheImageShowsTheFlameInvertedAtTheMagnifiedCandleSize) {
    image->offsetExtra = 0.01f;
    Place(1, 1);
    EXPECT_DOUBLE_EQ(image->lastObjectDistance, 1);
    EXPECT_DOUBLE_EQ(image->lastImageDistance, 1);
    EXPECT_DOUBLE_EQ(image->lastMagnification, -1);
    EXPECT_DOUBLE_EQ(image->lastFocusFactor, 1);
    EXPECT_TRUE(image->lastIsFocused);
    EXPECT_TRUE(flame->gameObject().activeSelf());
    ExpectNear(flame->localScale(), {0.5f, 2, 1}, "the candle's size times |m|");
    ExpectNear(flame->up(), {0, -1, 0}, "inverted");
    ExpectNear(flame->forward(), {0, 0, -1}, "facing the mirror");
    // The flame's position is set before its rotation, so the offset follows the new forward from
    // the second frame on: 1 - 0.01 along z.
    Step();
    ExpectNear(flame->position(), {0.3f, 0, 1.0f - 0.01f}, "on the screen, offsetExtra along its forward");

    // Here v = 0.75 / 1 and the magnification is -0.5, which halves the candle's scale.
    Place(1.5f, 0.75f);
    ExpectNear(flame->localScale(), {0.25f, 1, 0.5f}, "half size beyond 2f");
}

// Past the tolerance of 0.02 the factor falls over 0.1. A defocus of 0.07 is halfway, where the
// smooth curve gives 0.5, and 0.12 is the end, where the flame is hidden. The same 0.07 on the
// near side gives the same factor.
TEST_F(ImageFormationTest, TheImageFadesAsTheScreenLeavesItAndAVirtualImageShowsNothing) {
    const struct {
        const char* what;
        float u;
        float s;
        double factor;
    } cases[] = {
        {"sharp", 1, 1, 1},
        {"within the tolerance", 1, 1.02f, 1},
        {"defocus 0.07: halfway down the smooth ramp", 1, 1.07f, 0.5},
        {"in front of the image too", 1, 0.93f, 0.5},
        {"defocus 0.12: gone", 1, 1.12f, 0},
        {"a virtual image", 0.25f, 0.5f, 0},
    };
    for (const auto& c : cases) {
        Place(c.u, c.s);
        EXPECT_NEAR(image->lastFocusFactor, c.factor, 1e-5) << c.what;
        EXPECT_EQ(flame->gameObject().activeSelf(), c.factor > 0) << c.what;
        if (c.factor > 0)
            ExpectNear(flame->localScale(), Vector3{0.5f, 2, 1} * static_cast<float>(c.factor), c.what,
                       1e-4f);
    }
    // A defocus of 0.045 is a quarter of the way down, so the straight ramp gives 0.75; the smooth
    // one would give about 0.84, which tells the two apart.
    image->useSmoothRamp = false;
    Place(1, 1.045f);
    EXPECT_NEAR(image->lastFocusFactor, 0.75, 1e-5) << "the straight ramp";
}

// Calls the function directly, without a frame. The double 0.02 lies a hair above the float
// tolerance, so that case enters the smooth ramp at its level start and still equals 1 within
// rounding. A ramp of 0.0001 already counts as flat.
TEST_F(ImageFormationTest, FocusFactorAtTheEdgesOfItsRamp) {
    const struct {
        const char* what;
        bool real;
        double defocus;
        float ramp;
        double factor;
    } cases[] = {
        {"no real image", false, 0, 0.1f, 0},
        {"at the tolerance", true, -0.02, 0.1f, 1},
        {"a flat ramp inside the tolerance", true, 0.01, 0.0001f, 1},
        {"a flat ramp just outside it", true, 0.021, 0.0001f, 0},
        {"past the ramp's end", true, 0.13, 0.1f, 0},
    };
    for (const auto& c : cases) {
        image->focusRampRange = c.ramp;
        EXPECT_DOUBLE_EQ(image->ComputeFocusFactor(c.real, c.defocus), c.factor) << c.what;
    }
}

TEST_F(ImageFormationTest, NoImageAtTheFocusOrAtThePoleHidesTheFlameAndBlanksTheSpot) {
    // The renderer is added before the projector, which looks for one when it is created and
    // switches itself off without it.
    auto& projector = screen->gameObject().AddComponent<engine::MeshRenderer>();
    auto& spot = screen->gameObject().AddComponent<ScreenImageProjector>();
    spot.controller = image;
    for (const float u : {0.5f, 0.0f}) {
        // Brings the flame back before each case, so that its hiding is due to the object distance
        // under test and not left over from the previous one.
        Place(1, 1);
        ASSERT_TRUE(flame->gameObject().activeSelf());
        Place(u, 1);
        EXPECT_FALSE(image->lastIsValid) << u;
        EXPECT_FALSE(image->lastIsFocused) << u;
        EXPECT_DOUBLE_EQ(image->lastFocusFactor, 0) << u;
        EXPECT_FALSE(flame->gameObject().activeSelf()) << u;
        engine::MaterialPropertyBlock block;
        projector.GetPropertyBlock(block);
        for (const char* property : {"_Sharpness", "_SpotSize", "_Brightness"})
            EXPECT_EQ(block.GetFloat(property), 0) << u << " " << property;
    }
}

// The spot changes evenly over a defocus of 0.5. At 1.25 the defocus is 0.25, half of that: size
// 0.05 + 0.15 / 2 = 0.125, sharpness 0.5, brightness 1 - 0.85 / 2 = 0.575. At 0.25 the defocus is
// 0.75, past the end, so the values stop at their limits.
TEST_F(ImageFormationTest, TheScreenSpotGrowsAndDimsWithTheDefocus) {
    auto& projector = screen->gameObject().AddComponent<engine::MeshRenderer>();
    projector.SetEnabled(false);
    auto& spot = screen->gameObject().AddComponent<ScreenImageProjector>();
    spot.controller = image;
    EXPECT_TRUE(projector.enabled()) << "switched on when created";
    const struct {
        float s;
        float size;
        float sharpness;
        float brightness;
    } cases[] = {{1, 0.05f, 1, 1}, {1.25f, 0.125f, 0.5f, 0.575f}, {0.25f, 0.2f, 0, 0.15f}};
    for (const auto& c : cases) {
        // Turned off again before each frame, to show that the projector enables its renderer on
        // updates as well as on creation.
        projector.SetEnabled(false);
        Place(1, c.s);
        EXPECT_TRUE(projector.enabled());
        engine::MaterialPropertyBlock block;
        projector.GetPropertyBlock(block);
        EXPECT_NEAR(block.GetFloat("_SpotSize"), c.size, 1e-5) << c.s;
        EXPECT_NEAR(block.GetFloat("_Sharpness"), c.sharpness, 1e-5) << c.s;
        EXPECT_NEAR(block.GetFloat("_Brightness"), c.brightness, 1e-5) << c.s;
    }
}

// The screen goes out of focus, in, out and in again; the second entry must add nothing. The delay
// is checked as a number passed along, so the test does not wait for it.
TEST_F(ImageFormationTest, TheObjectiveIsReportedOnceTwoSecondsAfterTheFirstSharpImage) {
    Place(1, 1.5f);
    EXPECT_TRUE(reports.empty());
    Place(1, 1);
    Place(1, 1.5f);
    Place(1, 1.01f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, objective);
    EXPECT_FLOAT_EQ(reports[0].second, 2);
}

// Values at or below zero are stored as 0.0001, which keeps the object in front of the pole.
TEST_F(ImageFormationTest, ManualModeTakesTheObjectDistanceItIsGivenAndNeverLessThanATinyOne) {
    image->manualMode = true;
    const struct {
        float value;
        float stored;
    } cases[] = {{0, 0.0001f}, {-3, 0.0001f}, {0.75f, 0.75f}};
    for (const auto& c : cases) {
        image->SetManualC(c.value);
        EXPECT_FLOAT_EQ(image->manualC, c.stored) << c.value;
    }
    image->SetManualF(0.25f);
    // The candle is put at 5 to show that it is ignored. With u 0.75 and f 0.25 the image distance
    // is 0.1875 / 0.5 = 0.375.
    Place(5, 0.75f);
    EXPECT_DOUBLE_EQ(image->lastObjectDistance, 0.75) << "not the candle's";
    EXPECT_DOUBLE_EQ(image->lastFocalLength, 0.25);
    EXPECT_FLOAT_EQ(image->InferFocalLengthFromScene(), 0.25f);
    EXPECT_NEAR(image->lastImageDistance, 0.375, 1e-9);
}

// Readings divide by the axis object's scale and drawing multiplies by it. From the pole at 0.5,
// the point at 2.5 reads 2 / 2 = 1, and distance 1 is drawn back at 2.5. The sideways offset uses
// the y scale: 0.6 / 3 = 0.2.
TEST_F(ImageFormationTest, AnAxisStretchedAlongItselfReadsHalfAndDrawsDouble) {
    axis->transform().SetLocalScale({1, 3, 2});
    auto& pole = GameObject::Create("Pole").transform();
    pole.SetPosition({0, 0, 0.5f});
    axis->mirrorPole = &pole;
    EXPECT_EQ(axis->Origin(), Vector3(0, 0, 0.5f));
    EXPECT_DOUBLE_EQ(axis->SignedDistanceAlongAxis({0.2f, 0, 2.5f}), 1);
    ExpectNear(axis->PointAtDistance(1), {0, 0, 2.5f}, "drawn doubled");
    EXPECT_NEAR(axis->SignedTransverseOffset({0, 0.6f, 1}), 0.2, 1e-6);
    // Resetting drops the separate pole, so the origin falls back to the axis object's own
    // position.
    axis->Reset();
    EXPECT_EQ(axis->Origin(), axis->transform().position());
}

// With f 0.5, F is drawn at 0.5 and C at 1. F's line is raised by 0.15 so that it does not lie
// over C's, and its cap reaches half of 0.08 to either side, from 0.11 to 0.19.
TEST_F(ImageFormationTest, TheMarksStandAtFAndTwiceFWithTheFLineAboveTheAxis) {
    auto& object = GameObject::Create("Marks");
    auto line = [&](const char* name) {
        return &GameObject::Create(name, object).AddComponent<engine::LineRenderer>();
    };
    auto& marks = object.AddComponent<CFAxisVisualizer>();
    marks.controller = image;
    marks.opticalAxis = axis;
    marks.lineR = line("LineC");
    marks.lineF = line("LineF");
    marks.capR = line("CapC");
    marks.capF = line("CapF");
    marks.labelF = &GameObject::Create("LabelF").transform();
    // Starts with too many points, so the count of 2 found later must have been set by the marks
    // themselves.
    marks.lineR->SetPositionCount(5);
    Place(1, 1);
    ExpectNear(marks.lineR->GetPosition(1), {0, 0, 1}, "C at 2f");
    EXPECT_EQ(marks.lineR->positionCount(), 2);
    ExpectNear(marks.lineF->GetPosition(0), {0, 0.15f, 0}, "F's line from the origin, 0.15 above the axis");
    ExpectNear(marks.lineF->GetPosition(1), {0, 0.15f, 0.5f}, "to F");
    ExpectNear(marks.capF->GetPosition(0), {0, 0.11f, 0.5f}, "the cap across the axis");
    ExpectNear(marks.capF->GetPosition(1), {0, 0.19f, 0.5f}, "capLength 0.08");
    ExpectNear(marks.labelF->position(), {0, 0.2f, 0.25f}, "over the line's middle");

    // The focal length stays 0.5 in axis units; the stretch alone moves the drawn end to 1.
    axis->transform().SetLocalScale({1, 1, 2});
    Step();
    ExpectNear(marks.lineF->GetPosition(1), {0, 0.15f, 1}, "a doubled axis draws F twice as far");
}

// The screen's own turn of -90 inside the holder makes its local forward the holder's -x, so a
// slider that used the world's or the holder's forward would move it elsewhere. Offsets count from
// the starting place at x 1: the value 0.5 gives 1 - 1 = 0.
TEST_F(ImageFormationTest, TheMirrorSliderMovesItsObjectAlongItsOwnForwardFromTheMinimumOffset) {
    auto& holder = GameObject::Create("Holder");
    holder.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto& screen = GameObject::Create("Screen", holder).transform();
    screen.SetLocalPosition({1, 0, 0});
    screen.SetLocalRotation(engine::Quaternion::Euler(0, -90, 0));
    auto& object = GameObject::Create("Slider");
    // Inactive until wired, because the slider moves its object to the minimum offset when it
    // starts.
    object.SetActive(false);
    auto& slider = object.AddComponent<CurveMirror1Controller>();
    slider._ObjetMove = &screen;
    slider._minOffsetY = 0;
    slider._maxOffsetY = 2;
    object.SetActive(true);
    Step();
    ExpectNear(screen.localPosition(), {1, 0, 0}, "started at the minimum");
    const struct {
        float value;
        Vector3 at;
    } cases[] = {{0.5f, {0, 0, 0}}, {1, {-1, 0, 0}}, {4, {-1, 0, 0}}, {-1, {1, 0, 0}}};
    // The values 4 and -1 are held to 1 and 0. Going from the far end straight back to the start
    // also shows that moves do not add up.
    for (const auto& c : cases) {
        slider.SetMovement(c.value);
        ExpectNear(screen.localPosition(), c.at, "along its local forward, -x in its holder");
    }
}

TEST_F(ImageFormationTest, AProjectorWithoutARendererSaysSoAndSwitchesItselfOff) {
    // The expected message has to be registered first, as adding the component already logs it.
    ExpectError("ScreenImageProjector: no renderer on its object");
    auto& spot = GameObject::Create("Bare").AddComponent<ScreenImageProjector>();
    EXPECT_FALSE(spot.enabled());
    // One frame with the component off, to show that nothing reaches for the absent renderer
    // afterwards.
    Step();
}

}  // namespace
}  // namespace lab::electricity_optics
