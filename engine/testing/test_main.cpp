// Test entry point of every test binary: each test starts and ends with clean process-wide
// state, and the console log stays quiet unless LAB_LOG_VERBOSE is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/testing/journal.h"

namespace {

class ResetBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::ResetProcessState();
        engine::testing::Journal().clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { engine::ResetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::SetConsoleEnabled(std::getenv("LAB_LOG_VERBOSE") != nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return RUN_ALL_TESTS();
}
