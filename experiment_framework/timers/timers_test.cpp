/*
 * Tests the timer components in simulated time, moved on with Advance or single runtime steps.
 * Each test builds its objects in code, starts the component through its public methods, the event
 * bus or activation, and then checks label text or active state at chosen moments. Those moments
 * lie between the expected changes, so the checks do not depend on the exact frame.
 */
#include "experiment_framework/timers/timers.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/register_experiment_framework_types.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class TimersTest : public lab::testing::LabTest {
  protected:
};

TEST_F(TimersTest, TimeTextIsWholeMinutesAndSeconds) {
    // 59.99 shows that seconds are cut rather than rounded, and 3600 that minutes run past 59.
    const std::pair<float, const char*> cases[] = {
        {75.4f, "01:15"}, {0.0f, "00:00"}, {20.0f, "00:20"}, {59.99f, "00:59"}, {3600.0f, "60:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CountdownTimer::FormatTime(seconds), text) << seconds;
}

TEST_F(TimersTest, TheCountdownRunsFromTwentySecondsToZeroAndShrinksAway) {
    auto& display = GameObject::Create("TimerDisplay");
    display.SetActive(false);
    auto& label = GameObject::Create("Label").AddComponent<engine::Text>();
    auto& timer = GameObject::Create("Countdown").AddComponent<CountdownTimer>();
    timer.timerObject = &display;
    timer.countdownText = &label;
    int timeUp = 0;
    EventManager::TimeIsUp.Add([&] { ++timeUp; });

    EventManager::InvokeActivateTimer();
    Advance(0.25);
    EXPECT_TRUE(display.activeSelf());
    // About 19.75 s are left here, which is cut to 19.
    EXPECT_EQ(label.text(), "00:19");
    // This brings the total to 20.05 s, just past the end but still inside the 0.2 s shrink.
    Advance(19.8);
    EXPECT_EQ(timeUp, 1);
    EXPECT_EQ(label.text(), "00:00");
    Advance(0.25);
    EXPECT_FALSE(display.activeSelf()) << "shrinks away in 0.2 s";
    // Extra time proves that an idle timer does not report its end again.
    Advance(2);
    EXPECT_EQ(timeUp, 1);
}

TEST_F(TimersTest, TheCounterCountsToItsTargetAndRestarts) {
    auto& label = GameObject::Create("Label").AddComponent<engine::Text>();
    auto& counter = GameObject::Create("Counter").AddComponent<NumberCounter>();
    counter.text = &label;
    counter.additionalText = " %";
    counter.StartCount();
    // Half of the default 2 s duration gives half of the default target 100. The next 1.1 s pass
    // the end, where the value is clamped.
    Advance(1.0);
    EXPECT_EQ(label.text(), "50 %");
    Advance(1.1);
    EXPECT_EQ(label.text(), "100 %");
    counter.StartCount();
    EXPECT_EQ(label.text(), "0 %") << "restarted: the first frame's 0.5 rounds to the even neighbour";

    counter.duration = 0;
    label.SetText("kept");
    counter.StartCount();
    EXPECT_EQ(label.text(), "") << "a zero duration shows the empty text";
}

TEST_F(TimersTest, ADeactivationStopsEveryPendingActivation) {
    auto& target = GameObject::Create("Target");
    target.SetActive(false);
    auto& activator = GameObject::Create("Activator").AddComponent<DelayedActivator>();
    activator.targetObject = &target;
    activator.activateDelay = 1.0f;
    activator.deactivateDelay = 0.2f;
    // Two activations are requested so that the test fails if only the latest one is stopped. Both
    // are due at 1.0 s and the deactivation at 0.2 s, so the 1.5 s wait covers every delay.
    activator.Activate();
    activator.Activate();
    activator.Deactivate();
    Advance(1.5);
    EXPECT_FALSE(target.activeSelf());

    activator.toggleDelay = 0.1f;
    activator.Toggle();
    Advance(0.2);
    EXPECT_TRUE(target.activeSelf());
}

TEST_F(TimersTest, ObjectsAppearInOrderAtJitteredIntervalsAndDisableCancelsTheRest) {
    // A fixed seed makes the jitter the same on each run.
    engine::Random::InitState(3);
    std::vector<GameObject*> objects;
    auto& host = GameObject::Create("Host");
    // The host stays inactive until its list is filled, because OnEnable schedules the steps from
    // the list's size at that moment.
    host.SetActive(false);
    auto& over = host.AddComponent<ActivateObjectsOverTime>();
    for (int i = 0; i < 4; ++i) {
        objects.push_back(&GameObject::Create("Object" + std::to_string(i)));
        objects.back()->SetActive(false);
        over.targetObjects.push_back(objects.back());
    }
    std::vector<double> shownAt(4, -1);
    const double start = engine::Time::time();
    host.SetActive(true);
    for (int frame = 0; frame < 300; ++frame) {
        // Sampling comes before the step, so object 0, shown during activation, is recorded at
        // time 0. The value -1 marks an object not seen yet.
        for (int i = 0; i < 4; ++i)
            if (shownAt[i] < 0 && objects[i]->activeSelf()) shownAt[i] = engine::Time::time() - start;
        engine::Runtime::Get().Step();
    }
    // The tolerance is the largest jitter, 0.1 * 0.75 * i, plus a small allowance for frame
    // timing. Object 3 may thus appear between about 2.0 and 2.5 s.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(shownAt[i], 0.75 * i, 0.075 * i + 0.011) << "object " << i;

    host.SetActive(false);
    host.SetActive(true);
    // The second object is due at 0.675 s at the earliest, so three steps are still pending when
    // the host is disabled. The 3 s wait below outlasts the latest of them, due by 2.475 s.
    Advance(0.5);
    host.SetActive(false);
    for (auto* o : objects) EXPECT_FALSE(o->activeSelf());
    Advance(3);
    for (auto* o : objects) EXPECT_FALSE(o->activeSelf()) << "cancelled steps never run";
}

}  // namespace
}  // namespace lab::framework
