/*
 * Checks captured log lines against a list of expected fragments, reporting mismatches as
 * non-fatal test failures so that one pass shows them all.
 */
#include "engine/testing/log_guard.h"

#include <gtest/gtest.h>

namespace engine::testing {

void LogGuard::ExpectError(std::string_view fragment) {
    _expected.emplace_back(fragment);
}

void LogGuard::Verify() {
    std::vector<bool> met(_expected.size(), false);
    for (const LogLine& line : _capture.Lines()) {
        if (line.level != LogLevel::Error) continue;
        bool expected = false;
        for (std::size_t i = 0; i < _expected.size(); ++i) {
            // The search goes on after a match: one line can meet several fragments, and one
            // fragment can cover many lines.
            if (line.text.find(_expected[i]) != std::string::npos) {
                met[i] = true;
                expected = true;
            }
        }
        if (!expected) ADD_FAILURE() << "unexpected error in the log: " << line.text;
    }
    for (std::size_t i = 0; i < _expected.size(); ++i) {
        if (!met[i]) ADD_FAILURE() << "expected an error in the log containing: " << _expected[i];
    }
    _capture.Clear();
    _expected.clear();
}

}  // namespace engine::testing
