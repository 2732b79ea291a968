/*
 * Tests the clip player through real runtime frames: each test starts clips, steps the runtime by
 * fixed times and compares the object's local y with the height the curve gives. The fixture holds
 * two linear clips, so expected values are time multiplied by slope.
 */
#include "engine/render/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace engine {
namespace {

// A clip named `name` raising the object's local y from 0 to `to` over `seconds`.
std::shared_ptr<AnimationClip> Rise(const std::string& name, float to, float seconds) {
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(name);
    clip->SetCurve("", "localPosition.y", AnimationCurve::Linear(0.0f, 0.0f, seconds, to));
    return clip;
}

class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player = &object.AddComponent<Animation>();
        // Up climbs 2 units per second for 1 second, High 4 units per second for 2 seconds.
        player->AddClip(Rise("Up", 2, 1), "Up");
        player->AddClip(Rise("High", 8, 2), "High");
    }
    float Y() const { return object.transform().localPosition().y; }

    // Created by the member initializer, which runs before SetUp adds the player to it.
    GameObject& object = GameObject::Create("Piston");
    Animation* player = nullptr;
};

TEST_F(AnimationTest, AClipHeldByNameIsPlayedToItsEndAndStopsThere) {
    EXPECT_NE(player->GetClip("Up"), nullptr);
    EXPECT_EQ(player->GetClip("Down"), nullptr);
    EXPECT_TRUE(player->Play("Up"));
    Runtime::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(Y(), 0.5f);
    EXPECT_TRUE(player->IsPlaying("Up"));
    // These 2.5 seconds run well past the end of the 1 second clip, so the height must hold at 2.
    Runtime::Get().RunFrames(10, 0.25f);
    EXPECT_FLOAT_EQ(Y(), 2.0f);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimationTest, PlayingOneClipStopsTheOthersAndAPlayingClipGoesOn) {
    player->Play("High");
    Runtime::Get().Step(0.5f);
    player->Play("Up");
    EXPECT_FALSE(player->IsPlaying("High"));
    Runtime::Get().Step(0.5f);
    player->Play("Up");
    // Up has now run 0.5 + 0.25 seconds, and 0.75 * 2 = 1.5; a rewind by the second Play would
    // have left 0.5.
    Runtime::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(Y(), 1.5f) << "the second Play did not rewind it";
    EXPECT_FLOAT_EQ(player->GetState("High")->time, 0.5f) << "a stopped clip keeps its time";
}

TEST_F(AnimationTest, StopRewindAndSampleBringBackTheStartPose) {
    player->Play("High");
    // One second of High at 4 units per second gives 4.
    Runtime::Get().RunFrames(4, 0.25f);
    EXPECT_FLOAT_EQ(Y(), 4.0f);
    player->Stop("High");
    player->Rewind("High");
    EXPECT_FLOAT_EQ(Y(), 4.0f) << "nothing is applied until sampled";
    player->Sample("High");
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    Runtime::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    player->Stop("Unknown");
    player->Sample("Unknown");
    player->Rewind("Unknown");
}

TEST_F(AnimationTest, AddingAClipUnderAHeldNameReplacesItAndClipsListedInTheFieldAreHeld) {
    player->AddClip(Rise("Other", -4, 1), "Up");
    EXPECT_EQ(player->GetClipCount(), 2);
    player->Play("Up");
    // Half of the replacement's 1 second fall to -4 gives -2.
    Runtime::Get().Step(0.5f);
    EXPECT_FLOAT_EQ(Y(), -2.0f);

    auto& other = GameObject::Create("Other");
    // The object is inactive while the component is added, so the list can be filled before Awake
    // reads it on activation. The null entry must not be counted.
    other.SetActive(false);
    auto& listed = other.AddComponent<Animation>();
    listed.clips = {Rise("Open", 1, 1), nullptr};
    other.SetActive(true);
    EXPECT_EQ(listed.GetClipCount(), 1);
    EXPECT_NE(listed.GetClip("Open"), nullptr);
}

TEST_F(AnimationTest, AnUnknownClipIsAWarningAndAStoppedPlayerDoesNotAdvance) {
    LogCapture capture;
    EXPECT_FALSE(player->Play("Nope"));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "no clip named 'Nope'"), 1u);
    player->Play("Up");
    // Disabling takes the player out of the render loop's list, so the step leaves y at 0 although
    // Up is still marked as playing.
    player->SetEnabled(false);
    Runtime::Get().Step(0.5f);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
}

}  // namespace
}  // namespace engine
