#include "engine/core/dispatcher.h"

#include <exception>
#include <utility>

#include "engine/core/contain.h"
#include "engine/core/dispatch_scope.h"
#include "engine/core/process_state.h"

namespace engine {

Dispatcher::Item::Item(Item&& other) noexcept
    : _continuation(std::exchange(other._continuation, {})),
      _action(std::move(other._action)),
      _ownerAlive(std::move(other._ownerAlive)),
      _done(std::move(other._done)) {}

Dispatcher::Item::~Item() {
    if (_continuation) _continuation.destroy();
    if (_done) _done->TryCancel();
}

void Dispatcher::Item::Run() {
    if (_continuation) {
        // Taken first: the frame may finish and free itself inside resume().
        auto continuation = std::exchange(_continuation, {});
        Contain("Task continuation", [&] { continuation.resume(); });
        return;
    }
    auto action = std::move(_action);
    auto done = std::move(_done);
    if (_ownerAlive && !_ownerAlive()) {
        done->TryCancel();
        return;
    }
    try {
        action();
    } catch (...) {
        done->TryFault(std::current_exception());
        return;
    }
    done->TrySucceed();
}

Dispatcher& Dispatcher::Main() {
    static Dispatcher instance;
    return instance;
}

Dispatcher::Dispatcher() {
    AddFinalProcessStateReset("engine::Dispatcher", [this] { Clear(); });
}

Dispatcher::~Dispatcher() {
    Clear();
}

Task<void> Dispatcher::Enqueue(std::function<void()> action) {
    return EnqueueGuarded({}, std::move(action));
}

Task<void> Dispatcher::EnqueueGuarded(std::function<bool()> ownerAlive, std::function<void()> action) {
    auto done = std::make_shared<detail::TaskState<void>>();
    (_pumping ? _next : _queue).emplace_back(std::move(action), done, std::move(ownerAlive));
    return detail::TaskAccess::Make<void>(std::move(done));
}

void Dispatcher::Post(std::coroutine_handle<> continuation) {
    _queue.emplace_back(continuation);
}

std::size_t Dispatcher::Pump() {
    if (_pumping) return 0;
    const DispatchScope scope;
    _pumping = true;
    std::size_t ran = 0;
    while (!_queue.empty()) {
        // Entries posted while this batch runs land in _queue and form the next batch of this pump.
        _running.swap(_queue);
        for (auto& item : _running) {
            item.Run();
            ++ran;
        }
        _running.clear();
    }
    _queue.swap(_next);
    _pumping = false;
    return ran;
}

void Dispatcher::Clear() {
    // Destroying an entry can post more (a destroyed frame cancels its task, whose awaiters are then
    // queued), so drop until nothing is left.
    while (!_queue.empty() || !_next.empty()) {
        std::vector<Item> dropped;
        dropped.swap(_queue);
        for (auto& item : _next) dropped.push_back(std::move(item));
        _next.clear();
        dropped.clear();
    }
}

}  // namespace engine
