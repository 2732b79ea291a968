// The main-thread queue: task continuations, and actions handed to the main thread.
//
// Rules it keeps:
// - Pump() runs what is queued in FIFO order. The frame loop calls Dispatcher::Main().Pump() at frame
//   step 7, after the network pumps, so completions from this frame resume in this frame.
// - A continuation posted during a pump runs in that same pump: a chain of awaits settles in one frame.
// - An action enqueued during a pump waits for the next one: an action that enqueues itself runs once
//   per frame instead of keeping the pump busy forever.
// - Enqueue never runs the action inline, even on the main thread: the caller returns first, and the
//   action's task completes after the action ran, carrying its exception.
// - A Pump() from inside a queued item returns at once without running anything.
// - Dropping the queue (process-state reset) runs nothing and leaks nothing: each queued continuation's
//   frame is destroyed, which ends its task canceled, and each queued action's task ends canceled.
// - An action enqueued for an owner (EnqueueFor) is skipped when the owner is gone by its turn.
// - A pump is a dispatch (DispatchScope): an object an action destroys at once is freed after it.
// - Main thread only.
#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/ref.h"

#include "engine/core/task.h"

namespace engine {

class Dispatcher {
  public:
    // Process-wide; created on first use (which registers its process-state reset).
    static Dispatcher& Main();

    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    ~Dispatcher();

    Task<void> Enqueue(std::function<void()> action);
    // An action that belongs to `owner` (a component, or an interface one implements): when the
    // owner is destroyed before the action's turn, the action is skipped and its task ends canceled.
    template <class Owner>
    Task<void> EnqueueFor(Owner* owner, std::function<void()> action) {
        const Ref<Owner> weak(owner);
        if (weak.targetId() == 0)
            throw std::invalid_argument("EnqueueFor needs a live layer object as the owner");
        return EnqueueGuarded([weak] { return weak.IsAlive(); }, std::move(action));
    }
    // Returns the number of queue entries it ran.
    std::size_t Pump();
    bool HasPending() const { return !_queue.empty() || !_next.empty(); }

  private:
    friend class detail::TaskStateBase;

    // One queued entry: a suspended coroutine to resume, or an action with the task it completes.
    // An entry dropped before it ran destroys the frame it holds, or cancels the action's task.
    class Item {
      public:
        explicit Item(std::coroutine_handle<> continuation) : _continuation(continuation) {}
        Item(std::function<void()> action, std::shared_ptr<detail::TaskState<void>> done,
             std::function<bool()> ownerAlive = {})
            : _action(std::move(action)), _ownerAlive(std::move(ownerAlive)), _done(std::move(done)) {}
        Item(Item&& other) noexcept;
        Item& operator=(Item&&) = delete;
        ~Item();

        void Run();

      private:
        std::coroutine_handle<> _continuation;
        std::function<void()> _action;
        std::function<bool()> _ownerAlive;
        std::shared_ptr<detail::TaskState<void>> _done;
    };

    Task<void> EnqueueGuarded(std::function<bool()> ownerAlive, std::function<void()> action);

    Dispatcher();
    void Post(std::coroutine_handle<> continuation);
    void Clear();

    std::vector<Item> _queue;    // runs at the current or next pump
    std::vector<Item> _next;     // actions enqueued during a pump
    std::vector<Item> _running;  // the batch a pump is working through; kept for its capacity
    bool _pumping = false;
};

}  // namespace engine
