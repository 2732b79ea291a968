// The routine scheduler and delayed calls (frame steps 8 and 12).
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/runtime_internal.h"

namespace engine {

using detail::Lifecycle;

namespace {
// Frame times are sums of float deltas; a wait that lands on a frame boundary must not slip a frame.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

// A Routine is the sole owner of an unstarted coroutine frame, so the old frame is destroyed and
// `other` is left empty. Without the self check, moving a routine onto itself would destroy the
// frame it should keep.
Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

// StartRoutine takes the handle away through Release, so what is freed here is a frame that was
// never started.
Routine::~Routine() {
    if (_handle) _handle.destroy();
}

bool RoutineHandle::IsRunning() const {
    return _id != 0 && Lifecycle::IsRoutineRunning(_id);
}

namespace detail {

// The wait records the current frame and IsDue asks for a later one: issued in frame 7, it
// resolves in frame 8 at the earliest. The new serial makes a due entry collected for an earlier
// wait stale.
void RoutineWaitFrame(RoutineState& state) {
    auto& s = Lifecycle::S();
    state.kind = RoutineWaitKind::NextFrame;
    state.waitFrame = s.time.frameCount;
    state.key = s.time.time;
    ++state.serial;
}

void RoutineWaitSeconds(RoutineState& state, double seconds, bool realtime) {
    auto& s = Lifecycle::S();
    const double now = realtime ? s.time.unscaledTime : s.time.time;
    state.kind = realtime ? RoutineWaitKind::RealSeconds : RoutineWaitKind::Seconds;
    // At time 1.0 a wait of 0.5 s is due at 1.5. A negative wait is due in the past, and waitFrame
    // still holds it back to the next frame.
    state.due = now + seconds;
    state.key = state.due;
    state.waitFrame = s.time.frameCount;
    ++state.serial;
}

void RoutineWaitEndOfFrame(RoutineState& state) {
    auto& s = Lifecycle::S();
    // No sort key is set, because RunEndOfFrameWaits resumes in start order without sorting.
    state.kind = RoutineWaitKind::EndOfFrame;
    // Issued before this frame's end-of-frame step: this frame; otherwise the next one.
    state.waitFrame = s.inFrame && !s.inEndOfFramePhase ? s.time.frameCount : s.time.frameCount + 1;
    ++state.serial;
    s.endOfFrameWaiting = true;
}

void RoutineWaitUntil(RoutineState& state, std::function<bool()> done) {
    auto& s = Lifecycle::S();
    state.kind = RoutineWaitKind::Until;
    state.predicate = std::move(done);
    state.waitFrame = s.time.frameCount;
    state.key = s.time.time;
    ++state.serial;
}

void RoutineWaitRoutine(RoutineState& state, std::uint64_t routineId) {
    auto& s = Lifecycle::S();
    state.kind = RoutineWaitKind::Routine;
    // Kept as an id, not a pointer: CompactRoutines may free the awaited state first, and an id
    // that is no longer found counts as ended.
    state.awaitedRoutine = routineId;
    state.waitFrame = s.time.frameCount;
    state.key = s.time.time;
    ++state.serial;
}

bool RoutineStopPending(const RoutineState& state) {
    return state.stopRequested || state.done;
}

std::uint64_t StartNestedRoutine(RoutineState& state, Routine&& nested) {
    // Returning before the move leaves `nested` owning its frame, so the caller's temporary
    // destroys it unstarted.
    if (!state.host || RoutineStopPending(state)) return 0;
    return Lifecycle::StartRoutine(*state.host, std::move(nested)).id();
}

// Settles the counters once, whichever of StopRoutine and ResumeRoutine gets here first. The
// coroutine frame is left to DestroyFrame.
void Lifecycle::MarkEnded(RoutineState& state) {
    if (state.done) return;
    auto& s = Lifecycle::S();
    state.done = true;
    if (state.host && state.host->_routineCount) --state.host->_routineCount;
    // The host may be freed while the body runs on to its next await (it destroyed it at once).
    state.host = nullptr;
    --s.runningRoutines;
    s.routineEnded = true;
    s.routinesNeedCompaction = true;
}

namespace {

void DestroyFrame(RoutineState& state) {
    // The handle leaves the state first, so a destructor that reaches this routine again finds
    // nothing to resume or destroy. The predicate goes before the frame because its captures may
    // refer to the routine's locals.
    auto handle = std::exchange(state.handle, {});
    state.predicate = nullptr;
    // Destroying the frame runs the destructors of the routine's locals, which may do anything.
    if (handle) Contain("routine teardown", [&] { handle.destroy(); });
}

}  // namespace

RoutineHandle Lifecycle::StartRoutine(Component& host, Routine routine) {
    auto handle = routine.Release();
    if (!handle) {
        Log::Error("StartRoutine on '" + host.name() + "': the routine was already started or moved from");
        return {};
    }
    if (!host._gameObject->_activeInHierarchy || host._destroying) {
        Log::Error("Routine couldn't be started because the game object '" + host.name() + "' is inactive");
        // Release took the frame away from the Routine, so a refused start has to destroy it here.
        handle.destroy();
        return {};
    }
    auto& s = S();
    auto owned = std::make_unique<RoutineState>();
    RoutineState& state = *owned;
    state.id = s.nextRoutineId++;
    state.order = s.nextOrder++;
    state.host = &host;
    state.handle = handle;
    // Registration is complete before the body runs: the first co_await reads promise.state, and a
    // body that stops its host's routines must be found in s.routines.
    handle.promise().state = &state;
    s.routines.push_back(std::move(owned));
    s.routineById.emplace(state.id, &state);
    ++host._routineCount;
    ++s.runningRoutines;
    const RoutineHandle result(state.id);
    ResumeRoutine(state);
    return result;
}

// Runs one step, up to the next wait or the end. While `running` is set StopRoutine puts off the
// teardown, so the promise can still be read after resume() returns.
void Lifecycle::ResumeRoutine(RoutineState& state) {
    state.kind = RoutineWaitKind::None;
    state.predicate = nullptr;
    state.running = true;
    state.handle.resume();
    state.running = false;
    auto& promise = state.handle.promise();
    // Logged before MarkEnded clears the host, so the line can name it. A routine stopped during
    // this step has no host left and is logged as plain "routine".
    if (promise.error) {
        std::exception_ptr error = std::exchange(promise.error, nullptr);
        const std::string where =
            state.host && !state.stopRequested ? Where(*state.host, "routine") : std::string("routine");
        LogContainedException(where, error);
    }
    if (state.handle.done() || state.stopRequested || state.done) {
        MarkEnded(state);
        DestroyFrame(state);
    }
}

void Lifecycle::StopRoutine(RoutineState& state) {
    if (state.done) return;
    // Marking comes first, so IsRunning turns false at once even when the teardown has to wait.
    MarkEnded(state);
    // A routine that stops itself (or whose host goes away from inside it) is torn down once it
    // has suspended, never under its own feet.
    if (state.running) {
        state.stopRequested = true;
        return;
    }
    DestroyFrame(state);
}

void Lifecycle::StopRoutines(Component& host) {
    auto& s = S();
    for (std::size_t i = 0; i < s.routines.size() && host._routineCount > 0; ++i) {
        RoutineState& state = *s.routines[i];
        if (!state.done && state.host == &host) StopRoutine(state);
    }
}

void Lifecycle::CancelInvokes(Component& host) {
    auto& s = S();
    // Only the calls pending now: dropping one runs its captures' destructors, which may schedule
    // more (and move the entries).
    const std::size_t count = s.invokes.size();
    for (std::size_t i = 0; i < count; ++i) {
        InvokeEntry& entry = s.invokes[i];
        if (entry.done || entry.host != &host) continue;
        // Marked, not erased: a running pass refers to entries by index, and CompactRoutines
        // removes them later.
        entry.done = true;
        // The local dies at the end of the iteration, after the counters are settled, so the
        // captures' destructors see correct counts.
        std::function<void()> dropped = std::move(entry.action);
        s.invokes[i].action = nullptr;
        --host._invokeCount;
        --s.pendingInvokes;
        s.invokesNeedCompaction = true;
    }
}

bool Lifecycle::IsRoutineRunning(std::uint64_t id) {
    auto* s = SIfExists();
    if (!s) return false;
    auto it = s->routineById.find(id);
    // An ended routine stays in the map until compaction, so a missing id and a done state both
    // mean it has ended.
    return it != s->routineById.end() && !it->second->done;
}

namespace {

bool IsDue(RoutineState& state, const TimeState& time) {
    switch (state.kind) {
        case RoutineWaitKind::NextFrame:
            return time.frameCount > state.waitFrame;
        // Both tests matter: a wait of 0 s passes on time at once and is held back by the frame.
        // With the tolerance, a due time of 0.05 is met at 0.049995.
        case RoutineWaitKind::Seconds:
            return time.frameCount > state.waitFrame && time.time + kTimeTolerance >= state.due;
        case RoutineWaitKind::RealSeconds:
            return time.frameCount > state.waitFrame && time.unscaledTime + kTimeTolerance >= state.due;
        case RoutineWaitKind::Until: {
            if (time.frameCount <= state.waitFrame) return false;
            // Marked running so that a predicate which stops its own routine (deactivates the host,
            // say) is not freed, with the frame it refers to, while it is still being called.
            state.running = true;
            bool due = false;
            try {
                due = state.predicate();
            } catch (...) {
                LogContainedException(
                    state.host ? Lifecycle::Where(*state.host, "routine wait") : "routine wait",
                    std::current_exception());
                // `running` is still set, so this marks the routine as ended and leaves the frame
                // to the DestroyFrame below, when the predicate is off the stack.
                Lifecycle::StopRoutine(state);
            }
            state.running = false;
            if (state.done) {
                DestroyFrame(state);
                return false;
            }
            return due;
        }
        case RoutineWaitKind::Routine:
            return !Lifecycle::IsRoutineRunning(state.awaitedRoutine);
        case RoutineWaitKind::None:
        case RoutineWaitKind::EndOfFrame:
            return false;
    }
    return false;
}

bool Resumable(const RoutineState& state) {
    return !state.done && !state.running && state.handle;
}

}  // namespace

// Collects all that is due, then sorts and runs it, so a wait armed by a resumed routine is not in
// this list. The depth count holds off CompactRoutines, which would free states and shift the
// invoke indices held in s.due.
void Lifecycle::RunRoutinePass() {
    auto& s = S();
    ++s.routinePassDepth;
    s.routineEnded = false;
    s.due.clear();
    for (std::size_t i = 0; i < s.routines.size(); ++i) {
        RoutineState* state = s.routines[i].get();
        if (Resumable(*state) && IsDue(*state, s.time) && Resumable(*state))
            s.due.push_back({state->key, state->order, state, 0, state->serial});
    }
    for (std::size_t i = 0; i < s.invokes.size(); ++i) {
        const InvokeEntry& entry = s.invokes[i];
        if (!entry.done && s.time.frameCount > entry.frame && s.time.time + kTimeTolerance >= entry.due)
            s.due.push_back({entry.due, entry.order, nullptr, static_cast<std::uint32_t>(i), 0});
    }
    // Routines waiting alike come out in order already; sorting then is wasted work each frame.
    if (!std::is_sorted(s.due.begin(), s.due.end())) std::sort(s.due.begin(), s.due.end());
    for (std::size_t k = 0; k < s.due.size(); ++k) {
        const DueEntry due = s.due[k];
        if (due.routine) {
            // An earlier entry may have stopped this routine, or it may have moved on to another
            // wait, which the changed serial shows.
            if (Resumable(*due.routine) && due.routine->serial == due.serial) ResumeRoutine(*due.routine);
            continue;
        }
        InvokeEntry& entry = s.invokes[due.index];
        if (entry.done) continue;
        // Retired before the call, so a CancelInvokes from inside the action skips it and the
        // counters do not drop twice.
        entry.done = true;
        s.invokesNeedCompaction = true;
        --s.pendingInvokes;
        Component* host = entry.host;
        --host->_invokeCount;
        // Moved out first: the call may add delayed calls, which can move the entries.
        std::function<void()> action = std::move(entry.action);
        entry.action = nullptr;
        const Ref<Component> alive(host);
        try {
            action();
        } catch (...) {
            // The call itself may have destroyed its host.
            LogContainedException(alive ? Where(*alive.Get(), "Invoke") : std::string("Invoke"),
                                  std::current_exception());
        }
    }
    // A routine waiting on one that ended during this pass continues in this pass.
    while (s.routineEnded) {
        // Cleared before the scan so that an ending inside it brings another round. If A waits on
        // B and B on C, the end of C resumes B, and the end of B resumes A, even when A sits
        // earlier in the list.
        s.routineEnded = false;
        for (std::size_t i = 0; i < s.routines.size(); ++i) {
            RoutineState& state = *s.routines[i];
            if (Resumable(state) && state.kind == RoutineWaitKind::Routine &&
                !IsRoutineRunning(state.awaitedRoutine))
                ResumeRoutine(state);
        }
    }
    --s.routinePassDepth;
    CompactRoutines();
}

// Works from a snapshot and tests each routine again before resuming it, since one resumed earlier
// may have stopped it. A routine waiting on one that ends here continues at the next
// RunRoutinePass.
void Lifecycle::RunEndOfFrameWaits() {
    auto& s = S();
    ++s.routinePassDepth;
    s.endOfFrameScratch.clear();
    for (auto& state : s.routines)
        if (Resumable(*state) && state->kind == RoutineWaitKind::EndOfFrame &&
            state->waitFrame <= s.time.frameCount)
            s.endOfFrameScratch.push_back(state.get());
    for (std::size_t i = 0; i < s.endOfFrameScratch.size(); ++i) {
        RoutineState& state = *s.endOfFrameScratch[i];
        if (Resumable(state) && state.kind == RoutineWaitKind::EndOfFrame &&
            state.waitFrame <= s.time.frameCount)
            ResumeRoutine(state);
    }
    --s.routinePassDepth;
}

void Lifecycle::CompactRoutines() {
    auto& s = S();
    if (s.routinePassDepth > 0) return;
    if (s.routinesNeedCompaction) {
        s.routinesNeedCompaction = false;
        // Ids go first, while the states they point to still exist. A stopped routine that is
        // still running keeps its state, because ResumeRoutine uses it after the step returns.
        for (auto& state : s.routines)
            if (state->done && !state->running) s.routineById.erase(state->id);
        std::erase_if(s.routines,
                      [](const std::unique_ptr<RoutineState>& st) { return st->done && !st->running; });
    }
    if (s.invokesNeedCompaction) {
        s.invokesNeedCompaction = false;
        std::erase_if(s.invokes, [](const InvokeEntry& e) { return e.done; });
    }
}

}  // namespace detail
}  // namespace engine
