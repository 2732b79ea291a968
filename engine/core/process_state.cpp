#include "engine/core/process_state.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Hook {
    std::string name;
    std::function<void()> reset;
};

std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}

std::vector<Hook>& FinalHooks() {
    static std::vector<Hook> hooks;
    return hooks;
}

void Add(std::vector<Hook>& hooks, std::string name, std::function<void()> reset) {
    // One hook per name: state that is created again after a reset must not register twice.
    auto found = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.name == name; });
    if (found != hooks.end()) {
        found->reset = std::move(reset);
        return;
    }
    hooks.push_back(Hook{std::move(name), std::move(reset)});
}

void RunNewestFirst(const std::vector<Hook>& hooks) {
    // A reset may create state that registers or replaces a hook, so walk by position and run a copy.
    for (std::size_t i = hooks.size(); i-- > 0;) {
        std::function<void()> reset = hooks[i].reset;
        if (reset) reset();
    }
}

}  // namespace

void AddProcessStateReset(std::string name, std::function<void()> reset) {
    Add(Hooks(), std::move(name), std::move(reset));
}

void AddFinalProcessStateReset(std::string name, std::function<void()> reset) {
    Add(FinalHooks(), std::move(name), std::move(reset));
}

void ResetProcessState() {
    // Newest first: later modules sit on earlier ones (a scene on the object registry).
    RunNewestFirst(Hooks());
    RunNewestFirst(FinalHooks());
}

}  // namespace engine
