#include "engine/core/process_state.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// State first created inside another module's reset (a component's OnDestroy reaching a service
// for the first time) registers its hook while the reset is running.
TEST(ProcessState, HooksRegisteredOrReplacedDuringAResetAreSafeAndRunNextTime) {
    static int generation = 0;
    const std::string prefix = "process_state_test." + std::to_string(++generation) + ".";
    int late = 0;
    int outerRuns = 0;
    AddProcessStateReset(prefix + "outer", [&] {
        ++outerRuns;
        // Enough new names to move the registry's storage.
        for (int i = 0; i < 64; ++i) AddProcessStateReset(prefix + std::to_string(i), [&late] { ++late; });
        // And replace the hook that is running now.
        AddProcessStateReset(prefix + "outer", [&] { ++outerRuns; });
    });
    ResetProcessState();
    EXPECT_EQ(outerRuns, 1);
    EXPECT_EQ(late, 0) << "hooks added during a reset wait for the next one";
    ResetProcessState();
    EXPECT_EQ(outerRuns, 2);
    EXPECT_EQ(late, 64);
    // Leave nothing that refers to this test's locals.
    for (int i = 0; i < 64; ++i) AddProcessStateReset(prefix + std::to_string(i), nullptr);
    AddProcessStateReset(prefix + "outer", nullptr);
}

}  // namespace
}  // namespace engine
