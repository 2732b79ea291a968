#include "experiment_framework/hubs/hub_event.h"

#include <vector>

#include "engine/core/process_state.h"

namespace lab::framework::detail {
namespace {

// Filled while static hub members are constructed, so it must itself be a function-local static.
std::vector<std::function<void()>>& HubClears() {
    static std::vector<std::function<void()>> clears;
    return clears;
}

}  // namespace

void TrackHubEvent(std::function<void()> clear) {
    HubClears().push_back(std::move(clear));
}

void EnsureHubReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::AddProcessStateReset("experiment hubs", [] {
        for (const auto& clear : HubClears()) clear();
    });
}

}  // namespace lab::framework::detail
