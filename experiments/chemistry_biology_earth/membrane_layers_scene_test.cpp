// The two membrane scenes as the student gets them: downloaded from the content server, opened by
// their keys, their flags tapped and their transfers watched to the mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "experiments/chemistry_biology_earth/experiment2_manager.h"
#include "experiments/chemistry_biology_earth/green_layers_manager.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

// Adds nothing to the scene fixture; it gives both membrane scenes one suite name.
class MembraneLayersSceneTest : public testing::ExperimentSceneTest {};

TEST_F(MembraneLayersSceneTest, TheThreeChannelsAreFoundAndTheTransferWatchedToTheMissionPanel) {
    Open("MembraneTransport");
    auto* membrane = engine::FindObjectOfType<Experiment2Manager>();
    ASSERT_NE(membrane, nullptr);
    ASSERT_EQ(membrane->speciesList.size(), 3u);
    // The two heights mirror each other about the manager's origin, and the small tolerance allows
    // for the conversion into its local space.
    EXPECT_NEAR(membrane->TopY, 0.85f, 1e-4f) << "above the blue parts";
    EXPECT_NEAR(membrane->BottomY, -0.85f, 1e-4f);

    Tap("Canvas/GreenFlag");
    Tap("Canvas/OrangeFlag");
    Tap("Canvas/PurpleFlag");
    Step();
    EXPECT_EQ(DoneObjectives(), 3);
    Tap("Canvas/WatchButton");
    // The watch objective must still be open after 14 s and done by 15.5 s, so these two advances
    // bracket its length.
    Advance(14);
    EXPECT_EQ(DoneObjectives(), 3) << "the watch takes its time";
    Advance(1.5);
    // Species 0 and 1 cross in opposite directions, so one is checked by its bottom list and the
    // other by its top list.
    const auto& green = *membrane->RuntimeOf(0);
    const auto& orange = *membrane->RuntimeOf(1);
    EXPECT_GT(green.bottom.size(), 12u) << "green particles went down";
    EXPECT_GT(orange.top.size(), 12u) << "orange particles came up";
    ExpectMissionPanel();
}

TEST_F(MembraneLayersSceneTest, TheMembraneIsFoundTheDropsWatchedAndFiveMoreSentToTheMissionPanel) {
    Open("LayerTransfer");
    auto* layers = engine::FindObjectOfType<GreenLayersManager>();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->topParticles.size(), 20u);

    Tap("Canvas/MembraneFlag");
    Step();
    EXPECT_EQ(DoneObjectives(), 1);
    Tap("Canvas/WatchButton");
    Advance(12.2);
    EXPECT_EQ(DoneObjectives(), 2);
    // That is at least 22 particles: eight drops onto 15, with one allowed to be missing.
    EXPECT_GE(layers->bottomParticles.size(), 15u + 8u - 1u) << "the delayed drops landed";
    Advance(0.3);
    // The count is taken just before the tap and must rise by exactly five, so an earlier drop
    // that landed after this point would make the test fail.
    const std::size_t below = layers->bottomParticles.size();
    Tap("Canvas/MoreButton");
    Advance(6.5);
    EXPECT_EQ(layers->bottomParticles.size(), below + 5);
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
