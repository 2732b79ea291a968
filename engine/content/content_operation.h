// The handle of a content operation (a download, a size query, a scene or asset load): what the
// holder reads every frame, waits on, and gives up.
//
// Rules it keeps:
// - A default-constructed handle is the empty handle: it stands for no operation. Reading it is safe
//   (status None, progress 0, no exception, the default result), a completion handler added to it
//   never runs, and a routine or task waiting on it ends at once.
// - Copies share one operation. Release() through any copy invalidates them all; releasing a running
//   operation cancels it (a download stops and its partial files are removed) and its completion
//   handlers never run.
// - An operation completes on the main thread, at frame step 7 (the dispatcher pump): its status,
//   result and exception change there, then its completion handlers run, each contained. A handler
//   added after completion runs at the next pump, never inside AddCompleted.
// - A failure carries an exception whose text says what went wrong ("content bundle 'kidney.bundle'
//   failed its SHA-256 check ..."); Result() is then the default value.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/delegate.h"
#include "engine/core/dispatcher.h"
#include "engine/core/task.h"

namespace engine {

enum class ContentOperationStatus { None, Running, Succeeded, Failed };

std::string_view ToString(ContentOperationStatus status);

template <class T>
class ContentOperation;

namespace content_detail {

struct Unit {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

class OperationStateBase {
  public:
    virtual ~OperationStateBase() = default;

    ContentOperationStatus status = ContentOperationStatus::Running;
    bool released = false;
    std::exception_ptr error;
    // Read lazily while running, so a holder polling every frame sees bytes as they arrive.
    std::function<float()> progress;
    // Stops the work of a running operation when it is released.
    std::function<void()> cancel;
    // Drops what a completed operation holds (a loaded asset's content) when it is released.
    std::function<void()> onRelease;
    TaskCompletionSource<void> done;

    float PercentComplete() const {
        if (released) return 0.0f;
        if (status == ContentOperationStatus::Succeeded) return 1.0f;
        if (status == ContentOperationStatus::Running && progress) {
            float value = progress();
            return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }
        return 0.0f;
    }

    // Each returns false when the operation had already ended or was released.
    bool Succeed() {
        if (released || status != ContentOperationStatus::Running) return false;
        status = ContentOperationStatus::Succeeded;
        Settle();
        return true;
    }
    bool Fail(std::exception_ptr why) {
        if (released || status != ContentOperationStatus::Running) return false;
        status = ContentOperationStatus::Failed;
        error = std::move(why);
        Settle();
        return true;
    }

    void Release() {
        if (released) return;
        released = true;
        const bool running = status == ContentOperationStatus::Running;
        progress = nullptr;
        if (running && cancel) std::exchange(cancel, nullptr)();
        cancel = nullptr;
        if (!running && onRelease) std::exchange(onRelease, nullptr)();
        onRelease = nullptr;
        done.SetCanceled();
        DropHandlers();
    }

  protected:
    virtual void RaiseCompleted() = 0;
    virtual void DropHandlers() = 0;

  private:
    void Settle() {
        progress = nullptr;
        cancel = nullptr;
        RaiseCompleted();
        done.SetResult();
    }
};

template <class T>
class OperationState final : public OperationStateBase,
                             public std::enable_shared_from_this<OperationState<T>> {
  public:
    Stored<T> result{};
    MulticastDelegate<const ContentOperation<T>&> completed;

  protected:
    void RaiseCompleted() override;
    void DropHandlers() override { completed.Clear(); }
};

template <class T>
std::shared_ptr<OperationState<T>> MakeState() {
    return std::make_shared<OperationState<T>>();
}

}  // namespace content_detail

template <class T>
class ContentOperation {
  public:
    using State = content_detail::OperationState<T>;

    // The empty handle.
    ContentOperation() = default;
    explicit ContentOperation(std::shared_ptr<State> state) : _state(std::move(state)) {}

    // Stands for an operation that was not released.
    bool IsValid() const { return _state && !_state->released; }
    ContentOperationStatus Status() const {
        return IsValid() ? _state->status : ContentOperationStatus::None;
    }
    // Ended, or there is nothing to wait for (empty or released).
    bool IsDone() const { return Status() != ContentOperationStatus::Running; }
    bool IsCompleted() const { return IsDone(); }
    float PercentComplete() const { return IsValid() ? _state->PercentComplete() : 0.0f; }
    std::exception_ptr OperationException() const { return IsValid() ? _state->error : nullptr; }
    // The failure's text, "" when there is none.
    std::string ErrorText() const {
        std::exception_ptr error = OperationException();
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown error";
        }
    }

    // The value of a succeeded operation; the default value otherwise.
    const content_detail::Stored<T>& Result() const requires(!std::is_void_v<T>) {
        static const content_detail::Stored<T> none{};
        return IsValid() && _state->status == ContentOperationStatus::Succeeded ? _state->result : none;
    }

    // `handler` runs once, when the operation completes (see the rules above). Adding to an empty or
    // released handle does nothing.
    DelegateToken AddCompleted(std::function<void(const ContentOperation&)> handler) {
        if (!IsValid() || !handler) return {};
        if (_state->status != ContentOperationStatus::Running) {
            Dispatcher::Main()
                .Enqueue([state = _state, handler = std::move(handler)] {
                    if (!state->released) handler(ContentOperation(state));
                })
                .Forget();
            return {};
        }
        return _state->completed.Add(std::move(handler));
    }
    bool RemoveCompleted(DelegateToken token) { return _state && _state->completed.Remove(token); }

    // Completes with the operation (canceled when it is released); an empty handle gives a completed
    // task. For Task coroutines: `co_await handle.Wait();`.
    Task<void> Wait() const {
        if (!_state) return Task<void>::CompletedTask();
        return _state->done.Task();
    }

    void Release() {
        if (_state) _state->Release();
    }

    bool operator==(const ContentOperation& other) const { return _state == other._state; }

  private:
    std::shared_ptr<State> _state;
};

template <class T>
void content_detail::OperationState<T>::RaiseCompleted() {
    completed.Invoke(ContentOperation<T>(this->shared_from_this()));
    completed.Clear();
}

}  // namespace engine
