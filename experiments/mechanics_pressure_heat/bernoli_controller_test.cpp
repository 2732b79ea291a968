/*
 * Runs a BernoliController through simulated time and checks the pipe's fill, the stream, the
 * result canvas and the two sections. The fixture wires everything up while the controller's
 * object is inactive, so a test can still change lists or materials first. Most tests then call
 * CreateAndReset, which waits out the automatic reset and starts the journal, and after it
 * OpenWater, so times count from the opening. Button events, card pops and the objective share
 * that journal, so order and moment are checked together. The last test drives an Oscillator
 * alone.
 */
#include "experiments/mechanics_pressure_heat/bernoli_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using framework::TextNumberWithNoise;

::testing::AssertionResult SameTurn(Quaternion a, Quaternion b) {
    // Poses are compared by the angle between them, so whole circles drop out: 400 and 40 degrees
    // about x count as the same turn.
    const float angle = Quaternion::Angle(a, b);
    if (angle < 0.05f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << angle << " degrees apart";
}

Quaternion AboutX(float degrees) {
    return Quaternion::Euler(degrees, 0, 0);
}

// A pipe of two sections: the first starts 1 s after the opening (pressure 30, speed 2, needle to
// 90 degrees), the second 2 s after (20, 4, needle to 400: past a full circle); the run ends at 5 s
// and its objective is reported at 6 s. The pipe's material declares "_Fillness".
class BernoliControllerTest : public lab::testing::LabTest {
  protected:
    struct Section {
        TextNumberWithNoise* pressure;
        TextNumberWithNoise* speed;
        framework::RotationMotor* motor;
        Oscillator* needle;
        engine::Transform* card;
    };

    void SetUp() override {
        LabTest::SetUp();
        object = &GameObject::Create("Bernoli");
        // Inactive before the component is added, so its start-up waits until a test activates the
        // object with the references and lists below in place.
        object->SetActive(false);
        bernoli = &object->AddComponent<BernoliController>();
        auto& pipe = GameObject::Create("Pipe");
        renderer = &pipe.AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Lab/Liquid")));
        bernoli->shaderObj = &pipe;
        water = &GameObject::Create("Stream");
        bernoli->waterParticle = water;
        result = &GameObject::Create("Result");
        bernoli->canvasResult = result;
        for (int i = 0; i < 2; ++i) AddSection();
        // These lists and the ones AddSection fills are parallel: index i of each belongs to
        // section i, so shortening one changes how many sections can run.
        bernoli->RotationMotorsTimer = {1, 2};
        bernoli->PressureValue = {30, 20};
        bernoli->SpeedValue = {2, 4};
        bernoli->OscillatorsAngels = {90, 400};
        bernoli->waterStartValue = 0.1f;
        bernoli->waterFillCompleteValue = 0.9f;
        bernoli->resetTime = 5;
        bernoli->questDelayTime = 6;
        objective = std::make_shared<framework::ObjectiveID>();
        bernoli->startButtonQuestID = objective;
        // The hub is shared, so other objectives are ignored. The delay is an argument of the call
        // and is not waited for, hence the line "0.00 objective after 6".
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            if (id == objective) journal.Note("objective after " + std::to_string(static_cast<int>(delay)));
        });
        bernoli->setPlayButtonActiveEvent = journal.Channel("play");
        bernoli->setResetButtonActiveEvent = journal.Channel("reset");
        bernoli->formulationUpEvent.AddListener([this] { journal.Note("card up"); });
    }

    void AddSection() {
        const auto readout = [](const char* name) {
            auto& o = GameObject::Create(name);
            auto& r = o.AddComponent<TextNumberWithNoise>();
            r.valueText = &o.AddComponent<engine::Text>();
            return &r;
        };
        Section s;
        s.pressure = readout("Pressure");
        s.speed = readout("Speed");
        s.motor = &GameObject::Create("Wheel").AddComponent<framework::RotationMotor>();
        s.needle = &GameObject::Create("Needle").AddComponent<Oscillator>();
        // The needle starts disabled while the motor is left enabled, so tests can see both the
        // reset switching motors off and a section switching its needle on.
        s.needle->SetEnabled(false);
        s.card = &GameObject::Create("Card").transform();
        sections.push_back(s);
        bernoli->pressuresText.push_back(s.pressure);
        bernoli->speedText.push_back(s.speed);
        bernoli->RotationMotors.push_back(s.motor);
        bernoli->Oscillators.push_back(s.needle);
        bernoli->FormulsObjects.push_back(s.card);
    }

    // Created, reset 0.5 s later; the journal counts from the reset.
    void CreateAndReset() {
        object->SetActive(true);
        Advance(0.5);
        journal.Start();
    }

    float Fill() const {
        engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        return block.GetFloat(BernoliController::propertyName);
    }

    GameObject* object = nullptr;
    BernoliController* bernoli = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    GameObject* water = nullptr;
    GameObject* result = nullptr;
    std::vector<Section> sections;
    std::shared_ptr<framework::ObjectiveID> objective;
    lab::testing::ChannelJournal journal;
};

TEST_F(BernoliControllerTest, HalfASecondAfterCreationEverythingIsAtRest) {
    journal.Start();
    object->SetActive(true);
    // 0.45 s and then 0.51 s stand just on either side of the reset at 0.5 s. The journal was
    // started before activation, so its stamps count from creation here.
    Advance(0.45);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(sections[0].motor->enabled());
    Advance(0.06);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"0.50 play true", "0.50 reset false"}));
    for (const Section& s : sections) {
        EXPECT_FALSE(s.pressure->enabled());
        EXPECT_FALSE(s.speed->enabled());
        EXPECT_EQ(s.pressure->valueText->text(), "0");
        EXPECT_EQ(s.speed->value, 0);
        EXPECT_FALSE(s.motor->enabled());
        EXPECT_FALSE(s.needle->enabled());
        EXPECT_TRUE(SameTurn(s.needle->transform().localRotation(), AboutX(BernoliController::kNeedleRest)));
    }
    EXPECT_FALSE(water->activeSelf());
    EXPECT_FALSE(result->activeSelf());
    EXPECT_FLOAT_EQ(Fill(), 0.1f) << "the pipe empty";
    Advance(1);
    EXPECT_EQ(sections[1].card->localScale(), Vector3::zero()) << "the cards shrunk over a second";
}

TEST_F(BernoliControllerTest, OpeningFillsThePipeAndStartsEachSectionAtItsTime) {
    CreateAndReset();
    bernoli->OpenWater();
    EXPECT_TRUE(water->activeSelf());
    Advance(2.5);
    EXPECT_GT(Fill(), 0.1f + 0.8f * 0.5f) << "easing out: past the middle at half time";
    // 2.5 + 2.01 = 4.51 s, just past the 4.5 s at which the fill ends with resetTime at 5.
    Advance(2.01);
    EXPECT_FLOAT_EQ(Fill(), 0.9f) << "full 0.5 s before the run ends";
    Advance(2);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "0.00 play false", "0.00 reset false", "0.00 objective after 6",
                                 "1.00 card up", "2.00 card up", "5.00 play false", "5.00 reset true"}));
    EXPECT_TRUE(result->activeSelf());
}

TEST_F(BernoliControllerTest, ASectionCountsUpTurnsItsNeedleThenTrembles) {
    CreateAndReset();
    bernoli->OpenWater();
    const Section& s = sections[1];
    journal.AdvanceTo(1.99);
    EXPECT_FALSE(s.pressure->enabled());
    EXPECT_FALSE(s.motor->enabled());
    journal.AdvanceTo(2.01);
    EXPECT_TRUE(s.pressure->enabled());
    EXPECT_TRUE(s.speed->enabled());
    EXPECT_TRUE(s.motor->enabled());
    EXPECT_LT(s.pressure->value, 1);
    journal.AdvanceTo(3.0);
    // The default ease (out-quad) is three quarters of the way at half time.
    EXPECT_NEAR(s.pressure->value, 15, 0.2f);
    EXPECT_NEAR(s.speed->value, 3, 0.05f);
    // The needle travels the unwrapped way to 400. Aiming for 40 instead would put it 0.75 x 360 =
    // 270 degrees away at this moment, so the check tells the two apart.
    const float x = BernoliController::kNeedleRest + 0.75f * (400 - BernoliController::kNeedleRest);
    EXPECT_TRUE(SameTurn(s.needle->transform().localRotation(), AboutX(x)));
    // A turn about x leaves the right vector where it is; a tilt about y or z would move it.
    EXPECT_TRUE((s.needle->transform().localRotation() * Vector3::right()) == Vector3::right())
        << "turning about local x alone";
    EXPECT_FALSE(s.needle->enabled()) << "no trembling while it turns";
    EXPECT_EQ(s.card->localScale(), Vector3::one() * 0.5f) << "the card popped up in a second";
    journal.AdvanceTo(4.01);
    EXPECT_FLOAT_EQ(s.pressure->value, 20);
    EXPECT_FLOAT_EQ(s.speed->value, 4);
    EXPECT_TRUE(s.needle->enabled());
    // The needle has only just been enabled, so it gets a frame before its start rotation is read.
    // That is the pose the turn ended in, 400 - 360 = 40 degrees.
    Step();
    EXPECT_TRUE(SameTurn(s.needle->startRotation, AboutX(40))) << "400 degrees: a circle and 40";
}

TEST_F(BernoliControllerTest, ASectionTimedAfterAResetStillComes) {
    // 7 s lies beyond the run's end at 5 s, so the reset at 5.5 s falls before the second
    // section's start; 5.5 + 1.6 = 7.1 s is just past it.
    bernoli->RotationMotorsTimer = {1, 7};
    CreateAndReset();
    bernoli->OpenWater();
    Advance(5.5);
    bernoli->ResetExperiment();
    EXPECT_FALSE(sections[1].motor->enabled());
    Advance(1.6);
    EXPECT_TRUE(sections[1].motor->enabled()) << "started actions run on after a reset";
    EXPECT_TRUE(sections[1].pressure->enabled());
}

TEST_F(BernoliControllerTest, WithoutSectionsOnlyTheFillTheResultAndTheObjective) {
    // One empty list is enough for no section to run, though the others still hold two entries.
    // The reset does not reach the motors either, so they stay enabled.
    bernoli->RotationMotors.clear();
    CreateAndReset();
    bernoli->OpenWater();
    Advance(5.01);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"0.00 play false", "0.00 reset false", "0.00 objective after 6",
                                        "5.00 play false", "5.00 reset true"}));
    EXPECT_FLOAT_EQ(Fill(), 0.9f);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_TRUE(sections[0].motor->enabled()) << "no section, nothing of it touched";
}

TEST_F(BernoliControllerTest, ShortListsAreUsedUpToTheShortestAndSaidOnce) {
    // The shortest list now has one entry, so the first section runs and the second is dropped
    // whole, its start at 2 s included.
    bernoli->OscillatorsAngels = {90};
    CreateAndReset();
    bernoli->OpenWater();
    Advance(5.01);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "section lists are shorter"), 1u);
    EXPECT_EQ(sections[0].card->localScale(), Vector3::one() * 0.5f);
    EXPECT_EQ(sections[1].card->localScale(), Vector3::zero()) << "the second section never starts";
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "1.00 card up"), 1);
}

TEST_F(BernoliControllerTest, AMaterialWithoutTheFillIsRefusedAndPlayComesBack) {
    ExpectError("has no property _Fillness");
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Lab/Lit")));
    CreateAndReset();
    bernoli->OpenWater();
    EXPECT_FALSE(water->activeSelf()) << "the stream hidden again";
    // All three lines carry the same time: the opening switches both buttons off, finds the fill
    // property missing and gives play back at once. No objective is noted.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"0.00 play false", "0.00 reset false", "0.00 play true"}));
    Advance(3);
    EXPECT_FALSE(sections[0].motor->enabled()) << "no section starts";
}

TEST_F(BernoliControllerTest, WithoutThePipeTheControllerSwitchesItselfOff) {
    ExpectError("BernoliController: shaderObj is missing");
    // Cleared while the object is still inactive, so the controller meets the missing pipe as it
    // starts up, before the reset at 0.5 s.
    bernoli->shaderObj = nullptr;
    CreateAndReset();
    EXPECT_FALSE(bernoli->enabled());
    Advance(1);
    EXPECT_TRUE(journal.lines.empty()) << "no reset";
}

TEST_F(BernoliControllerTest, TheNeedleTremblesAboutThePoseItFirstHad) {
    auto& needle = GameObject::Create("Needle");
    needle.SetActive(false);
    // The pose is set before the first activation because the needle trembles about the rotation
    // it has then; a later change does not move that centre.
    needle.transform().SetRotation(AboutX(30));
    auto& oscillator = needle.AddComponent<Oscillator>();
    needle.SetActive(true);
    float largest = 0;
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        // A swing of 5 degrees, ten times a second, with its phase taken from the engine's clock
        // and not from the moment of activation.
        const double expected = 5.0 * std::sin(2.0 * std::numbers::pi * 10.0 * engine::Time::timeAsDouble());
        const float angle = Quaternion::Angle(AboutX(30), needle.transform().rotation());
        ASSERT_NEAR(angle, std::fabs(expected), 0.05) << "frame " << frame;
        // Angle has no sign, so the direction is checked here. Multiplying by the inverse of the
        // start pose leaves just the swing, whose axis is the z axis of the tilted pose and not
        // the world's.
        EXPECT_TRUE(
            SameTurn(needle.transform().rotation() * Quaternion::Inverse(AboutX(30)),
                     Quaternion::AngleAxis(static_cast<float>(expected), AboutX(30) * Vector3::forward())))
            << "about its own z";
        largest = std::max(largest, angle);
    }
    EXPECT_GT(largest, 4.5f);
    // With multiplier 0 the swing vanishes but the pose is still written: the 80 degrees set by
    // hand give way to the recorded 30.
    oscillator.multiplier = 0;
    needle.transform().SetRotation(AboutX(80));
    Step();
    EXPECT_TRUE(SameTurn(needle.transform().rotation(), AboutX(30))) << "still, at the pose it first had";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
