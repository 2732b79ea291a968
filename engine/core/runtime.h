// The frame loop: the heart of the platform layer.
//
// One frame, in this order (tests rely on it):
//   1  advance time (Time::deltaTime, frameCount)
//   2  InputSnapshot hooks
//   3  fixed steps of Time::fixedDeltaTime: FixedUpdate of every component, then the PhysicsStep
//      hooks (which also deliver trigger and collision callbacks); repeated per due step
//   4  Pointer hooks (collider pointer callbacks, interface events)
//   5  Start of components not yet started (also those added during this step)
//   6  Update
//   7  Async hooks (network pumps), then the delays that are due, then Dispatcher::Main().Pump()
//   8  routines and delayed calls that are due, by due time, then start order
//   9  Tweens hooks
//   10 Animators hooks
//   11 LateUpdate
//   12 end of frame: end-of-frame waits, EndOfFrame hooks, deferred destroys (disable first, then
//      destroy), then a pending scene load, then a pending quit
// Update, LateUpdate and FixedUpdate run in the order the components were added.
//
// Rules it keeps:
// - Every dispatch is contained: an exception from a callback, routine, hook or delayed call is
//   logged at error level and the frame goes on.
// - A steady frame allocates nothing: dispatch lists and scratch vectors are reused, entries of
//   destroyed components are compacted at the end of the frame.
// - Frames do not nest: Step from inside a frame is refused with an error line.
// - All state here (scenes, registry, hooks, routines, time) is process-wide and cleared by
//   ResetProcessState, which first tears the scenes down with their disable and destroy callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class FrameStage : std::uint8_t {
    InputSnapshot,
    PhysicsStep,
    Pointer,
    Async,
    Tweens,
    Animators,
    EndOfFrame
};

using StageHookId = std::uint64_t;
using IdleWaiterId = std::uint64_t;

namespace detail {
struct RoutineState;
struct RuntimeState;
struct Lifecycle;
}  // namespace detail

class Runtime {
  public:
    static constexpr float kDefaultDelta = 0.01f;

    static Runtime& Get();
    ~Runtime();

    // One frame of `deltaSeconds` unscaled time.
    void Step(float deltaSeconds = kDefaultDelta);
    void RunFrames(int count, float deltaSeconds = kDefaultDelta);
    // Frames of `deltaSeconds` until `seconds` of unscaled time have passed (the last frame may be
    // shorter so the total is exact).
    void AdvanceSeconds(double seconds, float deltaSeconds = kDefaultDelta);
    // Frames until `done` holds (checked before each frame) or `maxSeconds` of frame time passed;
    // before each frame the idle waiters may block for up to one delta of wall time, so transfers
    // on real sockets can progress. Returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds, float deltaSeconds = kDefaultDelta);
    // The real-time loop: frames at Time::targetFrameRate() (60 by default), delta measured on the
    // real-time clock, idle time spent in the idle waiters and then asleep. Ends on Quit, when
    // `until` holds, or after `maxSeconds` of real time. Returns the number of frames run.
    std::int64_t RunRealTime(const std::function<bool()>& until = {},
                             double maxSeconds = std::numeric_limits<double>::infinity());

    // Quit callbacks to every live component, then the scenes are torn down and the loop ends.
    // Requested inside a frame it happens at the end of that frame.
    void Quit();
    bool hasQuit() const;
    bool isQuitRequested() const;
    // OnApplicationPause(paused) to every live component, on a change only.
    void SetApplicationPaused(bool paused);
    bool isPaused() const;

    bool isInFrame() const;
    std::size_t runningRoutineCount() const;
    std::size_t pendingInvokeCount() const;

    // Hooks run in the order added, each contained. `deltaSeconds` is the frame's scaled delta
    // (PhysicsStep: the fixed delta).
    static StageHookId AddStageHook(FrameStage stage, std::string name, std::function<void(float)> hook);
    static void RemoveStageHook(StageHookId id);
    // Blocks for up to `maxSeconds` of wall time while it has pending work (a network pump);
    // returns at once when it has none.
    static IdleWaiterId AddIdleWaiter(std::function<void(double maxSeconds)> waiter);
    static void RemoveIdleWaiter(IdleWaiterId id);

  private:
    friend struct detail::Lifecycle;

    Runtime();
    static Runtime* Existing();

    std::unique_ptr<detail::RuntimeState> _s;
};

}  // namespace engine
