// The heat scenes as the student gets them: downloaded from the content server and opened by their
// keys, run with taps and drags to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/mechanics_pressure_heat/heat_capacity_controller.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::UiDriver;

class HeatSceneTest : public testing::ExperimentSceneTest {
  protected:
    // Drags `object` by the pointer to where `onto` shows on the screen.
    static void DragOnto(const engine::Transform& object, const engine::Transform& onto) {
        const engine::Camera& camera = *engine::Camera::main();
        const engine::Vector3 from = camera.WorldToScreenPoint(object.position());
        const engine::Vector3 to = camera.WorldToScreenPoint(onto.position());
        Drag(object, to.x - from.x, to.y - from.y);
    }
};

TEST_F(HeatSceneTest, ThePiecesAreHeatedForTheCountdownAndSetOnTheWaxToTheMissionPanel) {
    Open("HeatCapacity");
    auto* heat = engine::FindObjectOfType<HeatCapacityController>();
    ASSERT_NE(heat, nullptr);
    ASSERT_EQ(heat->boilingMovableObjects.size(), 3u);
    ASSERT_NE(heat->handelDraggable.Get(), nullptr);
    EXPECT_FALSE(heat->handelDraggable->enabled());
    const float up = heat->boilingMovableObjects[0]->localPosition().y;

    Tap("Canvas/PlayButton");
    EXPECT_FALSE(Shown("Canvas/PlayButton"));
    Advance(3.1);
    EXPECT_FLOAT_EQ(heat->boilingMovableObjects[0]->localPosition().y, up - 0.33f);
    EXPECT_TRUE(Shown("Canvas/Countdown/Panel")) << "the countdown starts once the pieces are in";
    Advance(0.3);
    EXPECT_EQ(UiDriver::GetText("Canvas/Countdown/Panel/Time"), "00:19");

    // The countdown waited out, the pieces come up hot.
    Advance(20);
    EXPECT_GT(heat->boilingMovableObjects[0]->localPosition().y, up - 0.33f);
    EXPECT_FALSE(Shown("Canvas/Countdown/Panel"));
    Advance(3.1);
    EXPECT_FLOAT_EQ(heat->boilingMovableObjects[0]->localPosition().y, up);
    ASSERT_TRUE(heat->handelDraggable->enabled());
    EXPECT_EQ(DoneObjectives(), 0);

    auto* zone = UiDriver::Find("Experiment/SnapZone");
    ASSERT_NE(zone, nullptr);
    DragOnto(heat->handel->transform(), zone->transform());
    Advance(2.6);
    EXPECT_EQ(heat->metalHolders[0]->parent(), heat->vaxTops[0].Get()) << "the pieces are set on the wax";
    EXPECT_TRUE(heat->animators[0]->enabled()) << "the wax melts";
    EXPECT_EQ(DoneObjectives(), 0);
    Advance(7);
    EXPECT_FLOAT_EQ(heat->downPanel->alpha(), 1);
    EXPECT_EQ(DoneObjectives(), 1);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
