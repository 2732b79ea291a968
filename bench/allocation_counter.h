// Every benchmark program counts the heap allocations of the whole process, so a benchmark can
// show that a steady frame makes none: read the count before and after the frames it times.
#pragma once

namespace bench {

long long AllocationCount();

}  // namespace bench
