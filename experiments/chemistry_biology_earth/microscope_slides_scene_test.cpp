// The microscope benches as the student gets them: each scene downloaded from the content server
// and opened by its key, its slides carried onto the microscope's stage with the pointer and held
// there until the stage takes them, to the mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/mold_and_yeast_controller.h"
#include "experiments/chemistry_biology_earth/moss_controller.h"
#include "experiments/chemistry_biology_earth/water_protist_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

// The tests share one way of placing a slide and read the outcome from the opened scene: objects
// by path, slides through the scene's controller.
class MicroscopeSlidesSceneTest : public testing::ExperimentSceneTest {
  protected:
    // Carries the slide onto the stage and holds it there until the stage takes it.
    void Place(const framework::Draggable& slide) {
        const engine::GameObject* stage = engine::UiDriver::FindByPath("Experiment/Microscope/Stage");
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_NE(stage, nullptr);
        DragTo(slide.transform(), stage->transform().position());
        // The stage takes a slide by making it inactive, so that is the sign to wait for. The
        // pointer is released only afterwards, because letting go early would end the hold.
        EXPECT_TRUE(RunUntil([&] { return !slide.gameObject().activeSelf(); }, 2))
            << slide.name() << " was not taken";
        LetGo();
    }
    // Reads x alone as the sign of a picture's state: 0 is hidden, 1 is fully shown.
    static float Scale(std::string_view path) {
        return engine::UiDriver::Find(path)->transform().localScale().x;
    }
};

TEST_F(MicroscopeSlidesSceneTest, TheMossSlidesTakeTurnsOnTheStageToTheMissionPanel) {
    Open("MossSlides");
    auto* moss = engine::FindObjectOfType<NinthGradeP::MossController>();
    ASSERT_NE(moss, nullptr);
    EXPECT_FALSE(Shown("Experiment/Microscope/Stage/StageSlide"));

    Place(*moss->_moss1DraggableGlass);
    EXPECT_TRUE(Shown("Experiment/Microscope/Stage/StageSlide"));
    EXPECT_TRUE(moss->_moss2DraggableGlass->gameObject().activeSelf());
    // Gives both pictures time to finish scaling, as the comparisons below are exact.
    Advance(0.6);
    EXPECT_EQ(Scale("Canvas/Moss1Picture"), 1);
    EXPECT_EQ(Scale("Canvas/Moss2Picture"), 0);
    EXPECT_EQ(DoneObjectives(), 1);

    // Placing slide 2 must undo the first placement: slide 1 returns and the pictures change over.
    Place(*moss->_moss2DraggableGlass);
    EXPECT_TRUE(moss->_moss1DraggableGlass->gameObject().activeSelf()) << "slide 1 is back on the table";
    Advance(0.6);
    EXPECT_EQ(Scale("Canvas/Moss1Picture"), 0);
    EXPECT_EQ(Scale("Canvas/Moss2Picture"), 1);
    ExpectMissionPanel();
}

TEST_F(MicroscopeSlidesSceneTest, EachWaterSampleIsSeenThroughTheMagnifierOnceToTheMissionPanel) {
    Open("WaterProtists");
    auto* water = engine::FindObjectOfType<NinthGrade::WaterProtistController>();
    ASSERT_NE(water, nullptr);
    // The samples are used by index up to 2, so the test stops here if the list has another size.
    ASSERT_EQ(water->_waterSampleGlassesDataList.size(), 3u);
    const auto& samples = water->_waterSampleGlassesDataList;
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 0);

    Place(*samples[0].Glass);
    Advance(0.8);
    EXPECT_TRUE(Shown("Canvas/Magnifier/PondPicture"));
    Place(*samples[1].Glass);
    EXPECT_TRUE(samples[0].Glass->gameObject().activeSelf()) << "the pond slide is back on the table";
    Advance(0.8);
    EXPECT_FALSE(Shown("Canvas/Magnifier/PondPicture"));
    EXPECT_TRUE(Shown("Canvas/Magnifier/RiverPicture"));
    // The pond slide goes on a second time, after two different samples: the step stays at 2, and
    // only the third sample completes the mission.
    Place(*samples[0].Glass);
    EXPECT_EQ(quest->quest->Objectives[0]->CurrentStep, 2) << "a sample placed again counts once";
    Place(*samples[2].Glass);
    ExpectMissionPanel();
}

TEST_F(MicroscopeSlidesSceneTest, TheMouldAndYeastSlideCompletesTheMissionThreeSecondsAfterItIsPlaced) {
    Open("MoldAndYeast");
    auto* mold = engine::FindObjectOfType<EighthGrade::MoldAndYeastController>();
    ASSERT_NE(mold, nullptr);
    Place(*mold->_draggableGlass);
    Advance(0.6);
    EXPECT_EQ(Scale("Canvas/MoldPicture"), 1);
    // 0.6 s and 2.2 s make 2.8 s, still short of the three; the wait of up to 0.5 s below then
    // spans the moment itself.
    Advance(2.2);
    EXPECT_FALSE(quest->isCompleted) << "three seconds after the placement";
    ASSERT_TRUE(RunUntil([&] { return quest->isCompleted; }, 0.5));
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
