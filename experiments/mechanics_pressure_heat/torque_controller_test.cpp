/*
 * Exercises the lever controller by calling its two scene-bound methods directly and looking at
 * the weights, the indicator, the puff and the collected objective reports. The fixture wires a
 * complete scene, and single tests then remove or destroy parts of it.
 */
#include "experiments/mechanics_pressure_heat/torque_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;

// Three hidden weights, the indicator not yet draggable, the puff and the objective.
class TorqueControllerTest : public lab::testing::LabTest {
  protected:
    // The weights start hidden and the indicator locked, so a test that finds them shown or
    // draggable knows the controller did it.
    void SetUp() override {
        LabTest::SetUp();
        controller = &GameObject::Create("Lever").AddComponent<TorqueController>();
        for (int i = 0; i < 3; ++i) {
            auto& weight = GameObject::Create("Weight");
            weight.SetActive(false);
            controller->_weights.emplace_back(&weight);
        }
        indicator = &GameObject::Create("Indicator").AddComponent<framework::DragObject>();
        indicator->canDrag = false;
        controller->_indicatorDragObject = indicator;
        puff = &GameObject::Create("Puff").AddComponent<engine::ParticleSystem>();
        controller->_cloudParticle = puff;
        controller->_observeEachTorqueObjectiveID = objective;
        // Collects every reported id in order, which lets the tests check both how many reports
        // came and for which objective.
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) { reports.push_back(id); });
    }

    // The reference is tested before activeSelf is called, since the last test leaves a null and a
    // destroyed entry in the list.
    int Shown() const {
        int shown = 0;
        for (const auto& weight : controller->_weights) shown += weight && weight->activeSelf() ? 1 : 0;
        return shown;
    }

    TorqueController* controller = nullptr;
    framework::DragObject* indicator = nullptr;
    engine::ParticleSystem* puff = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(TorqueControllerTest, ACountHangsThatManyWeightsWithAPuffAndLetsTheIndicatorBeDragged) {
    controller->ActivateWeightObject(2);
    EXPECT_EQ(Shown(), 2);
    EXPECT_TRUE(controller->_weights[0]->activeSelf());
    EXPECT_TRUE(controller->_weights[1]->activeSelf());
    EXPECT_TRUE(indicator->canDrag);
    EXPECT_TRUE(puff->isPlaying());

    controller->ActivateWeightObject(1);
    EXPECT_EQ(Shown(), 1) << "fewer weights hide the rest";
    EXPECT_TRUE(controller->_weights[0]->activeSelf());
}

// The first call arrives with the count still 0 and is refused. The loop then reports for 1, 2 and
// 3, the second 2 finding its flag already set, and the extra call at 3 changes nothing.
TEST_F(TorqueControllerTest, EachCountReportsOneStepAtTheLimitTheFirstTimeOnly) {
    controller->OnIndicatorValueReachedLimit();
    EXPECT_TRUE(reports.empty()) << "no count chosen yet";
    for (int count : {1, 2, 2, 3}) {
        controller->ActivateWeightObject(count);
        controller->OnIndicatorValueReachedLimit();
    }
    controller->OnIndicatorValueReachedLimit();
    ASSERT_EQ(reports.size(), 3u) << "the limit twice at 2, and again at 3, report once each";
    for (const auto& id : reports) EXPECT_EQ(id, objective);
}

// The controller keeps the 5 as asked and does not reduce it to the three weights shown, so the
// limit falls outside 1 to 3. The later 0 is outside the range at the other end.
TEST_F(TorqueControllerTest, FiveAskedOfThreeWeightsShowsThreeAndItsLimitReportsNothing) {
    controller->ActivateWeightObject(5);
    EXPECT_EQ(Shown(), 3);
    controller->OnIndicatorValueReachedLimit();
    controller->ActivateWeightObject(0);
    EXPECT_EQ(Shown(), 0);
    controller->OnIndicatorValueReachedLimit();
    EXPECT_TRUE(reports.empty());
}

TEST_F(TorqueControllerTest, ASceneWithoutThePuffOrTheIndicatorStillHangsTheWeights) {
    controller->_cloudParticle = nullptr;
    controller->_indicatorDragObject = nullptr;
    // A fourth, empty entry lets a count of 4 run over it: three weights are shown and the null
    // one is skipped.
    controller->_weights.emplace_back(nullptr);
    controller->ActivateWeightObject(4);
    EXPECT_EQ(Shown(), 3);
    engine::Object::DestroyImmediate(controller->_weights[0].Get());
    // A count of 1 covers entry 0 alone; the loop does not move on to the next living weight to
    // make up the number.
    controller->ActivateWeightObject(1);
    EXPECT_EQ(Shown(), 0) << "a destroyed weight is passed over";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
