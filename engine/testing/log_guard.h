// Fails the running test on every error-level log line it did not expect. An update that throws is
// caught by the frame loop and logged, so without this a test that never reads the log passes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"

namespace engine::testing {

class LogGuard {
  public:
    // Error lines containing `fragment` are allowed; Verify fails unless at least one was written.
    void ExpectError(std::string_view fragment);
    // Adds a test failure for each unexpected error line (its text shown) and for each expected
    // fragment no line contained, then starts over with nothing captured or expected.
    void Verify();

    const LogCapture& capture() const { return _capture; }

  private:
    LogCapture _capture;
    std::vector<std::string> _expected;
};

}  // namespace engine::testing
