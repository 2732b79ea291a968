/*
 * Exercises how SceneEvent stores and runs its two kinds of callback: persistent operations, which
 * a copy carries along, and runtime listeners, which stay with the instance they were added to.
 * The tests register callbacks that append to a local Trace, call Invoke, and compare the whole
 * vector, so a missing, extra or reordered call fails alike. The trace and any Panel are declared
 * before the event, so they outlive the callbacks that refer to them.
 */
#include "engine/core/scene_event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

using Trace = std::vector<std::string>;

// Gives the tests an object with a member function, the form of listener that can be removed by
// owner and method without keeping a token. It borrows the trace, which must outlive it.
struct Panel {
    explicit Panel(Trace& trace) : trace(&trace) {}
    void OnClick() { trace->push_back("panel click"); }
    Trace* trace;
};

TEST(SceneEvent, PersistentOperationsRunBeforeRuntimeListenersEachInOrderAdded) {
    Trace trace;
    SceneEvent<bool> toggled;
    // Runtime and persistent entries are registered alternately, so plain insertion order would
    // fail the comparison below: "runtime 1" is added first yet runs fourth.
    toggled.AddListener([&](bool on) { trace.push_back(std::string("runtime 1:") + (on ? "on" : "off")); });
    toggled.AddPersistent([&](bool on) { trace.push_back(std::string("bound 1:") + (on ? "on" : "off")); });
    toggled.AddListener([&](bool) { trace.push_back("runtime 2"); });
    toggled.AddPersistent([&] { trace.push_back("bound 2 ignores the value"); });
    // The extra argument is stored with the binding and takes the place of the invoked value, so
    // Invoke(true) still yields "bound 3:fixed".
    toggled.AddPersistent([&](const std::string& text) { trace.push_back("bound 3:" + text); },
                          std::string("fixed"));
    toggled.Invoke(true);
    EXPECT_EQ(trace, (Trace{"bound 1:on", "bound 2 ignores the value", "bound 3:fixed", "runtime 1:on",
                            "runtime 2"}));
    EXPECT_EQ(toggled.GetPersistentEventCount(), 3u);
}

TEST(SceneEvent, RemoveAllListenersRemovesOnlyWhatCodeAdded) {
    Trace trace;
    Panel panel(trace);
    SceneEvent<> click;
    click.AddPersistent([&] { trace.push_back("bound"); });
    click.AddListener([&] { trace.push_back("runtime"); });
    click.AddListener(&panel, &Panel::OnClick);
    click.RemoveAllListeners();
    click.Invoke();
    EXPECT_EQ(trace, (Trace{"bound"}));
    EXPECT_EQ(click.GetPersistentEventCount(), 1u);
}

TEST(SceneEvent, RemoveListenerByTokenOrByOwnerAndMethod) {
    Trace trace;
    Panel panel(trace);
    SceneEvent<> click;
    auto token = click.AddListener([&] { trace.push_back("by token"); });
    click.AddListener(&panel, &Panel::OnClick);
    click.AddListener([&] { trace.push_back("kept"); });
    EXPECT_TRUE(click.RemoveListener(token));
    EXPECT_TRUE(click.RemoveListener(&panel, &Panel::OnClick));
    // The previous call already took the entry out, so the same request now finds nothing and
    // returns false.
    EXPECT_FALSE(click.RemoveListener(&panel, &Panel::OnClick));
    click.Invoke();
    EXPECT_EQ(trace, (Trace{"kept"}));
}

TEST(SceneEvent, UnsetAndEmptyEntriesArePassedOver) {
    Trace trace;
    SceneEvent<int> changed;
    EXPECT_NO_THROW(changed.Invoke(1));
    // An empty function, a null function pointer and an empty function with a fixed argument still
    // count as entries: the total below is 4 although only one can run.
    changed.AddPersistent(std::function<void(int)>{});
    changed.AddPersistent(static_cast<void (*)(int)>(nullptr));
    changed.AddPersistent(std::function<void(int)>{}, 5);
    changed.AddPersistent([&](int v) { trace.push_back("set " + std::to_string(v)); });
    EXPECT_FALSE(changed.AddListener(std::function<void(int)>{}));
    EXPECT_NO_THROW(changed.Invoke(2));
    EXPECT_EQ(trace, (Trace{"set 2"}));
    EXPECT_EQ(changed.GetPersistentEventCount(), 4u);
}

TEST(SceneEvent, ACopyCarriesTheBindingsButNotTheListenersCodeAdded) {
    Trace trace;
    SceneEvent<> original;
    original.AddPersistent([&] { trace.push_back("bound"); });
    original.AddListener([&] { trace.push_back("added to the original"); });
    SceneEvent<> copy = original;
    copy.Invoke();
    EXPECT_EQ(trace, (Trace{"bound"}));

    trace.clear();
    SceneEvent<> assigned;
    assigned.AddListener([&] { trace.push_back("added to the target"); });
    // Assignment brings over the binding, but neither drops the target's own listener nor imports
    // the original's.
    assigned = original;
    assigned.Invoke();
    EXPECT_EQ(trace, (Trace{"bound", "added to the target"}));
}

TEST(SceneEvent, ChangesDuringInvokeWaitForTheNextInvoke) {
    Trace trace;
    SceneEvent<> click;
    click.AddPersistent([&] {
        trace.push_back("bound");
        // Every Invoke adds one more listener. The second pass shows a single "late" because the
        // listener it adds itself has to wait again.
        click.AddListener([&] { trace.push_back("late"); });
    });
    click.Invoke();
    EXPECT_EQ(trace, (Trace{"bound"}));
    trace.clear();
    click.Invoke();
    EXPECT_EQ(trace, (Trace{"bound", "late"}));
}

TEST(SceneEvent, AFailingOperationIsLoggedAndTheRestStillRun) {
    LogCapture log;
    Trace trace;
    SceneEvent<> click;
    // Persistent operations run first, so this throws before the listener's turn.
    click.AddPersistent([] { throw std::runtime_error("bound op broke"); });
    click.AddListener([&] { trace.push_back("runtime"); });
    EXPECT_NO_THROW(click.Invoke());
    EXPECT_EQ(trace, (Trace{"runtime"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "bound op broke"), 1u);
}

TEST(SceneEvent, RepointingACopysBindingsLeavesTheOriginalAlone) {
    Trace trace;
    SceneEvent<> original;
    original.AddPersistent([&] { trace.push_back("original target"); });
    SceneEvent<> copy = original;
    // The callback receives each stored operation by mutable reference, so assigning to it
    // replaces the copy's callable. With shared storage, the original would report "copied target"
    // too.
    copy.ForEachPersistent(
        [&](std::function<void()>& op) { op = [&] { trace.push_back("copied target"); }; });
    original.Invoke();
    copy.Invoke();
    EXPECT_EQ(trace, (Trace{"original target", "copied target"}));
}

}  // namespace
}  // namespace engine
