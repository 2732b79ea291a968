#include "engine/core/delay.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/process_state.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Matches the routines' waits, so a delay and a WaitForSecondsRealtime of the same length agree.
constexpr double kTimeTolerance = 1e-5;

struct PendingDelay {
    std::uint64_t id;
    double due;
    std::int64_t frame;
    TaskCompletionSource<void> done;
    CancellationRegistration registration;
};

struct DelayStore {
    std::vector<PendingDelay> pending;
    std::uint64_t nextId = 1;
};

DelayStore& Store() {
    // The dispatcher exists first, so its reset runs after this one and drops the continuations
    // that canceling the pending delays queues.
    static DelayStore* store = [] {
        Dispatcher::Main();
        static DelayStore instance;
        AddProcessStateReset("engine::Delay", [] {
            auto dropped = std::move(instance.pending);
            instance.pending.clear();
        });
        return &instance;
    }();
    return *store;
}

}  // namespace

Task<void> Delay(double seconds, CancellationToken cancellation) {
    if (cancellation.IsCancellationRequested()) {
        TaskCompletionSource<void> canceled;
        canceled.SetCanceled();
        return canceled.Task();
    }
    auto& store = Store();
    PendingDelay entry{store.nextId++, Time::unscaledTimeAsDouble() + seconds, Time::frameCount(), {}, {}};
    auto task = entry.done.Task();
    entry.registration = cancellation.Register([id = entry.id] {
        auto& pending = Store().pending;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->id != id) continue;
            auto done = it->done;
            pending.erase(it);
            done.SetCanceled();
            return;
        }
    });
    store.pending.push_back(std::move(entry));
    return task;
}

std::size_t detail::PendingDelayCount() {
    return Store().pending.size();
}

void detail::CompleteDueDelays() {
    auto& pending = Store().pending;
    if (pending.empty()) return;
    const double now = Time::unscaledTimeAsDouble();
    const std::int64_t frame = Time::frameCount();
    std::vector<std::pair<double, TaskCompletionSource<void>>> due;
    std::erase_if(pending, [&](PendingDelay& entry) {
        if (frame <= entry.frame || now + kTimeTolerance < entry.due) return false;
        due.emplace_back(entry.due, entry.done);
        return true;
    });
    // Completing only queues continuations, so the completion order is the order they resume in:
    // by due time, and in the order made among equal ones (the sort is stable).
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [at, done] : due) done.SetResult();
}

}  // namespace engine
