/*
 * Drives the two plate movements on an animator with an empty layer and checks two things after
 * each call: which of the bools "OnTop" and "MoveTo" is set, and what went out on the static quest
 * event. The fixture's handler stores the delay argument of each report in `delays`, so the list's
 * length counts reports. No time is advanced, since the delay is only an argument here and is
 * never waited for.
 */
#include "experiments/chemistry_biology_earth/tectonics_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::NinthGrade {
namespace {

using engine::GameObject;

// The plates' animation with its two bools; each report the controller sends is written down.
class TectonicsTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto machine = std::make_shared<engine::AnimatorController>();
        machine->AddParameter("OnTop", engine::AnimatorControllerParameterType::Bool);
        machine->AddParameter("MoveTo", engine::AnimatorControllerParameterType::Bool);
        machine->AddLayer("Base");
        plates = &GameObject::Create("Plates").AddComponent<engine::Animator>();
        plates->SetRuntimeAnimatorController(machine);
        tectonics = &GameObject::Create("Tectonics").AddComponent<TectonicsController>();
        tectonics->_animator = plates;
        tectonics->_observeEarchLayersID = objective;
        // The handler captures the fixture, so the token has to be kept for TearDown to take it
        // off again.
        token = framework::QuestEventManager::DoneTheObjectiveWithDelay.Add(
            [this](std::shared_ptr<framework::ObjectiveID> id, float delay) {
                EXPECT_EQ(id, objective);
                delays.push_back(delay);
            });
    }
    void TearDown() override {
        // The event is static and outlives the fixture; a handler left on it would write into a
        // destroyed `delays` in the next test that reports.
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Remove(token);
        LabTest::TearDown();
    }

    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    engine::Animator* plates = nullptr;
    TectonicsController* tectonics = nullptr;
    std::vector<float> delays;
    engine::DelegateToken token;
};

TEST_F(TectonicsTest, EachMovementSwitchesTheBoolsAndReportsOnlyItsFirstUseFiveSecondsLater) {
    tectonics->MoveOnTop();
    EXPECT_TRUE(plates->GetBool("OnTop"));
    EXPECT_FALSE(plates->GetBool("MoveTo"));
    tectonics->MoveOnTop();
    EXPECT_EQ(delays, std::vector<float>{5.0f}) << "pressed twice, reported once";

    tectonics->MoveToEachOther();
    EXPECT_FALSE(plates->GetBool("OnTop"));
    EXPECT_TRUE(plates->GetBool("MoveTo"));
    EXPECT_EQ(delays, (std::vector<float>{5.0f, 5.0f})) << "the other movement reports a second time";

    // Both movements have reported by now, so a further round adds nothing to `delays`, while the
    // bools still follow the last call.
    tectonics->MoveOnTop();
    tectonics->MoveToEachOther();
    EXPECT_EQ(delays.size(), 2u) << "at most twice";
    EXPECT_TRUE(plates->GetBool("MoveTo"));
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::NinthGrade
