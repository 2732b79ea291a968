// The reactivity scenes as the student gets them: downloaded from the content server and opened by
// their keys, the plate and the metals carried onto the beakers, the oxides' bowls tapped and the
// pH strip carried into each solution, to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/metal_reactivity_controller.h"
#include "experiments/chemistry_biology_earth/ph_paper.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

// Drives the scenes by dragging and tapping, and reads the controllers' state to tell when a drop
// has been taken.
class ReactivitySceneTest : public testing::ExperimentSceneTest {
  protected:
    // The path must name an object in the open scene, since the result is dereferenced at once.
    static engine::GameObject& Object(const std::string& path) { return *UiDriver::FindByPath(path); }
    // Carries the object over the place and holds it there until `done`, then lets go.
    void HoldOver(engine::GameObject& item, const std::string& place, const std::function<bool()>& done) {
        // The target is the place's position when the drag begins. If `done` does not come true
        // within the limit, the test records a failure but still lets the item go.
        DragTo(item.transform(), Object(place).transform().position());
        EXPECT_TRUE(RunUntil(done, 2)) << item.name() << " over " << place;
        LetGo();
    }
    // A tap is a pick-up released with no move in between.
    void TapOn(const std::string& path) {
        PickUp(Object(path).transform());
        LetGo();
    }
};

TEST_F(ReactivitySceneTest, ThePlatePoursIntoEveryBeakerAndEachMetalDroppedInItsOwnReacts) {
    Open("MetalsInWater");
    auto* lesson = engine::FindObjectOfType<NinthGrade::MetalReactivityController>();
    ASSERT_NE(lesson, nullptr);
    engine::GameObject& plate = Object("Experiment/Plate");
    // The plate's draggable being switched off is the sign that the drop was taken; one drop on
    // Beaker2 is enough for the whole round of beakers.
    HoldOver(plate, "Experiment/Beaker2", [&] { return !lesson->_plateDraggable->enabled(); });
    EXPECT_FALSE(Shown("Canvas/PlateLabel"));
    Advance(10.0);
    EXPECT_FALSE(plate.activeSelf()) << "four visits of 2.4 s, then the plate is put away";
    // The visits take 4 * 2.4 = 9.6 s, so at 10 s the plate is gone while the first metal's
    // collider is still off. The colliders are expected on after the next 6.6 s, along with the
    // first finished objective.
    EXPECT_FALSE(lesson->_metalDataList[0].Collider->enabled());
    Advance(6.6);
    EXPECT_EQ(DoneObjectives(), 1);
    for (const auto& metal : lesson->_metalDataList) {
        EXPECT_TRUE(metal.Collider->enabled());
        EXPECT_TRUE(metal.PlaceHolderParticle->activeSelf());
    }

    for (int i = 0; i < 4; ++i) {
        const auto& metal = lesson->_metalDataList[static_cast<std::size_t>(i)];
        // A metal's collider goes off once its drop is taken, which ends the hold. The second
        // objective then advances by one step per metal.
        HoldOver(metal.Collider->gameObject(), "Experiment/Beaker" + std::to_string(i),
                 [&] { return !metal.Collider->enabled(); });
        Advance(1.6);
        EXPECT_TRUE(metal.PraticleObject->activeSelf()) << i;
        EXPECT_EQ(quest->quest->Objectives[1]->CurrentStep, i + 1);
    }
    ExpectMissionPanel();
}

TEST_F(ReactivitySceneTest, BothOxidesDissolveAndTheStripMeasuresEachSolutionOnce) {
    Open("OxidesAndPh");
    auto* strip = engine::FindObjectOfType<PhPaper>();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(Shown("Experiment/Na2OBeaker/PhZone"));
    TapOn("Experiment/Na2OBowl");
    TapOn("Experiment/MgOBowl");
    // The bowls are tapped back to back, so both oxides run side by side; the checks at 5.4 s and
    // 5.6 s bracket the 5.5 s sequence.
    Advance(5.4);
    EXPECT_FALSE(Shown("Experiment/Na2OBeaker/PhZone")) << "5.5 s of spoon, powder and stirring";
    Advance(0.2);
    EXPECT_TRUE(Shown("Experiment/Na2OBeaker/PhZone"));
    EXPECT_TRUE(Shown("Experiment/MgOBeaker/Molecules"));
    EXPECT_EQ(DoneObjectives(), 1) << "both oxides, one objective";

    for (const char* beaker : {"Na2OBeaker", "MgOBeaker"}) {
        const std::string zone = std::string("Experiment/") + beaker + "/PhZone";
        auto* detector = Object(zone).GetComponent<PhPaperDetector>();
        // The strip is held until the detector marks its reading as taken; the flag is checked 1.1
        // s later.
        HoldOver(strip->gameObject(), zone, [&] { return detector->phAlreadyDetected; });
        EXPECT_EQ(detector->animationStartTransform->childCount(), 1) << beaker;
        Advance(1.1);
        EXPECT_TRUE(detector->phFlag->activeSelf()) << beaker;
    }
    EXPECT_EQ(strip->_currentNumberOfUse, 3);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
