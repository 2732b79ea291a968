// The lines test components and callbacks write as things happen, so a test compares the whole
// sequence at once ("a.Awake", "a.OnEnable", ...). Every test starts with it empty (the test main
// clears it after the process-state reset, so lines written while a reset tears scenes down stay
// readable to the test that reset).
#pragma once

#include <string>
#include <vector>

namespace engine::testing {

std::vector<std::string>& Journal();

// The lines so far, leaving the journal empty.
std::vector<std::string> TakeJournal();

}  // namespace engine::testing
