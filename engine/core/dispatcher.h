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
// - Main thread only.
#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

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
        Item(std::function<void()> action, std::shared_ptr<detail::TaskState<void>> done)
            : _action(std::move(action)), _done(std::move(done)) {}
        Item(Item&& other) noexcept;
        Item& operator=(Item&&) = delete;
        ~Item();

        void Run();

      private:
        std::coroutine_handle<> _continuation;
        std::function<void()> _action;
        std::shared_ptr<detail::TaskState<void>> _done;
    };

    Dispatcher();
    void Post(std::coroutine_handle<> continuation);
    void Clear();

    std::vector<Item> _queue;    // runs at the current or next pump
    std::vector<Item> _next;     // actions enqueued during a pump
    std::vector<Item> _running;  // the batch a pump is working through; kept for its capacity
    bool _pumping = false;
};

}  // namespace engine
