/*
 * Runs a bolt sequencer through simulated frames and checks which bolts are shown, how far they
 * have travelled and whether a run is still going. The fixture builds an inactive root with its
 * bolts and returns the sequencer, so a test can set fields before Start activates the root and
 * plays the first frame. The expected numbers count frames of 0.01 s from that first one, so an
 * added or removed Step or Advance shifts the checks after it in the same test.
 */
#include "experiments/electricity_optics/lightning_sequence_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using Preset = LightningSequenceManager::SequencePreset;

// The smooth curve the expected progress follows: flat at both ends, with 0, 0.5 and 1 mapped to
// themselves. Early values are small: Ease(0.02) is 0.0012 - 0.000016 = 0.001184.
float Ease(float u) {
    return 3 * u * u - 2 * u * u * u;
}

class LightningSequenceTest : public lab::testing::LabTest {
  protected:
    // A sequencer over three path bolts under it (plus a child that is no bolt), not started yet.
    LightningSequenceManager& Sequencer(Preset preset) {
        auto& root = engine::GameObject::Create("Lightning");
        // Inactive before any component is added, so that nothing starts until the test has set
        // its fields and calls Start.
        root.SetActive(false);
        for (int i = 0; i < 3; ++i) {
            auto& object = engine::GameObject::Create("Bolt", root);
            object.AddComponent<engine::LineRenderer>();
            auto& bolt = object.AddComponent<LightningBoltScript>();
            bolt.lightingMaterial = atlas;
            // Two points, one unit apart, give each bolt a path.
            for (float y : {0.0f, 1.0f}) {
                auto& point = engine::GameObject::Create("Point", object);
                point.transform().SetLocalPosition({0, y, 0});
                bolt.PathPoints.emplace_back(&point.transform());
            }
            // The fixture keeps its own pointers, so a test can still inspect a bolt after
            // changing the sequencer's list.
            bolts.push_back(&bolt);
            // Created right after the first bolt, the label sits between bolts in child order, so
            // a fill that counted it would shift the later entries.
            if (i == 0) engine::GameObject::Create("Label", root);
        }
        auto& sequencer = root.AddComponent<LightningSequenceManager>();
        sequencer.preset = preset;
        // The fill has to come after the loop, since it takes the children that exist when it is
        // called.
        sequencer.AutoFill();
        return sequencer;
    }

    static void Start(LightningSequenceManager& sequencer) {
        sequencer.gameObject().SetActive(true);
        Step();
    }

    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        // Reads each bolt's own active flag, which does not depend on whether the root is active.
        for (const auto* bolt : bolts) shown.push_back(bolt->gameObject().activeSelf());
        return shown;
    }

    std::shared_ptr<engine::Material> atlas = std::make_shared<engine::Material>();
    std::vector<LightningBoltScript*> bolts;
};

TEST_F(LightningSequenceTest, AutoFillTakesTheBoltsOfTheDirectChildrenInOrder) {
    auto& sequencer = Sequencer(Preset::Idle);
    ASSERT_EQ(sequencer.bolts.size(), 3u) << "the label child has no bolt";
    // Compares identity as well as count, so a wrong order fails too.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(sequencer.bolts[i].Get(), bolts[i]);
}

TEST_F(LightningSequenceTest, ASingleBoltPlaysTheChosenOneWithinTheListAlongTheEase) {
    auto& sequencer = Sequencer(Preset::SingleBolt);
    // Past the end on purpose: with three bolts, 7 has to come back as 2.
    sequencer.singleBoltIndex = 7;
    sequencer.travelDuration = 0.5f;
    sequencer.delayBetween = 0.3f;
    Start(sequencer);
    EXPECT_EQ(sequencer.singleBoltIndex, 2) << "the last of three";
    EXPECT_FLOAT_EQ(sequencer.delayBetween, 0.0f);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FLOAT_EQ(bolts[0]->travelProgress, 1.0f) << "the others' progress is left as it was";
    // Start has played one frame, so the raw progress is 0.01 / 0.5 = 0.02 before easing.
    EXPECT_NEAR(bolts[2]->travelProgress, Ease(0.01f / 0.5f), 1e-4f);
    Advance(0.2);
    // Twenty more frames make 0.21 s: raw progress is 0.42 and eased progress about 0.381.
    EXPECT_NEAR(bolts[2]->travelProgress, Ease(0.21f / 0.5f), 1e-3f);
    Advance(0.4);
    EXPECT_FLOAT_EQ(bolts[2]->travelProgress, 1.0f);
    EXPECT_FALSE(sequencer.IsSequenceRunning()) << "a run plays once";
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true})) << "and stays on its bolt";
}

TEST_F(LightningSequenceTest, ASequenceWithANegativePausePlaysTheBoltsBackToBack) {
    auto& sequencer = Sequencer(Preset::Sequential);
    sequencer.delayBetween = -1;
    // Deliberately not a multiple of the frame time: nine frames (0.09 s) fall clearly short of
    // the end and the tenth passes it, so rounding cannot move the finish to another frame.
    sequencer.travelDuration = 0.095f;
    Start(sequencer);
    EXPECT_FLOAT_EQ(sequencer.delayBetween, 0.0f);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    Step(8);
    EXPECT_NEAR(bolts[0]->travelProgress, Ease(0.09f / 0.095f), 1e-4f);
    // The tenth frame of 0.01 s brings the first bolt to 1, and the second starts in the next.
    Step();
    EXPECT_FLOAT_EQ(bolts[0]->travelProgress, 1.0f);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    Step();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    EXPECT_NEAR(bolts[1]->travelProgress, Ease(0.01f / 0.095f), 1e-4f);
    // The second bolt takes frames 11 to 20, so the third is first shown in frame 21, which is the
    // last of these ten.
    Step(10);
    EXPECT_TRUE(bolts[2]->gameObject().activeSelf());
    Advance(0.2);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true}));
    for (const auto* bolt : bolts) EXPECT_FLOAT_EQ(bolt->travelProgress, 1.0f);
    EXPECT_FALSE(sequencer.IsSequenceRunning());
}

TEST_F(LightningSequenceTest, APauseFollowsEveryBoltOfASequence) {
    auto& sequencer = Sequencer(Preset::Sequential);
    sequencer.travelDuration = 0.095f;
    // A bolt's turn is now about 0.1 s of travel and 0.2 s of pause, so the three start near 0,
    // 0.3 and 0.6 s and the run ends near 0.9 s.
    sequencer.delayBetween = 0.2f;
    Start(sequencer);
    Advance(0.15);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false})) << "the pause after the first";
    // About 0.36 s in: the second bolt has started and the third has not.
    Advance(0.2);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false}));
    // About 0.86 s in: the third bolt arrived near 0.7 s, and only its pause keeps the run going.
    Advance(0.5);
    EXPECT_TRUE(sequencer.IsSequenceRunning()) << "the pause after the last bolt is part of the run";
    Advance(0.1);
    EXPECT_FALSE(sequencer.IsSequenceRunning());
}

TEST_F(LightningSequenceTest, PresetChangesStartAndStopAsTheirRulesSay) {
    auto& sequencer = Sequencer(Preset::Idle);
    Start(sequencer);
    EXPECT_FALSE(sequencer.IsSequenceRunning()) << "idle starts nothing";
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true})) << "and hides nothing";

    sequencer.ChangePreset(Preset::Sequential, false);
    Step();
    EXPECT_FALSE(sequencer.IsSequenceRunning()) << "from idle without a restart nothing starts";
    EXPECT_EQ(sequencer.previousPreset, Preset::Sequential);

    sequencer.SetPresetSingleBolt();
    // No Step comes before this check: the change has to start the run within the call itself.
    EXPECT_TRUE(sequencer.IsSequenceRunning());
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // Lets the bolt travel for a while, so that the zero progress expected after the stop is a
    // real reset.
    Step(20);

    sequencer.SetPresetIdle();
    EXPECT_FALSE(sequencer.IsSequenceRunning());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    for (const auto* bolt : bolts) EXPECT_FLOAT_EQ(bolt->travelProgress, 0.0f) << "stopping puts them back";

    sequencer.SetPresetByIndex(2);
    EXPECT_EQ(sequencer.preset, Preset::Sequential);
    EXPECT_TRUE(sequencer.IsSequenceRunning());
    sequencer.SetPresetByIndex(9);
    Step();
    EXPECT_FALSE(sequencer.IsSequenceRunning()) << "an index naming no preset plays nothing";
}

TEST_F(LightningSequenceTest, ReenablingAfterAPresetChangeRestartsTheSequence) {
    auto& sequencer = Sequencer(Preset::Idle);
    // With the automatic start off, a run seen below can only come from the change of preset.
    sequencer.autoStart = false;
    Start(sequencer);
    sequencer.SetEnabled(false);
    // Written straight to the field while the component is off, so no change method runs and
    // enabling has to notice the difference.
    sequencer.preset = Preset::Sequential;
    sequencer.SetEnabled(true);
    EXPECT_TRUE(sequencer.IsSequenceRunning()) << "the preset left idle while it was off";
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(LightningSequenceTest, AnEmptyListOrAMissingBoltEndsTheRunQuietly) {
    auto& sequencer = Sequencer(Preset::Sequential);
    // Only the sequencer's entry is cleared; the bolt object still exists, and its progress of 0.5
    // shows whether anything wrote to it.
    sequencer.bolts[1] = nullptr;
    bolts[1]->travelProgress = 0.5f;
    sequencer.travelDuration = 0.05f;
    sequencer.delayBetween = 0;
    Start(sequencer);
    // Twenty frames are ample for two bolts of about five frames each.
    Advance(0.2);
    EXPECT_FLOAT_EQ(bolts[2]->travelProgress, 1.0f);
    EXPECT_FLOAT_EQ(bolts[1]->travelProgress, 0.5f) << "the missing one is passed over";
    EXPECT_FALSE(sequencer.IsSequenceRunning());

    sequencer.bolts.clear();
    sequencer.StartSequence();
    EXPECT_FALSE(sequencer.IsSequenceRunning());
    sequencer.ApplyPreset();
    // An empty list has no last index to limit to, so the index has to stay at 0 and not become
    // -1.
    EXPECT_EQ(sequencer.singleBoltIndex, 0);
}

}  // namespace
}  // namespace lab::electricity_optics
