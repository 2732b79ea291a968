/*
 * Checks the thermometer alone and then the whole heating bench, built in code with round numbers
 * so that every expected time can be worked out by hand. The fixture wires the controller while
 * its object is inactive, then activates it and steps once so that Start sees a complete bench.
 * Quest events are written to a journal, which lets the tests check both that an objective was
 * reported and in what order. Time moves only through Step and Advance, and the checks sit just
 * before and just after each expected change.
 */
#include "experiments/chemistry_biology_earth/solubility_temperature_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/physics/box_collider.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/chemistry_biology_earth/powder_heap_testing.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

engine::Text& Label(const std::string& name) {
    return GameObject::Create(name).AddComponent<engine::Text>();
}

class ThermometerTest : public testing::LabTest {};

// A fractional value set directly is shown as it is, while a count passes through whole degrees
// only.
TEST_F(ThermometerTest, ACountShowsWholeDegreesAndEndsOnItsTarget) {
    auto& thermometer = GameObject::Create("Thermometer").AddComponent<Thermometer>();
    thermometer._temperatureText = &Label("Reading");
    thermometer.SetTemperatureText(20.5f);
    EXPECT_EQ(thermometer._temperatureText->text(), "20.5");
    thermometer.SetTemperatureWithLerp(20, 25, 5);
    std::vector<std::string> shown;
    // The frames must outlast the five-second count, since the last entry has to be the target,
    // 25.
    for (int frame = 0; frame < 520; ++frame) {
        Step();
        const std::string text = thermometer._temperatureText->text();
        // Only changes are recorded, so a degree that stays up for many frames appears once, and a
        // skipped or repeated degree would break the expected list.
        if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    EXPECT_THAT(shown, ElementsAre("20", "21", "22", "23", "24", "25"));
    thermometer.SetTemperatureWithLerp(25, 30, 0);
    EXPECT_EQ(thermometer._temperatureText->text(), "30") << "no duration: the end at once";
}

// Seven records: the pour's, then six heating steps of 5 s from 20 to 80 degrees.
class SolubilityTemperatureTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& bench = GameObject::Create("Bench");
        // Kept inactive until the references and records are filled in; Start on an empty record
        // list would log the error and disable the bench.
        bench.SetActive(false);
        c = &bench.AddComponent<EighthGrade::SolubilityTemperatureController>();
        auto particle = [](const char* name) {
            auto& p = GameObject::Create(name).AddComponent<engine::ParticleSystem>();
            // The particles are stopped by hand so that a later isPlaying can only be the
            // controller's doing.
            p.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
            return &p;
        };
        c->_fireParticle = particle("Fire");
        c->_boilingParticle = particle("Boiling");
        c->_blendingParticle = particle("Blending");
        scaler = &GameObject::Create("Undissolved").AddComponent<StageScaler>();
        // The scale of each stage equals its index, with stage 0 vanishing and stage 3 the
        // largest.
        scaler->stages = {
            {Vector3(0, 0, 0), 1}, {Vector3(1, 1, 1), 1}, {Vector3(2, 2, 2), 1}, {Vector3(3, 3, 3), 1}};
        c->_remainingPowderScaler = scaler;
        heap = &testing::PowderHeap("Heap");
        auto& heapController =
            GameObject::Create("HeapController").AddComponent<PowderBlendShapeController>();
        heapController.powderRenderer = heap;
        c->_powderController = &heapController;
        auto& thermometer = GameObject::Create("Thermometer").AddComponent<Thermometer>();
        thermometer._temperatureText = &Label("Reading");
        c->_thermometer = &thermometer;
        for (int k = 0; k < 7; ++k) {
            auto& text = GameObject::Create("Text" + std::to_string(k));
            text.SetActive(false);
            texts.push_back(&text);
            // Record 1 runs from 20 to 30 and record 6 from 70 to 80. Record 0 comes out as 10 to
            // 20, which does no harm because only its text is used.
            const float from = 20.0f + 10.0f * static_cast<float>(k - 1);
            c->_solubilityTemperatureSolutionsDatas.push_back({from, from + 10.0f, 5.0f, &text});
        }
        c->_remainingValueFlag = &GameObject::Create("Flag").transform();
        // Starting from zero means that any size seen later comes from the tween at the end of the
        // heating.
        c->_remainingValueFlag->SetLocalScale(Vector3::zero());
        burner = &GameObject::Create("Burner").AddComponent<engine::BoxCollider>();
        // The collider starts off, so finding it enabled proves that the pour switched it on.
        burner->SetEnabled(false);
        c->_burnerCollider = burner;
        c->_pourPowderObjectiveID = Objective("PourPowder");
        c->_clickFlameObjectiveID = Objective("ClickFlame");
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { journal.push_back("objective " + id->ID); });
        // The delay is journalled as data: the entry appears when the event is raised, not after
        // the delay has passed.
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            journal.push_back("objective " + id->ID + " after " + engine::ToString(delay));
        });
        bench.SetActive(true);
        Step();
    }

    static std::shared_ptr<framework::ObjectiveID> Objective(const char* id) {
        auto objective = std::make_shared<framework::ObjectiveID>();
        objective->ID = id;
        return objective;
    }
    std::string Reading() const { return c->_thermometer->_temperatureText->text(); }
    int TextsShown() const {
        int shown = 0;
        for (const auto* text : texts) shown += text->activeSelf() ? 1 : 0;
        return shown;
    }

    EighthGrade::SolubilityTemperatureController* c = nullptr;
    StageScaler* scaler = nullptr;
    engine::SkinnedMeshRenderer* heap = nullptr;
    engine::BoxCollider* burner = nullptr;
    std::vector<GameObject*> texts;
    std::vector<std::string> journal;
};

// Lighting is the zero of the heating's clock. Six steps of 5 s and the 3 s wait put the flag and
// the objective at 33 s, and the advances after lighting add up to 5.05, 6.1, 21.1, 26.1, 32.95,
// 33.1 and 33.65 s.
TEST_F(SolubilityTemperatureTest, ThePourReadiesTheBurnerAndTheHeatingEndsWithTheFlagAndTheObjective) {
    EXPECT_EQ(Reading(), "20");
    c->ToggleFireParticle();
    EXPECT_FALSE(c->_fireParticle->isPlaying()) << "the burner is dead before the pour";

    c->PourPowder();
    // Just short of the one-second pour, nothing that follows the wait may have happened yet.
    Advance(0.95);
    EXPECT_FALSE(burner->enabled());
    EXPECT_TRUE(journal.empty());
    Advance(0.1);
    EXPECT_TRUE(c->_blendingParticle->isPlaying());
    EXPECT_TRUE(burner->enabled());
    EXPECT_TRUE(texts[0]->activeSelf());
    EXPECT_THAT(journal, ElementsAre("objective PourPowder"));
    EXPECT_EQ(scaler->currentStage(), 3);
    EXPECT_FALSE(heap->gameObject().activeSelf()) << "the heap is poured out";

    c->ToggleFireParticle();
    EXPECT_TRUE(c->_fireParticle->isPlaying());
    Advance(5.05);
    EXPECT_EQ(Reading(), "30");
    // The pour's text and the first step's: earlier texts stay up.
    EXPECT_EQ(TextsShown(), 2);
    Advance(1.05);
    EXPECT_EQ(scaler->currentStage(), 2);
    // At 21.1 s the fourth step, which ends at 20 s, is over, and the fifth, which starts the
    // boiling, is not.
    Advance(15);
    EXPECT_EQ(scaler->currentStage(), 1) << "after the fourth step";
    EXPECT_FALSE(c->_boilingParticle->isPlaying());
    Advance(5);
    EXPECT_TRUE(c->_boilingParticle->isPlaying()) << "after the fifth";
    Advance(6.85);  // 32.95 s after lighting
    EXPECT_EQ(TextsShown(), 7);
    EXPECT_EQ(Reading(), "80");
    EXPECT_EQ(scaler->currentStage(), 0);
    EXPECT_EQ(c->_remainingValueFlag->localScale(), Vector3::zero());
    EXPECT_EQ(journal.size(), 1u);
    Advance(0.15);
    EXPECT_GT(c->_remainingValueFlag->localScale().x, 0) << "the flag grows 33 s after lighting";
    EXPECT_THAT(journal, ElementsAre("objective PourPowder", "objective ClickFlame after 1.3"));
    // The growth takes 0.5 s from the 33 s mark, so at 33.65 s the flag has its full size of 0.7.
    Advance(0.55);
    EXPECT_EQ(c->_remainingValueFlag->localScale(), Vector3(0.7f, 0.7f, 0.7f));
}

// The flame is put out 2 s after lighting and lit again at once, while the first count is still
// running.
TEST_F(SolubilityTemperatureTest, LaterClicksOnlyToggleTheFlame) {
    c->PourPowder();
    Advance(1.05);
    c->ToggleFireParticle();
    Advance(2);
    c->ToggleFireParticle();
    EXPECT_FALSE(c->_fireParticle->isPlaying());
    EXPECT_EQ(c->_fireParticle->particleCount(), 0);
    c->ToggleFireParticle();
    EXPECT_TRUE(c->_fireParticle->isPlaying());
    // This is 5.05 s after the first lighting, so reading 30 shows that neither click paused or
    // restarted the count.
    Advance(3.05);
    EXPECT_EQ(Reading(), "30") << "the first count runs on alone";
    // A second heating begun at the relighting would end at 2 + 33 = 35 s. The clock now stands at
    // 35.05 s, so its objective would show up as a third journal entry.
    Advance(30);
    EXPECT_EQ(journal.size(), 2u) << "one heating, one objective";
}

TEST_F(SolubilityTemperatureTest, ABenchWithTooFewRecordsStaysOff) {
    auto& bench = GameObject::Create("Short bench");
    bench.SetActive(false);
    auto& other = bench.AddComponent<EighthGrade::SolubilityTemperatureController>();
    // One record short of the seven, the closest case that must be refused.
    other._solubilityTemperatureSolutionsDatas.resize(6);
    // The fixture's own bench is not poured in this test, so an enabled burner could only come
    // from the short bench.
    other._burnerCollider = burner;
    // The expectation is set before activation because Start logs the error on the step that
    // follows.
    ExpectError("the scene gives 6 temperature records, 7 are needed");
    bench.SetActive(true);
    Step();
    EXPECT_FALSE(other.enabled());
    // The call reaches the component although it is disabled; the wait then outlasts the
    // one-second pour, so a routine started by mistake would be noticed.
    other.PourPowder();
    Advance(1.1);
    EXPECT_FALSE(burner->enabled());
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
