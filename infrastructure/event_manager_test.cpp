/*
 * Pins down who hears an event, in which order, and what happens when the set of listeners changes
 * while an event is being delivered. Plain listeners write their calls into a shared list and may
 * then run a reaction that alters the bus or throws. The last part uses engine components, where a
 * destroyed object's memory must outlast the walk.
 */
#include "infrastructure/event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"

namespace lab {
namespace {

// The call is recorded before the reaction runs, so a listener that throws still shows up in the
// list. A CoinEvent of 20 sent to a gives "a:20"; another event gives "a:other".
struct Recorder : IEventListener {
    Recorder(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
    void OnEvent(const IEvent& e) override {
        const auto* coin = dynamic_cast<const CoinEvent*>(&e);
        std::string call = name;
        if (coin) {
            call += ':';
            call += std::to_string(coin->amount);
        } else {
            call += ":other";
        }
        calls.push_back(call);
        if (reaction) reaction();
    }
    std::string name;
    std::vector<std::string>& calls;
    std::function<void()> reaction;
};

struct OtherEvent : IEvent {};

class EventBus : public ::testing::Test {
  protected:
    EventManager bus;
    std::vector<std::string> calls;
};

TEST_F(EventBus, CallsEachListenerOnceInRegistrationOrder) {
    Recorder a("a", calls), b("b", calls);
    bus.Register(a);
    bus.Register(b);
    bus.Register(a);  // twice has no effect
    bus.Propagate(CoinEvent(20));
    bus.Propagate(OtherEvent{});
    EXPECT_EQ(calls, (std::vector<std::string>{"a:20", "b:20", "a:other", "b:other"}));

    calls.clear();
    // Registering again appends, so a loses its first place and now follows b.
    bus.Unregister(a);
    bus.Register(a);
    bus.Propagate(CoinEvent(0));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:0", "a:0"}));
}

TEST_F(EventBus, ChangesDuringAWalkNeitherBreakItNorRaise) {
    Recorder a("a", calls), b("b", calls), c("c", calls), late("late", calls);
    bus.Register(a);
    bus.Register(b);
    bus.Register(c);
    // a removes itself and c, and adds a new listener: b still runs, c does not, late waits.
    a.reaction = [&] {
        // a removes itself while its own OnEvent is still running, which the walk has to survive.
        bus.Unregister(a);
        bus.Unregister(c);
        bus.Register(late);
    };
    EXPECT_NO_THROW(bus.Propagate(CoinEvent(1)));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1"}));

    calls.clear();
    bus.Propagate(CoinEvent(2));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "late:2"}));
}

TEST_F(EventBus, ListenerErrorEndsTheWalkAndReachesTheRaiser) {
    Recorder a("a", calls), b("b", calls);
    a.reaction = [] { throw std::runtime_error("listener failed"); };
    bus.Register(a);
    bus.Register(b);
    EXPECT_THROW(bus.Propagate(CoinEvent(3)), std::runtime_error);
    // a was recorded before it threw, and b was never reached.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3"}));
}

TEST_F(EventBus, ADestroyedListenerIsSkipped) {
    Recorder b("b", calls);
    {
        Recorder gone("gone", calls);
        bus.Register(gone);
        bus.Register(b);
    }
    // The entry of the dead listener is still in the list here, as nothing has swept it since;
    // ListenerCount leaves it out and gives 1.
    bus.Propagate(CoinEvent(5));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:5"}));
    EXPECT_EQ(bus.ListenerCount(), 1u);
}

// A screen listens while enabled; an earlier listener destroys a later screen at once mid-walk.
struct ScreenListener final : engine::Component, IEventListener {
    IEventManager* bus = nullptr;
    std::vector<std::string>* calls = nullptr;
    std::function<void()> reaction;
    // Counts destructor runs across all instances, so the test sets it to 0 before use.
    static inline int freed = 0;
    ~ScreenListener() override { ++freed; }
    void OnEnable() override {
        // The bus is still null when the component is first added, so that enable registers
        // nothing.
        if (bus) bus->Register(*this);
    }
    void OnDisable() override {
        if (bus) bus->Unregister(*this);
    }
    void OnEvent(const IEvent&) override {
        calls->push_back(name());
        if (reaction) reaction();
    }
};

TEST_F(EventBus, AListenerDestroyedAtOnceDuringAWalkIsNotCalledNorFreedUnderIt) {
    ScreenListener::freed = 0;
    auto make = [&](const char* name) -> ScreenListener& {
        auto& screen = engine::GameObject::Create(name).AddComponent<ScreenListener>();
        screen.bus = &bus;
        screen.calls = &calls;
        // Switching off and on runs OnEnable again, now with the bus set, and that registers the
        // screen.
        screen.SetEnabled(false);
        screen.SetEnabled(true);
        return screen;
    };
    auto& first = make("first");
    engine::Ref<ScreenListener> second(make("second"));
    first.reaction = [&] {
        // Runs inside the walk, before the second screen's turn: it must count as dead at once
        // while its destructor has not run.
        engine::Object::DestroyImmediate(second->gameObject());
        EXPECT_EQ(ScreenListener::freed, 0);
    };
    bus.Propagate(CoinEvent(1));
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(ScreenListener::freed, 0) << "the raiser may still be inside it";
    // The walk is over, so this step may run the delayed destructor.
    engine::Runtime::Get().Step();
    EXPECT_EQ(ScreenListener::freed, 1) << "freed at the frame's deferred-destroy step";
    EXPECT_EQ(bus.ListenerCount(), 1u);
    // Leaves while the bus still exists.
    engine::Object::DestroyImmediate(first.gameObject());
}

TEST_F(EventBus, PropagateWithoutListenersDoesNothing) {
    EXPECT_NO_THROW(bus.Propagate(CoinEvent(0)));
}

}  // namespace
}  // namespace lab
