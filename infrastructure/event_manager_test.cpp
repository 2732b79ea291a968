#include "infrastructure/event_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lab {
namespace {

struct Recorder : IEventListener {
    Recorder(std::string name, std::vector<std::string>& calls) : name(std::move(name)), calls(calls) {}
    void OnEvent(const IEvent& e) override {
        const auto* coin = dynamic_cast<const CoinEvent*>(&e);
        calls.push_back(name + (coin ? ":" + std::to_string(coin->amount) : ":other"));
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
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3"}));
}

TEST_F(EventBus, ADestroyedListenerIsSkipped) {
    Recorder b("b", calls);
    {
        Recorder gone("gone", calls);
        bus.Register(gone);
        bus.Register(b);
    }
    bus.Propagate(CoinEvent(5));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:5"}));
    EXPECT_EQ(bus.ListenerCount(), 1u);
}

TEST_F(EventBus, PropagateWithoutListenersDoesNothing) {
    EXPECT_NO_THROW(bus.Propagate(CoinEvent(0)));
}

}  // namespace
}  // namespace lab
