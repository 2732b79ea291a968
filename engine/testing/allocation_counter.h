// Counts heap allocations, so a benchmark or a test can show that a steady frame makes none: read
// a count before and after the frames it checks. A program that links the `engine_allocation_counter`
// object library gets counting replacements of the global allocation functions; every allocation
// still goes to malloc and every release to free, so the sanitizers see matching pairs.
#pragma once

namespace engine::testing {

// The whole process's allocations so far (a benchmark's worker threads included).
long long AllocationCount();
// This thread's allocations so far (a test's own, whatever other threads do beside it).
long long ThreadAllocationCount();

}  // namespace engine::testing
