// Cancellation a caller passes down to async work: a CancellationSource decides, the
// CancellationTokens it hands out carry the request to whatever runs the work (a transfer, a delay).
//
// Rules it keeps:
// - Cancel() is idempotent. The first call runs every registered callback once, at once, in the order
//   registered; a callback registered after that runs at once inside Register.
// - A callback that unregisters itself or others while the callbacks run is safe: they are taken out
//   of the source before any runs.
// - A registration ends when its CancellationRegistration is destroyed or reset, so an operation that
//   finished on its own leaves nothing behind in a long-lived source.
// - An exception from a callback is logged at error level and the other callbacks still run.
// - A default CancellationToken can never be canceled.
// - Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct CancellationState {
    struct Callback {
        std::uint64_t id;
        std::function<void()> run;
    };
    bool canceled = false;
    std::uint64_t nextId = 1;
    std::vector<Callback> callbacks;
};
}  // namespace detail

// Ends one registration when it goes; move-only.
class [[nodiscard]] CancellationRegistration {
  public:
    CancellationRegistration() = default;
    CancellationRegistration(CancellationRegistration&& other) noexcept
        : _state(std::move(other._state)), _id(std::exchange(other._id, 0)) {}
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept {
        if (this != &other) {
            Reset();
            _state = std::move(other._state);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration() { Reset(); }

    void Reset();

  private:
    friend class CancellationToken;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, std::uint64_t id)
        : _state(std::move(state)), _id(id) {}
    std::weak_ptr<detail::CancellationState> _state;
    std::uint64_t _id = 0;
};

class CancellationToken {
  public:
    // A token that is never canceled.
    CancellationToken() = default;

    bool IsCancellationRequested() const { return _state && _state->canceled; }
    bool CanBeCanceled() const { return _state != nullptr; }
    // Throws TaskCanceledError once cancellation was requested: inside a Task coroutine that ends it
    // canceled.
    void ThrowIfCancellationRequested() const;

    // `callback` runs when cancellation is requested (at once when it already was). A token that can
    // never be canceled registers nothing.
    CancellationRegistration Register(std::function<void()> callback) const;

  private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> _state;
};

// Copies share one cancellation.
class CancellationSource {
  public:
    CancellationSource() : _state(std::make_shared<detail::CancellationState>()) {}

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const { return _state->canceled; }
    void Cancel();

  private:
    std::shared_ptr<detail::CancellationState> _state;
};

}  // namespace engine
