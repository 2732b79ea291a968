// The pulley experiment as the student gets it: the scene downloaded from the content server and
// opened by its key, each rig chosen with its button and its handle dragged to the end, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

class PulleysSceneTest : public testing::ExperimentSceneTest {
  protected:
    // The scene must be open before its controller can be searched for. A failed assertion here
    // keeps the test body from running on a null pointer.
    void SetUp() override {
        ExperimentSceneTest::SetUp();
        Open("Pulleys");
        rigs = engine::FindObjectOfType<PulleySystemController>();
        ASSERT_NE(rigs, nullptr);
    }

    // Reads the quest's first objective, the one whose title the checklist shows.
    int Steps() const { return quest->quest->Objectives.front()->CurrentStep; }

    PulleySystemController* rigs = nullptr;
};

TEST_F(PulleysSceneTest, EachRigDraggedToItsEndCompletesTheQuestAndTheMissionPanelShows) {
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/Checklist/Objective0/Title"),
              "هر سه قرقره را تا انتها بکش  3/0")
        << "the title with the steps done of three";
    EXPECT_EQ(rigs->rope->positionCount(), 11);

    // The first drag stops between 0.5 and 2, and the second overshoots so that the range, not the
    // drag's length, decides the end.
    Drag(*rigs->sys1.pullHandle, 0, -150);
    EXPECT_GT(rigs->currentPull, 0.5f);
    EXPECT_LT(rigs->currentPull, 2.0f);
    EXPECT_EQ(Steps(), 0) << "half way is not the end";
    EXPECT_TRUE(rigs->sys1.handleForceText->gameObject().activeSelf());
    EXPECT_EQ(rigs->sys1.handleForceText->text(), "F1 = 10N");
    Drag(*rigs->sys1.pullHandle, 0, -400);
    EXPECT_FLOAT_EQ(rigs->currentPull, 2.0f);
    EXPECT_EQ(Steps(), 1);

    Tap("Canvas/MovableButton");
    // The tap switches the rig, but the pull is worked out from the new handle only in a frame.
    Step();
    EXPECT_EQ(rigs->systemType, PulleySystemType::System2_Movable);
    EXPECT_FLOAT_EQ(rigs->currentPull, 0.0f) << "the new rig's handle starts at its rest";
    EXPECT_FALSE(rigs->sys1.pullHandle->gameObject().activeSelf());
    Drag(*rigs->sys2.pullHandle, 0, 400);
    EXPECT_EQ(rigs->sys2.handleForceText->text(), "F1 = 5N");
    EXPECT_EQ(Steps(), 2);
    // Leaves the limit and reaches it again, so a report made on each arrival would count a third
    // step here.
    Drag(*rigs->sys2.pullHandle, 0, -400);
    Drag(*rigs->sys2.pullHandle, 0, 400);
    EXPECT_EQ(Steps(), 2) << "a rig reports its step once";

    Tap("Canvas/CompoundButton");
    // The third rig gives the last of the three steps, after which the mission panel is expected.
    Drag(*rigs->sys3.pullHandle, 0, 400);
    EXPECT_EQ(rigs->sys3.handleForceText->text(), "F1 = 3N");
    EXPECT_EQ(rigs->rope->positionCount(), 20);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
