// The combustion scenes as the student gets them: downloaded from the content server and opened by
// their keys, the match and the battery carried with the pointer and the jar's cap tapped, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/ui/ui_driver.h"
#include "experiments/chemistry_biology_earth/air_oxygen_controller.h"
#include "experiments/chemistry_biology_earth/steel_wool_burn_controller.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::UiDriver;

// Plays both lessons through the pointer alone, waiting on the state of the lesson's own particles
// and counters instead of on fixed times where it can.
class CombustionSceneTest : public testing::ExperimentSceneTest {
  protected:
    // The path must exist in the open scene, as the result is dereferenced at once.
    static engine::GameObject& Object(std::string_view path) { return *UiDriver::FindByPath(path); }
    // Carries the object over the place and holds it there until `done`, then lets go.
    void HoldOver(engine::GameObject& item, std::string_view place, const std::function<bool()>& done) {
        // The object stays in hand while the condition is awaited, because the effects tested here
        // come from holding it over a place; 2 s is the limit.
        DragTo(item.transform(), Object(place).transform().position());
        EXPECT_TRUE(RunUntil(done, 2)) << item.name() << " over " << place;
        LetGo();
    }
    void TapOn(std::string_view path) {
        PickUp(Object(path).transform());
        LetGo();
    }
};

// The order matters: the match is lit at its box, lights the wick, and must be out on its rack
// before a tap on the cap has any effect.
TEST_F(CombustionSceneTest, TheMatchLightsTheCandleAndOnceItIsPutAwayTheCapBurnsTheJarsOxygen) {
    Open("CandleUnderJar");
    auto* lesson = engine::FindObjectOfType<EighthGrade::AirOxygenController>();
    ASSERT_NE(lesson, nullptr);
    engine::GameObject& match = Object("Experiment/Match");
    engine::GameObject& cap = Object("Experiment/Jar/Cap");
    // Noted before the first tap, to show by an exact comparison that this tap does not move the
    // cap.
    const float capHeight = cap.transform().localPosition().y;

    HoldOver(match, "Experiment/MatchBox", [&] { return lesson->_matchFireParticle->isPlaying(); });
    EXPECT_TRUE(lesson->_matchSparkParticle->isPlaying());
    HoldOver(match, "Experiment/Candle/Wick", [&] { return lesson->_candleFireParticle->isPlaying(); });
    Step();
    EXPECT_EQ(DoneObjectives(), 1);

    TapOn("Experiment/Jar/Cap");
    // Longer than the 1.1 s in which the accepted tap further down lowers the cap and hides it, so
    // a cap that moved would be noticed.
    Advance(1.2);
    EXPECT_EQ(cap.transform().localPosition().y, capHeight) << "the cap waits for the match to be put away";

    // Put away means that the flame's object is inactive, not just that its particles have
    // stopped.
    HoldOver(match, "Experiment/MatchRack",
             [&] { return !lesson->_matchFireParticle->gameObject().activeSelf(); });
    EXPECT_FALSE(match.GetComponent<framework::Draggable>()->enabled());
    TapOn("Experiment/Jar/Cap");
    Advance(1.1);
    EXPECT_FALSE(cap.activeSelf()) << "lowered over the candle and put away";
    EXPECT_TRUE(lesson->_airOxygenAnimation->enabled());
    Advance(9.2);  // 10.3 s after the tap
    EXPECT_EQ(lesson->_finalHeightFlag->transform().localScale().x, 0.0f);
    // Now 10.7 s after the tap; the flag began to grow somewhere in the last 0.4 s.
    Advance(0.4);
    EXPECT_GT(lesson->_finalHeightFlag->transform().localScale().x, 0.0f);
    EXPECT_EQ(DoneObjectives(), 1) << "the cap's objective lands a second after the flag starts";
    // At 11.7 s, a full second after the flag was seen growing, so its objective must have
    // arrived.
    Advance(1.0);
    EXPECT_EQ(DoneObjectives(), 2);
    ExpectMissionPanel();
}

TEST_F(CombustionSceneTest, TheBatteryHeldOnTheWoolBurnsMarksAndLettingGoStopsTheSparks) {
    Open("SteelWoolBurn");
    auto* wool = engine::FindObjectOfType<SteelWoolBurnController>();
    ASSERT_NE(wool, nullptr);
    engine::GameObject& battery = Object("Experiment/Battery");
    DragTo(battery.transform(), wool->transform().position());
    ASSERT_TRUE(RunUntil([&] { return wool->activeBurns > 0; }, 1));
    EXPECT_TRUE(wool->burnParticles->isEmitting());
    // Lets the battery settle before the count and time are noted, so the next mark comes from
    // holding still.
    Advance(0.05);
    const int marks = wool->activeBurns;
    // The time of the latest mark, from which the wait for the next one is measured.
    const float since = wool->lastAddedTime;
    ASSERT_TRUE(RunUntil([&] { return wool->activeBurns > marks; }, 1));
    EXPECT_NEAR(engine::Time::time() - since, 0.3f, 0.025f) << "held still, the point burns again 0.3 s on";
    // The material must be given the same count that the controller keeps.
    EXPECT_EQ(wool->mats.front()->GetInt("_ActiveBurns"), marks + 1);
    LetGo();
    // A few frames for the released battery to leave the wool and the sparks to stop.
    Step(3);
    EXPECT_FALSE(wool->burnParticles->isEmitting()) << "off the wool";
    Advance(0.5);  // the report's delay
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
