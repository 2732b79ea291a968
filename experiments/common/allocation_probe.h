// The heap allocations this thread has made so far, counted by the experiments' test binaries
// (allocation_probe_test.cpp replaces operator new there). Tests read it before and after the frames
// they check.
#pragma once

namespace lab::experiments {

long long ThreadAllocationCount();

}  // namespace lab::experiments
