// Waiting on the frame clock from async work: Delay and the time-out wrapper.
//
// Rules it keeps:
// - Delays count the frame loop's unscaled time (Time::unscaledTime), so a paused game (time scale 0)
//   does not stop a network time-out, and tests drive them with Step/AdvanceSeconds, never the wall
//   clock.
// - A delay completes in the first frame whose time reaches its due time, and never in the frame it
//   was made in: a delay of 0 s or less completes in the next frame. Due delays complete at frame
//   step 7, after the network pumps and before the dispatcher drain, so a reply that arrives in the
//   frame a time-out runs out still wins.
// - A canceled delay ends canceled at once and leaves nothing pending. A process-state reset cancels
//   every pending delay.
// - Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/cancellation.h"
#include "engine/core/task.h"

namespace engine {

Task<void> Delay(double seconds, CancellationToken cancellation = {});

// Thrown by WithTimeout when the time ran out first.
class TimeoutError : public std::runtime_error {
  public:
    explicit TimeoutError(double seconds)
        : std::runtime_error("no outcome within " + std::to_string(seconds) + " s") {}
};

namespace detail {
std::size_t PendingDelayCount();
// Frame step 7: completes the delays that are due.
void CompleteDueDelays();
}  // namespace detail

// The outcome of `task` when it completes within `seconds`; otherwise WithTimeout faults with
// TimeoutError and cancels `cancelOnExpiry`, so the operation behind the task (a transfer given that
// source's token) stops instead of running on unseen. Without a source the task keeps running.
template <class T>
Task<T> WithTimeout(Task<T> task, double seconds,
                    std::optional<CancellationSource> cancelOnExpiry = std::nullopt) {
    CancellationSource timer;
    const std::size_t first = co_await WhenAny(task, Delay(seconds, timer.Token()));
    if (first == 0) {
        timer.Cancel();
        if constexpr (std::is_void_v<T>) {
            co_await task;
            co_return;
        } else {
            co_return co_await task;
        }
    }
    if (cancelOnExpiry) cancelOnExpiry->Cancel();
    throw TimeoutError(seconds);
}

}  // namespace engine
