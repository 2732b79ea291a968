/*
 * Runs the joining sequence without a scene file, calling the pick-up and entry methods directly
 * where a scene would use dragging and contact. The fixture builds the animated carbon, the
 * controller and four molecules, and subscribes to the event hubs so that each event adds a line
 * to a shared journal. The tests compare that journal, the collider states and the set triggers
 * before, during and after the 0.5 s shrink. They cover the order of events, a list of triggers
 * shorter than the row of molecules, and a stepper that lacks its parts.
 */
#include "experiments/chemistry_biology_earth/carbon_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/draggable.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::NinthGrade {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// A carbon model whose animation has the three triggers "Join1" to "Join3" and no transitions (a
// trigger stays set until reset), and four hydrogen molecules, the last without a drag component.
class CarbonControllerTest : public testing::LabTest {
  protected:
    // The journal's listeners are added after the objects are built, and one frame runs at the
    // end, before the test body acts.
    void SetUp() override {
        LabTest::SetUp();
        auto machine = std::make_shared<engine::AnimatorController>();
        for (const char* name : kTriggers)
            machine->AddParameter(name, engine::AnimatorControllerParameterType::Trigger);
        machine->baseLayer().AddState("Carbon");
        auto& model = GameObject::Create("Carbon");
        animator = &model.AddComponent<engine::Animator>();
        animator->SetRuntimeAnimatorController(machine);
        stepper = &model.AddComponent<CollisionSequenceAnimator>();
        stepper->animator = animator;
        stepper->triggerNames.assign(kTriggers.begin(), kTriggers.end());
        carbon = &GameObject::Create("Lesson").AddComponent<CarbonController>();
        carbon->_collisionSequenceAnimator = stepper;
        carbon->_observerEachCarbonModeObjectiveID = std::make_shared<framework::ObjectiveID>();
        // The ID becomes part of the journal line, so the tests can tell which objective was
        // reported.
        carbon->_observerEachCarbonModeObjectiveID->ID = "ObserveEachCarbon";
        for (int i = 0; i < 4; ++i) {
            auto& h2 = GameObject::Create("H2_" + std::to_string(i));
            colliders.push_back(&h2.AddComponent<engine::SphereCollider>());
            // The fourth molecule has no Draggable, so joining it takes the path where OnH2Entered
            // finds none to switch off.
            if (i < 3) h2.AddComponent<framework::Draggable>();
            carbon->_h2ColliderList.emplace_back(colliders.back());
            molecules.push_back(&h2);
        }
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { journal.push_back("objective " + id->ID); });
        framework::EventManager::cameraCanDrag.Add(
            [this](bool state) { journal.push_back(std::string("camera drag ") + (state ? "on" : "off")); });
        framework::EventManager::DropDragWithCamera.Add([this] { journal.push_back("drop camera carry"); });
        framework::EventManager::CooldownTriggerExit.Add([this] { journal.push_back("empty zones"); });
        Step();
    }
    // Lists the set triggers in the order of kTriggers, not in the order they were fired.
    std::vector<std::string> SetTriggers() const {
        std::vector<std::string> set;
        for (const char* name : kTriggers)
            if (animator->IsTriggerSet(name)) set.emplace_back(name);
        return set;
    }
    // One entry for each molecule, by index, so a whole row of colliders can be compared at once.
    std::vector<bool> CollidersOn() const {
        std::vector<bool> on;
        for (const auto* c : colliders) on.push_back(c->enabled());
        return on;
    }

    static constexpr std::array<const char*, 3> kTriggers = {"Join1", "Join2", "Join3"};
    engine::Animator* animator = nullptr;
    CollisionSequenceAnimator* stepper = nullptr;
    CarbonController* carbon = nullptr;
    std::vector<engine::SphereCollider*> colliders;
    std::vector<GameObject*> molecules;
    // Keeps the hub events in the order they arrive, which is what lets the tests check the order
    // inside Joined.
    std::vector<std::string> journal;
};

TEST_F(CarbonControllerTest, ThePickedMoleculeAloneCanReachTheCarbonUntilItsShrinkEnds) {
    carbon->OnH2PickedUp(colliders[1]);
    EXPECT_THAT(CollidersOn(), ElementsAre(false, true, false, false));
    EXPECT_THAT(journal, ElementsAre("camera drag off"));
    // Cleared so that the later check sees only the events of the joining itself.
    journal.clear();

    carbon->OnH2Entered(molecules[1]);
    EXPECT_FALSE(molecules[1]->GetComponent<framework::Draggable>()->enabled());
    EXPECT_THAT(SetTriggers(), ElementsAre("Join1")) << "while the molecule shrinks";
    // With 0.45 of the 0.5 s gone the molecule is almost shrunk but still active, because hiding
    // waits for the tween to complete.
    Advance(0.45);
    EXPECT_TRUE(molecules[1]->activeSelf());
    EXPECT_LT(molecules[1]->transform().localScale().x, 0.2f);
    EXPECT_THAT(CollidersOn(), ElementsAre(false, true, false, false));
    // Now 0.55 s have passed, just beyond the end of the shrink.
    Advance(0.1);
    EXPECT_FALSE(molecules[1]->activeSelf());
    // The joined molecule's collider is switched on again as well, since the whole list is; its
    // object is inactive by then.
    EXPECT_THAT(CollidersOn(), ElementsAre(true, true, true, true));
    EXPECT_THAT(journal, ElementsAre("camera drag on", "drop camera carry", "empty zones",
                                     "objective ObserveEachCarbon"));
}

TEST_F(CarbonControllerTest, ThreeTriggersFireInOrderAndTheFourthJoiningOnlyHidesAndReports) {
    // One row per joining. Firing clears the older triggers, so each row has a single name; the
    // fourth joining fires nothing, and Join3 is still set from the third.
    const std::vector<std::vector<std::string>> triggers = {{"Join1"}, {"Join2"}, {"Join3"}, {"Join3"}};
    for (int i = 0; i < 4; ++i) {
        carbon->OnH2PickedUp(colliders[static_cast<std::size_t>(i)]);
        carbon->OnH2Entered(molecules[static_cast<std::size_t>(i)]);
        EXPECT_EQ(SetTriggers(), triggers[static_cast<std::size_t>(i)]) << "joining " << i + 1;
        // Longer than the 0.5 s shrink, so one joining is complete before the next pick-up
        // switches the colliders off again.
        Advance(0.6);
        EXPECT_FALSE(molecules[static_cast<std::size_t>(i)]->activeSelf()) << "joining " << i + 1;
    }
    EXPECT_TRUE(stepper->Finished());
    EXPECT_EQ(stepper->nextIndex(), 3);
    // Four reports against three triggers: reporting does not depend on the stepper having a step
    // left.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "objective ObserveEachCarbon"), 4);
}

// Tries the two missing parts in turn: first an animator with no triggers, then a trigger with no
// animator. In both cases the index must stay at 0, so no step is lost.
TEST_F(CarbonControllerTest, AStepperWithoutItsAnimationOrTriggersPlaysNothing) {
    stepper->triggerNames.clear();
    EXPECT_FALSE(stepper->Finished());
    stepper->FireNextAnimation();
    EXPECT_EQ(stepper->nextIndex(), 0);
    stepper->triggerNames = {"Join1"};
    stepper->animator = nullptr;
    stepper->FireNextAnimation();
    EXPECT_EQ(stepper->nextIndex(), 0);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::NinthGrade
