// Builders of small screens for the browser front end's tests: the interface tests' own, reachable
// from a fixture on the shared engine harness.
#pragma once

#include "engine/ui/ui_test_fixture.h"

namespace lab::testing {

struct WebTestUi : engine::testing::UiTest {
    using UiTest::Box;
    using UiTest::Label;
    using UiTest::MakeButton;
    using UiTest::MakeCanvas;
};

}  // namespace lab::testing
