/*
 * Exercises MulticastDelegate through listeners that append to a shared trace, so each expectation
 * states both who ran and in what order. The table covers subscribing and removing before a raise;
 * the later tests change the list during a raise, raise from inside a subscriber, throw from one
 * and compare tokens between delegates. The behavior under test comes from two mechanisms: a raise
 * walks a snapshot of a copy-on-write list, and each registration carries a process-unique id
 * plus, for members, an owner and method key.
 */
#include "engine/core/delegate.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

using Trace = std::vector<std::string>;

// Neither derived from Object nor polymorphic, so a member subscription keeps a plain pointer to
// it, and a listener has to outlive its registrations.
struct Listener {
    Listener(std::string name, Trace& trace) : name(std::move(name)), trace(&trace) {}
    void OnScore(int value) { trace->push_back(name + ":" + std::to_string(value)); }
    void OnScoreAgain(int value) { trace->push_back(name + " again:" + std::to_string(value)); }
    void OnText(const std::string& text) const { trace->push_back(name + ":" + text); }
    std::string name;
    Trace* trace;
};

struct Derived : Listener {
    using Listener::Listener;
};

// One row per rule about who runs: order, duplicates, removal of one registration.
TEST(MulticastDelegate, SubscriptionRules) {
    struct Case {
        const char* why;
        std::function<void(MulticastDelegate<int>&, Listener&, Listener&)> setup;
        Trace expected;
    };
    // Each setup runs on a fresh delegate, which is then raised once with 1, so the expected text
    // ends in 1 unless the subscriber changes the value.
    const Case cases[] = {
        {"no subscriber does nothing", [](auto&, auto&, auto&) {}, {}},
        {"subscription order",
         [](auto& d, auto& a, auto& b) {
             d.Add(&b, &Listener::OnScore);
             d.Add(&a, &Listener::OnScore);
         },
         {"b:1", "a:1"}},
        {"a duplicate runs twice",
         [](auto& d, auto& a, auto&) {
             d.Add(&a, &Listener::OnScore);
             d.Add(&a, &Listener::OnScore);
         },
         {"a:1", "a:1"}},
        {"one unsubscribe removes one of two",
         [](auto& d, auto& a, auto& b) {
             d.Add(&a, &Listener::OnScore);
             d.Add(&b, &Listener::OnScore);
             d.Add(&a, &Listener::OnScore);
             // The search goes from the back, so the third registration is removed and a, b
             // remain; removing the first match would have left b, a.
             EXPECT_TRUE(d.Remove(&a, &Listener::OnScore));
         },
         {"a:1", "b:1"}},
        {"the pair is owner and method: another owner or method is not removed",
         [](auto& d, auto& a, auto& b) {
             d.Add(&a, &Listener::OnScore);
             d.Add(&a, &Listener::OnScoreAgain);
             d.Add(&b, &Listener::OnScore);
             EXPECT_TRUE(d.Remove(&b, &Listener::OnScore));
             EXPECT_FALSE(d.Remove(&b, &Listener::OnScore));
             // OnText has another signature, so the key differs in method type already.
             // OnScoreAgain shares its type with OnScore and is told apart by the bytes of the
             // member pointer.
             EXPECT_FALSE(d.Remove(&a, &Listener::OnText));
         },
         {"a:1", "a again:1"}},
        {"removal by token leaves the duplicate",
         [](auto& d, auto& a, auto&) {
             auto first = d.Add([&a](int v) { a.OnScore(v); });
             // Multiplies by 10 so the trace shows which of the two lambdas survived.
             d.Add([&a](int v) { a.OnScore(v * 10); });
             EXPECT_TRUE(d.Remove(first));
             EXPECT_FALSE(d.Remove(first));
             EXPECT_FALSE(d.Remove(DelegateToken{}));
         },
         {"a:10"}},
        {"an empty callable subscribes nothing",
         [](auto& d, auto&, auto&) { EXPECT_FALSE(d.Add(std::function<void(int)>{})); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Trace trace;
        Listener a("a", trace), b("b", trace);
        MulticastDelegate<int> delegate;
        c.setup(delegate, a, b);
        delegate.Invoke(1);
        EXPECT_EQ(trace, c.expected);
    }
}

TEST(MulticastDelegate, MemberSubscriptionsAcceptBaseMethodsConstMethodsAndConvertedArguments) {
    Trace trace;
    Derived d("d", trace);
    const Listener c("c", trace);
    MulticastDelegate<int> scores;
    // The owner type is deduced as Derived while the method belongs to Listener. Removal has to
    // pass the same owner pointer, since the key compares its address.
    scores.Add(&d, &Listener::OnScore);
    MulticastDelegate<std::string> texts;
    // For a const owner only const methods satisfy the constraint on Add.
    texts.Add(&c, &Listener::OnText);
    scores.Invoke(2);
    texts.Invoke("hi");
    EXPECT_EQ(trace, (Trace{"d:2", "c:hi"}));
    EXPECT_TRUE(scores.Remove(&d, &Listener::OnScore));
    EXPECT_TRUE(texts.Remove(&c, &Listener::OnText));
    EXPECT_EQ(scores.Count() + texts.Count(), 0u);
}

// Changes during a raise take effect at the next raise; the current one runs on its snapshot.
TEST(MulticastDelegate, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
    Trace trace;
    Listener a("a", trace), b("b", trace), late("late", trace);
    MulticastDelegate<int> delegate;
    delegate.Add([&](int) {
        trace.push_back("first");
        // The raise still holds the old list, so this removal copies it and changes the copy; the
        // Add below then works on that copy in place.
        delegate.Remove(&b, &Listener::OnScore);
        delegate.Add(&late, &Listener::OnScore);
    });
    delegate.Add(&b, &Listener::OnScore);
    delegate.Invoke(1);
    EXPECT_EQ(trace, (Trace{"first", "b:1"}));

    trace.clear();
    delegate.Invoke(2);
    // The second raise adds late once more, but its snapshot was taken with a single late
    // registration, so late runs once.
    EXPECT_EQ(trace, (Trace{"first", "late:2"}));
}

TEST(MulticastDelegate, NestedRaisesRunTheCurrentList) {
    Trace trace;
    MulticastDelegate<int> delegate;
    delegate.Add([&](int depth) {
        trace.push_back("enter " + std::to_string(depth));
        // The inner raise runs the whole list for depth 0 before the outer one reaches its second
        // subscriber, which is why second 0 comes before second 1. The depth check ends the
        // recursion.
        if (depth > 0) delegate.Invoke(depth - 1);
    });
    delegate.Add([&](int depth) { trace.push_back("second " + std::to_string(depth)); });
    delegate.Invoke(1);
    EXPECT_EQ(trace, (Trace{"enter 1", "enter 0", "second 0", "second 1"}));
}

TEST(MulticastDelegate, AFailingSubscriberIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    Trace trace;
    MulticastDelegate<> delegate;
    delegate.Add([&] { trace.push_back("before"); });
    delegate.Add([] { throw std::runtime_error("subscriber broke"); });
    delegate.Add([&] { trace.push_back("after"); });
    EXPECT_NO_THROW(delegate.Invoke());
    EXPECT_EQ(trace, (Trace{"before", "after"}));
    // Each subscriber is contained on its own, so one exception gives one log entry and the loop
    // goes on.
    EXPECT_EQ(log.Count(LogLevel::Error, "subscriber broke"), 1u);
}

TEST(MulticastDelegate, AnEmptyDelegateDoesNothingAndTokensAreUniqueAcrossDelegates) {
    MulticastDelegate<> empty;
    EXPECT_NO_THROW(empty.Invoke());
    MulticastDelegate<> one, other;
    auto token = one.Add([] {});
    other.Add([] {});
    // Both delegates hold just their first registration; with ids counted per delegate the two
    // tokens would be equal, and this would remove the wrong one.
    EXPECT_FALSE(other.Remove(token));
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_TRUE(one.Remove(token));
    one.Add([] {});
    one.Clear();
    EXPECT_EQ(one.Count(), 0u);
}

}  // namespace
}  // namespace engine
