// The fixture for tests of screens and scenes built on the platform layer alone: every engine type
// registered, scene documents found by name, frames at a fixed delta, the UI compared with golden
// snapshots, and the test failed on any error-level log line it did not expect.
//
//     class DoorTest : public engine::testing::EngineTest {};
//
//     TEST_F(DoorTest, OpensWhenTapped) {
//         engine::Templates::Instantiate("templates/Door");
//         Step();
//         ASSERT_TRUE(engine::UiDriver::Click("Door/OpenButton"));
//         ASSERT_TRUE(RunUntil([] { return engine::UiDriver::Find("Door/Open") != nullptr; }));
//         ExpectSnapshot("engine/ui/testdata/door_open.txt");
//     }
//
//     TEST_F(DoorTest, AJammedDoorSaysSo) {
//         ExpectError("door jammed");  // the test fails if this line is not logged
//         ...
//     }
//
// A fixture that overrides SetUp or TearDown calls this class's first.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/core/object.h"
#include "engine/testing/log_guard.h"
#include "engine/testing/test_support.h"

namespace engine::testing {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Frames of 0.01 s.
    static void Step(int frames = 1);
    // Frames until `seconds` of frame time have passed.
    static void Advance(double seconds);
    // Frames until `done` holds or `maxSeconds` of frame time have passed; whether it held.
    static bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10.0);

    // Lets the test pass an error-level line containing `fragment`, and fails it unless one came.
    void ExpectError(std::string_view fragment) { _log.ExpectError(fragment); }
    // Every line logged since the test began (or since the last VerifyLog).
    const LogCapture& log() const { return _log.capture(); }
    // The check TearDown makes, made now: fails on unexpected error lines and on expected ones that
    // never came, then starts over.
    void VerifyLog() { _log.Verify(); }

    // Compares what the screen shows (UiDriver::Snapshot, logical text) with the golden file at
    // `golden` (relative to the repository root). With LAB_UPDATE_GOLDEN set, writes the file instead.
    static void ExpectSnapshot(const std::filesystem::path& golden);

  private:
    LogGuard _log;
};

// The tree under `root` as text for a golden file: per object (indented by depth) its name, layer and
// active flag, then each component's registered type and every field with a wire form, as JSON. Two
// documents that build the same tree give the same text.
std::string DescribeTree(const GameObject& root);

// The golden-file comparison itself: a failure shows both texts, line by line.
::testing::AssertionResult MatchesGolden(const std::string& actual, const std::filesystem::path& golden);

}  // namespace engine::testing
