/*
 * Tokens and sources share one state, a flag and a callback list: Register appends under a fresh
 * id, Reset erases by that id, and Cancel raises the flag and drains the list.
 */
#include "engine/core/cancellation.h"

#include <algorithm>

#include "engine/core/contain.h"
#include "engine/core/task.h"

namespace engine {

void CancellationRegistration::Reset() {
    // Finds nothing once Cancel has taken the list, so a callback still waiting its turn there
    // runs anyway.
    if (auto state = _state.lock())
        std::erase_if(state->callbacks, [&](const auto& callback) { return callback.id == _id; });
    _state.reset();
    _id = 0;
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw TaskCanceledError();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state || !callback) return {};
    if (_state->canceled) {
        Contain("cancellation callback", callback);
        return {};
    }
    const std::uint64_t id = _state->nextId++;
    _state->callbacks.push_back({id, std::move(callback)});
    return CancellationRegistration(_state, id);
}

void CancellationSource::Cancel() {
    if (_state->canceled) return;
    // Set before the callbacks run, so a nested Cancel returns and a nested Register runs at once.
    _state->canceled = true;
    // Taken out first: a callback commonly ends the very operation that holds its registration.
    auto callbacks = std::move(_state->callbacks);
    _state->callbacks.clear();
    for (auto& callback : callbacks) Contain("cancellation callback", callback.run);
}

}  // namespace engine
