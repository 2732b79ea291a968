/*
 * Checks step grouping, calls by name and checklist completion against live scene objects. The
 * sequence tests build their host inactive, fill in the steps, activate it and then advance the
 * runtime, because the steps are played by routines started from Start. The checklist test needs
 * no frames, since the board answers within each call. Where a refusal is expected, captured log
 * warnings are counted as well as the visible effects.
 */
#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/register_experiment_framework_types.h"
#include "experiment_framework/sequences/checklist_board.h"
#include "experiment_framework/sequences/object_sequence.h"

namespace lab::framework {
namespace {

using engine::GameObject;
using SequenceStep = ObjectSequence::Step;

class SequencesTest : public lab::testing::LabTest {
  protected:
};

TEST_F(SequencesTest, StepsMarkedWithThePreviousRunTogetherAndTheNextWaitsForTheGroup) {
    auto& a = GameObject::Create("A").transform();
    auto& b = GameObject::Create("B").transform();
    auto& c = GameObject::Create("C").transform();
    auto& host = GameObject::Create("Sequence");
    // Kept inactive until the steps are in place, so that Start finds the full list.
    host.SetActive(false);
    auto& sequence = host.AddComponent<ObjectSequence>();
    SequenceStep move;
    move.target = &a;
    move.targetValue = {1, 0, 0};
    move.duration = 1.0f;
    SequenceStep scale;
    scale.action = ObjectSequence::ActionType::Scale;
    scale.runWithPrevious = true;
    scale.target = &b;
    scale.targetValue = {2, 2, 2};
    scale.duration = 0.5f;
    SequenceStep rotate;
    rotate.action = ObjectSequence::ActionType::Rotate;
    rotate.target = &c;
    rotate.targetValue = {0, 90, 0};
    rotate.duration = 0.5f;
    // Forms two groups: move with scale, then rotate alone, since only scale is marked to run with
    // the step before.
    sequence.steps = {move, scale, rotate};
    host.SetActive(true);

    // Half of the one-second linear move puts A near 0.5, while B's half-second scale is just
    // ending. The tolerances absorb the frame steps.
    engine::Runtime::Get().AdvanceSeconds(0.5);
    EXPECT_NEAR(a.localPosition().x, 0.5f, 0.02f) << "A and B run together";
    EXPECT_NEAR(b.localScale().x, 2.0f, 0.03f);
    EXPECT_NEAR(c.localEulerAngles().y, 0.0f, 0.01f) << "C waits for the whole group";
    // About 1.05 s in total, past the end of the move, whose closing write makes an exact
    // comparison possible.
    engine::Runtime::Get().AdvanceSeconds(0.55);
    EXPECT_EQ(a.localPosition(), engine::Vector3(1, 0, 0)) << "ends on the target value exactly";
    // C starts at about 1.0 s, when the longer step of the first group ends, and needs 0.5 s; the
    // clock now stands near 1.65 s.
    engine::Runtime::Get().AdvanceSeconds(0.6);
    EXPECT_NEAR(c.localEulerAngles().y, 90.0f, 0.01f);
}

// Records the calls that arrive, in order. Hidden is a public method but is left out of Describe,
// so a step naming it must not reach it.
struct Receiver : engine::Component {
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Hidden() { calls.push_back("Hidden"); }
    static void Describe(engine::Fields<Receiver>& f) {
        f.Operation("Ping", &Receiver::Ping);
        f.Operation("Count", &Receiver::Count);
    }
};

TEST_F(SequencesTest, CallStepsReachOnlyOperationsRegisteredForBinding) {
    // Needed before the sequence runs: for a component type missing from the registry, Call
    // returns without a warning, and both the call list and the warning count would come out
    // wrong.
    engine::TypeRegistry::Get().RegisterComponent<Receiver>("SequenceReceiver");
    auto& receiver = GameObject::Create("Receiver").AddComponent<Receiver>();
    auto call = [&](std::string name, ObjectSequence::ParamType type) {
        SequenceStep step;
        step.action = ObjectSequence::ActionType::CallMethod;
        step.callComponent = &receiver;
        step.methodName = std::move(name);
        step.paramType = type;
        // Set on every step, but read only by those whose parameter type is Int.
        step.intVal = 7;
        return step;
    };
    engine::LogCapture log;
    auto& host = GameObject::Create("Sequence");
    host.SetActive(false);
    auto& sequence = host.AddComponent<ObjectSequence>();
    // Two steps get through and two are refused: Hidden is no registered operation, and the last
    // Count offers text where an int is expected. The refused ones don't stop the sequence.
    sequence.steps = {
        call("Ping", ObjectSequence::ParamType::None), call("Hidden", ObjectSequence::ParamType::None),
        call("Count", ObjectSequence::ParamType::Int), call("Count", ObjectSequence::ParamType::String)};
    host.SetActive(true);
    engine::Runtime::Get().RunFrames(5);
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"Ping", "Count 7"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "ObjectSequence"), 2u);
}

TEST_F(SequencesTest, TheChecklistFiresWhenEveryAddedItemIsChecked) {
    auto& boardObject = GameObject::Create("Board");
    auto& board = boardObject.AddComponent<ChecklistBoard>();
    std::vector<ChecklistItem*> slots;
    for (int i = 0; i < 3; ++i) {
        auto& slot = GameObject::Create("Slot" + std::to_string(i)).AddComponent<ChecklistItem>();
        slot.checkmark = &GameObject::Create("Mark" + std::to_string(i));
        // Starting inactive makes it visible which slots AddItem has switched on.
        slot.gameObject().SetActive(false);
        slots.push_back(&slot);
        board._checklistItems.push_back(&slot);
    }
    int all = 0;
    board.onAllChecked.AddListener([&] { ++all; });
    engine::LogCapture log;
    EXPECT_FALSE(board.AllChecked());
    board.AddItem(0, "first");
    // Skips index 1 on purpose, so completion must depend on items 0 and 2 and not on the three
    // slots.
    board.AddItem(2, "third");
    board.AddItem(2, "again");
    board.AddItem(7, "outside");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "[ChecklistBoard] Item '2' already exists."), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "[ChecklistBoard] Item '7'"), 1u);
    board.CheckItem(0);
    EXPECT_EQ(all, 0);
    board.CheckItem(2);
    EXPECT_EQ(all, 1);
    board.CheckItem(2);
    EXPECT_EQ(all, 2) << "checking again while all are checked fires again";
    // Slot 1 exists but was never added, so the lookup fails and returns before the completion
    // test, even though both added items are checked.
    board.CheckItem(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "[ChecklistBoard] Item '1' not found."), 1u);
    EXPECT_FALSE(slots[1]->gameObject().activeSelf()) << "slot 1 stays as the scene left it";
    board.UncheckItem(0);
    EXPECT_FALSE(board.IsChecked(0));
    EXPECT_FALSE(board.AllChecked());
}

}  // namespace
}  // namespace lab::framework
