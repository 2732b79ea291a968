// The balloon scene as the student gets it: downloaded from the content server, opened by its key
// and run with its controls to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/render/graphics.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/balloon_particel_controller.h"
#include "experiments/chemistry_biology_earth/balloon_shader_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

class BalloonGasSceneTest : public testing::ExperimentSceneTest {};

TEST_F(BalloonGasSceneTest, InflateShowTheMoleculesSeeThroughAndDeflateToTheMissionPanel) {
    Open("BalloonGas");
    auto* balloon = engine::FindObjectOfType<BalloonParticelController>();
    auto* fill = engine::FindObjectOfType<BalloonShaderController>();
    ASSERT_NE(balloon, nullptr);
    ASSERT_NE(fill, nullptr);
    // At master 0 the flask share is 1, so the 200 live molecules are the flask's full capacity.
    EXPECT_EQ(balloon->_flaskActive, 200);
    EXPECT_EQ(balloon->_balloonActive, 0);

    Tap("Canvas/InflateButton");
    EXPECT_EQ(DoneObjectives(), 1);
    EXPECT_TRUE(fill->IsAutoFilling());
    // The wait has to outlast the fill and also the balloon's spawn delay and ramp, or the counts
    // below would still be climbing.
    Advance(2.5);
    EXPECT_EQ(balloon->master, 1);
    // 40 of 200 means the flask share has fallen to 0.2 at master 1.
    EXPECT_EQ(balloon->_flaskActive, 40);
    EXPECT_EQ(balloon->_balloonActive, 120);
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0) << "the molecules are hidden until shown";

    Tap("Canvas/ParticlesToggle");
    EXPECT_TRUE(balloon->particlesVisible());
    // Flask, balloon and transfer molecules share one matrix array and one submit, hence a single
    // call.
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 1);
    EXPECT_FALSE(UiDriver::Find("Experiment/Flask/Balloon")->activeSelf()) << "the opaque balloon gives way";
    EXPECT_TRUE(UiDriver::Find("Experiment/Flask/BalloonSeeThrough")->activeSelf());
    EXPECT_EQ(DoneObjectives(), 2);
    Advance(0.3);

    Tap("Canvas/SeeThroughToggle");
    // The alpha tween lasts 0.5 s, so 0.6 s leaves it resting on its end value.
    Advance(0.6);
    EXPECT_FLOAT_EQ(balloon->AlphaValue(), 0.25f);
    EXPECT_EQ(DoneObjectives(), 3);
    Advance(0.3);

    Tap("Canvas/DeflateButton");
    Advance(2.5);
    // An exact 0 is expected because SnapMaster removes any small remainder.
    EXPECT_EQ(balloon->master, 0);
    EXPECT_EQ(balloon->_balloonActive, 0);
    EXPECT_EQ(balloon->_flaskActive, 200);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
