/*
 * Starts delayed actions on an otherwise empty component and advances the engine's time. Each
 * action appends a word to one shared string, so a single comparison shows which actions ran, how
 * often and in what order.
 */
#include "experiments/common/timed_run.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "testing/lab_test.h"

namespace lab::experiments {
namespace {

class Host : public engine::Component {};

class TimedRunTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        object = &engine::GameObject::Create("Controller");
        host = &object->AddComponent<Host>();
        Step();
    }
    void Note(std::string what) { seen += what; }

    engine::GameObject* object = nullptr;
    Host* host = nullptr;
    std::string seen;
};

TEST_F(TimedRunTest, ActionsStartedTogetherRunOnceEachInTheOrderOfTheirDelays) {
    const double start = engine::Time::timeAsDouble();
    double lateAt = 0;
    // The longest delay is started first, so the expected order cannot come from the order of
    // starting.
    host->StartRoutine(DelayCallBack([&] { Note("late "), lateAt = engine::Time::timeAsDouble(); }, 1.0f));
    host->StartRoutine(DelayCallBack([&] { Note("soon "); }, 0.5f));
    host->StartRoutine(DelayCallBack([&] { Note("next "); }, 0.0f));
    EXPECT_EQ(seen, "") << "nothing runs in the frame that starts them";
    Advance(2);
    EXPECT_EQ(seen, "next soon late ");
    EXPECT_NEAR(lateAt - start, 1.0, 1e-6) << "in the first frame that reaches the delay";
}

TEST_F(TimedRunTest, APendingActionEndsWithItsObjectButNotWithItsComponent) {
    host->StartRoutine(DelayCallBack([&] { Note("disabled "); }, 0.2f));
    // Disabling the component leaves its object active, and the pending action is still expected
    // to run.
    host->SetEnabled(false);
    Advance(0.3);
    EXPECT_EQ(seen, "disabled ");

    host->StartRoutine(DelayCallBack([&] { Note("deactivated "); }, 0.2f));
    object->SetActive(false);
    Advance(0.3);
    // Reactivating and waiting past the delay again shows that the routine was ended, not merely
    // paused.
    object->SetActive(true);
    Advance(0.3);
    EXPECT_EQ(seen, "disabled ");
}

}  // namespace
}  // namespace lab::experiments
