// Counts a number from one value to another over a duration on a host component (counters,
// gauges, the thermometer readout), optionally in whole numbers rounded half to even.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace lab::framework::Utility {

class NumberLerp {
  public:
    NumberLerp() = delete;

    // A duration of 0 or less reports `num2` and completes inside this call. The routine belongs to
    // `host`: it stops with it, and the caller may stop it through the host.
    static engine::RoutineHandle Run(engine::Component& host, float num1, float num2, float duration,
                                     std::function<void(float)> onUpdate, std::function<void()> onComplete,
                                     bool wholeNumbers);
};

}  // namespace lab::framework::Utility
