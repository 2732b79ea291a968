#include "engine/core/callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// The field a callback is stored in may change under it while it runs (a dialog's action that sets
// the dialog up again): the running call must finish on the callable it started with.
TEST(Callback, ACallbackThatReplacesOrClearsItsOwnFieldRunsToItsEnd) {
    struct Case {
        const char* why;
        bool clear;  // else replace
    };
    for (const Case c : {Case{"replaced while running", false}, Case{"cleared while running", true}}) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> trace;
        Callback<int> field;
        auto big = std::make_shared<std::string>("captured state");
        field = [&, big](int n) {
            if (c.clear)
                field = nullptr;
            else
                field = [&](int m) { trace.push_back("new " + std::to_string(m)); };
            // Reads its own capture after the field let go of it: still alive.
            trace.push_back(*big + " " + std::to_string(n));
        };
        big.reset();
        field(1);
        field(2);
        if (c.clear) {
            EXPECT_EQ(trace, (std::vector<std::string>{"captured state 1"}));
            EXPECT_FALSE(field);
        } else {
            EXPECT_EQ(trace, (std::vector<std::string>{"captured state 1", "new 2"}));
        }
    }
}

TEST(Callback, EmptyDoesNothingAndCopiesShareOneCallable) {
    Callback<> empty;
    EXPECT_FALSE(empty);
    EXPECT_NO_THROW(empty());
    EXPECT_FALSE(Callback<>(std::function<void()>{})) << "an empty function stores nothing";

    int runs = 0;
    Callback<> original = [&] { ++runs; };
    Callback<> copy = original;
    EXPECT_EQ(copy, original);
    original = [&] { runs += 10; };
    copy();
    EXPECT_EQ(runs, 1) << "assigning the original leaves a copy already taken alone";
}

}  // namespace
}  // namespace engine
