/*
 * Tests the trigger components by driving real controls, event hubs and public methods, and
 * counting what their SceneEvents deliver. Components are mostly built through Make, which sets
 * them up before they wake. Listeners are attached to the events afterwards and append to a list
 * or raise a counter, which is then compared with the expected sequence.
 */
#include "experiment_framework/triggers/triggers.h"

#include <gtest/gtest.h>

#include "testing/lab_test.h"

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/register_experiment_framework_types.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {
namespace {

using engine::GameObject;

class TriggersTest : public lab::testing::LabTest {
  protected:
    // A component added to an inactive object, set up, then woken.
    template <class T, class Setup>
    T& Make(const std::string& name, Setup setup) {
        auto& object = GameObject::Create(name);
        // Awake runs on activation and reads settings such as targetButton, so they have to be in
        // place before the object becomes active.
        object.SetActive(false);
        auto& component = object.AddComponent<T>();
        setup(component);
        object.SetActive(true);
        return component;
    }

    // googletest creates a new fixture object for each test, so this starts at 0 every time.
    int fired = 0;
};

TEST_F(TriggersTest, AButtonFiresUpToItsThreshold) {
    auto& button = GameObject::Create("Button").AddComponent<engine::Button>();
    auto& trigger = Make<ButtonClickTrigger>("Trigger", [&](ButtonClickTrigger& t) {
        t.targetButton = &button;
        t.clickThreshold = 2;
    });
    trigger.eventToRaise.AddListener([this] { ++fired; });
    // Four presses against a threshold of 2: the last two must be ignored.
    for (int i = 0; i < 4; ++i) button.Press();
    EXPECT_EQ(fired, 2);

    // This trigger shares the button with the first one, whose count is already used up, so the
    // next press tests the default threshold on its own.
    auto& never =
        Make<ButtonClickTrigger>("Default", [&](ButtonClickTrigger& t) { t.targetButton = &button; });
    int neverFired = 0;
    never.eventToRaise.AddListener([&] { ++neverFired; });
    button.Press();
    EXPECT_EQ(neverFired, 0) << "the default threshold 0 never fires";
}

TEST_F(TriggersTest, ControlsFireOnReachingTheirTargetOnceByDefault) {
    auto& sliderObject = GameObject::Create("Slider");
    // Slider and trigger go onto one inactive object, because the trigger looks for the slider
    // with GetComponent when it wakes.
    sliderObject.SetActive(false);
    auto& slider = sliderObject.AddComponent<engine::Slider>();
    auto& onSlider = sliderObject.AddComponent<SliderValueTrigger>();
    sliderObject.SetActive(true);
    onSlider.onThresholdReached.AddListener([this] { ++fired; });
    // With the default target 1.0, the first 1.0 fires and sets hasTriggered, which blocks the
    // second.
    for (float v : {0.5f, 1.0f, 0.2f, 1.0f}) slider.SetValue(v);
    EXPECT_EQ(fired, 1);

    onSlider.triggerOnce = false;
    // The flag is still set from the first half and would block every change even with triggerOnce
    // off.
    onSlider.hasTriggered = false;
    fired = 0;
    // Dropping to 0.9 between the two 1.0 values makes the second one a real change of the slider.
    for (float v : {0.2f, 1.0f, 0.9f, 1.0f}) slider.SetValue(v);
    EXPECT_EQ(fired, 2) << "without triggerOnce every change at the target fires";

    auto& toggleObject = GameObject::Create("Toggle");
    toggleObject.SetActive(false);
    auto& toggle = toggleObject.AddComponent<engine::Toggle>();
    // Starting from off makes the first SetIsOn(true) a change to the target value, and setting it
    // silently keeps the setup from notifying listeners.
    toggle.SetIsOnWithoutNotify(false);
    auto& onToggle = toggleObject.AddComponent<ToggleValueTrigger>();
    toggleObject.SetActive(true);
    int toggled = 0;
    onToggle.onTargetValueReached.AddListener([&] { ++toggled; });
    for (bool v : {true, false, true}) toggle.SetIsOn(v);
    EXPECT_EQ(toggled, 1);
}

TEST_F(TriggersTest, RangesMapValuesByRisingThreshold) {
    std::vector<int> hits;
    auto& detector = Make<RangeDetector>("Ranges", [&](RangeDetector& d) { d.ranges.resize(3); });
    for (int i = 0; i < 3; ++i) {
        // Thresholds become 10, 20 and 30, in the rising order that the detector needs.
        detector.ranges[i].thresholds = 10.0f * static_cast<float>(i + 1);
        detector.ranges[i].onRangeChanged.AddListener([&hits, i] { hits.push_back(i); });
    }
    // 10 and 30 test values equal to a threshold: 10 moves on to index 1, while 30 stays at the
    // last index, 2. The doubled 100 shows that the same range fires again on every call.
    for (float v : {5.0f, 10.0f, 15.0f, 25.0f, 30.0f, 100.0f, 100.0f}) detector.FindValueRange(v);
    EXPECT_EQ(hits, (std::vector<int>{0, 1, 1, 2, 2, 2, 2}));

    engine::LogCapture log;
    // An empty list must give one warning and return before any range is accessed.
    Make<RangeDetector>("Empty", [](RangeDetector&) {}).FindValueRange(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Thresholds list is empty!"), 1u);
}

TEST_F(TriggersTest, TheFirstActiveObjectFiresOncePerObject) {
    auto& first = GameObject::Create("First");
    auto& second = GameObject::Create("Second");
    std::vector<std::string> hits;
    auto& raiser = Make<RaiseEventBasedOnObject>("Raiser", [&](RaiseEventBasedOnObject& r) {
        r.objectEvents.resize(2);
        r.objectEvents[0].targetObject = &first;
        r.objectEvents[1].targetObject = &second;
    });
    raiser.objectEvents[0].onActiveEvent.AddListener([&] { hits.push_back("first"); });
    raiser.objectEvents[1].onActiveEvent.AddListener([&] { hits.push_back("second"); });
    // One step lets Start run first. Start clears the set of fired ids, so running it after a
    // raise would let the same object fire again.
    engine::Runtime::Get().Step();
    raiser.TryRaiseEvent();
    // The first object is still active and has already fired, so this call does nothing and does
    // not move on to the second.
    raiser.TryRaiseEvent();
    first.SetActive(false);
    raiser.TryRaiseEvent();
    raiser.TryRaiseEvent();
    second.SetActive(false);
    // Neither object is active now, so the loop ends without firing.
    raiser.TryRaiseEvent();
    EXPECT_EQ(hits, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TriggersTest, TheColliderActivatorReportsOnlyWhenItShows) {
    auto& shown = GameObject::Create("Shown");
    shown.SetActive(false);
    auto id = std::make_shared<ObjectiveID>();
    std::vector<std::string> reports;
    QuestEventManager::DoneTheQuestObjective.Add(
        [&](std::shared_ptr<ObjectiveID>) { reports.push_back("report"); });
    // enableWithAnimation keeps its default of false, so objects switch at once and the test need
    // not advance time.
    auto& activator = Make<ObjectActivatorCollider>("Activator", [&](ObjectActivatorCollider& a) {
        a.Objects.push_back(&shown);
        a.questObjectiveID = id;
    });
    int clicks = 0;
    activator.OnColliderClick.AddListener([&] { ++clicks; });
    activator.OnMouseDown();
    EXPECT_TRUE(shown.activeSelf());
    // The second tap hides the object: it raises the click count to 2 but leaves the report count
    // at 1.
    activator.OnMouseDown();
    EXPECT_FALSE(shown.activeSelf());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(clicks, 2);
}

TEST_F(TriggersTest, TheGoalPanelListenerFollowsTheViewMode) {
    std::vector<std::string> hits;
    auto& listener = Make<ListenerQuestEvent>("Listener", [](ListenerQuestEvent&) {});
    listener.event3d.AddListener([&] { hits.push_back("3d"); });
    listener.eventARMode.AddListener([&] { hits.push_back("ar"); });
    // Mode 3 is included to show that any value other than 0 takes the AR branch, not just 1. The
    // listener stays enabled throughout, so the mode must be read afresh on each event.
    for (int mode : {0, 1, 3}) {
        ChangeViewMode::viewMode = mode;
        QuestEventManager::InvokeGoalPanelStart();
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"3d", "ar", "ar"}));
}

}  // namespace
}  // namespace lab::framework
