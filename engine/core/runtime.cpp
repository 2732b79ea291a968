/*
 * Drives the frame loop: Step takes the process's one runtime through a fixed order of stages, and
 * RunFrames, AdvanceSeconds, RunUntil and RunRealTime are loops around it that end once the
 * runtime has quit. The runtime is created on first use and deleted by ResetAll, which runs as a
 * process-state reset hook. Callbacks may destroy components, add hooks or request loads and quits
 * at nearly every point, so the loops walk by index, removals just mark entries, and loads and
 * quits asked for inside a frame wait until its stages are done.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/contain.h"
#include "engine/core/delay.h"
#include "engine/core/dispatcher.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime_internal.h"

namespace engine {

using detail::Lifecycle;

namespace {

std::unique_ptr<Runtime>& Holder() {
    // The object table must outlive the runtime (objects release their slots as they go), so it
    // is created first and destroyed last.
    static std::unique_ptr<Runtime>* runtime = [] {
        // Function-local statics are destroyed in reverse order of construction, so this call has
        // to stay ahead of the holder's declaration.
        detail::Objects();
        static std::unique_ptr<Runtime> holder;
        return &holder;
    }();
    return *runtime;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Both scenes exist from the start, so teardown and LiveComponents can dereference them without a
// null check.
Runtime::Runtime() : _s(std::make_unique<detail::RuntimeState>()) {
    _s->activeScene = std::make_unique<Scene>("", -1);
    _s->persistentScene = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

Runtime::~Runtime() = default;

// Creates the runtime on demand. The hook is registered again after each re-creation; registration
// replaces by name, so repeated resets do not pile up hooks.
Runtime& Runtime::Get() {
    auto& holder = Holder();
    if (!holder) {
        holder.reset(new Runtime());
        AddProcessStateReset("engine.core.runtime", [] { Lifecycle::ResetAll(); });
    }
    return *holder;
}

Runtime* Runtime::Existing() {
    return Holder().get();
}

namespace detail {

RuntimeState& Lifecycle::S() {
    return *Runtime::Get()._s;
}

// Unlike S(), this never creates a runtime. The Remove functions use it so that unregistering
// after a reset does not bring up a new one.
RuntimeState* Lifecycle::SIfExists() {
    Runtime* runtime = Runtime::Existing();
    return runtime ? runtime->_s.get() : nullptr;
}

// Runs the hooks of one stage in registration order. The size is read again on each pass, so a
// hook added for the same stage during the dispatch still runs in it. The depth count keeps Step
// from erasing hooks while a dispatch is on the stack.
void Lifecycle::RunHooks(FrameStage stage, float deltaSeconds) {
    auto& s = S();
    ++s.hookDispatchDepth;
    // A deque keeps each hook in place while hooks added during the dispatch are appended.
    for (std::size_t i = 0; i < s.hooks.size(); ++i) {
        StageHook& hook = s.hooks[i];
        if (hook.removed || hook.stage != stage) continue;
        try {
            hook.hook(deltaSeconds);
        } catch (...) {
            LogContainedException("stage hook '" + s.hooks[i].name + "'", std::current_exception());
        }
    }
    --s.hookDispatchDepth;
}

// Components queued by a Start are reached in this same pass, because the queue is walked by index
// and cleared at the end.
void Lifecycle::RunStarts() {
    auto& s = S();
    for (std::size_t i = 0; i < s.startQueue.size(); ++i) {
        Component* c = s.startQueue[i].Get();
        if (!c) continue;
        // Cleared before the enabled check: a component disabled while it waited leaves the queue
        // with _started still false.
        c->_inStartQueue = false;
        if (c->_started || !c->_enabledState) continue;
        // Set before the call, so a Start that throws is not tried again and the component still
        // gets its updates.
        c->_started = true;
        const Ref<Component> alive(c);
        try {
            c->Start();
        } catch (...) {
            LogContainedException(alive ? Where(*c, "Start") : std::string("Start"),
                                  std::current_exception());
        }
    }
    s.startQueue.clear();
}

// Calls one kind of update on enabled components that have started. RunStarts sits between the
// fixed steps and Update in a frame, so a component it starts gets Update in that frame but
// FixedUpdate in the next one at the earliest.
void Lifecycle::RunList(DispatchList which) {
    auto& s = S();
    std::vector<Component*>& list = which == DispatchList::Update       ? s.updateList
                                    : which == DispatchList::LateUpdate ? s.lateUpdateList
                                                                        : s.fixedUpdateList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !c->_enabledState || !c->_started) continue;
        try {
            switch (which) {
                case DispatchList::Update:
                    c->Update();
                    break;
                case DispatchList::LateUpdate:
                    c->LateUpdate();
                    break;
                case DispatchList::FixedUpdate:
                    c->FixedUpdate();
                    break;
            }
        } catch (...) {
            // A destroyed component's entry has been cleared, so a still-present entry is alive.
            const char* name = which == DispatchList::Update       ? "Update"
                               : which == DispatchList::LateUpdate ? "LateUpdate"
                                                                   : "FixedUpdate";
            LogContainedException(list[i] == c ? Where(*c, name) : std::string(name),
                                  std::current_exception());
        }
    }
}

void Lifecycle::ApplyPendingLoad() {
    auto& s = S();
    if (!s.pendingLoad) return;
    // Taken out of the state before teardown, so a load requested by a destroy callback or by the
    // builder stays pending for a later frame instead of being overwritten here.
    PendingLoad load = std::move(*s.pendingLoad);
    s.pendingLoad.reset();
    TearDownScene(*s.activeScene);
    // Fully gone, memory included, before the new scene is built.
    FreeDestroyed(s);
    s.activeScene = std::make_unique<Scene>(load.name, load.buildIndex);
    Scene& scene = *s.activeScene;
    SuspendActivation();
    Contain("building scene '" + load.name + "'", [&] { load.builder(scene); });
    ResumeActivation();
    // Callbacks run by the activation may have replaced the active scene. Comparing addresses
    // avoids raising the event for a scene that is gone.
    if (s.activeScene.get() == &scene) s.sceneLoaded.Invoke(scene);
}

// Takes a snapshot as Refs, because the callbacks that follow may destroy components or change the
// hierarchy being walked. Callers must check each Ref again before use.
std::vector<Ref<Component>> Lifecycle::LiveComponents(RuntimeState& s) {
    std::vector<Ref<Component>> live;
    for (Scene* scene : {s.activeScene.get(), s.persistentScene.get()})
        for (GameObject* root : scene->GetRootGameObjects())
            Lifecycle::ForEachObject(*root, [&](GameObject& o) {
                for (const auto& c : o.components())
                    if (c->_awoken && !c->_destroying) live.emplace_back(*c);
            });
    return live;
}

// Quit callbacks reach the live components first, while both scenes are intact; teardown follows,
// and quit turns true last.
void Lifecycle::PerformQuit() {
    auto& s = S();
    s.quitRequested = false;
    if (s.quit) return;
    for (const Ref<Component>& ref : LiveComponents(s))
        if (Component* c = ref.Get()) DispatchApplicationEvent(*c, true);
    TearDownScene(*s.activeScene);
    TearDownScene(*s.persistentScene);
    FreeDestroyed(s);
    s.quit = true;
}

void Lifecycle::DispatchApplicationEvent(Component& c, bool quit) {
    // While this scope is open, a callback that destroys its own component at once does not free
    // the memory it is still running in.
    const DispatchScope scope;
    const Ref<Component> alive(c);
    const char* callback = quit ? "OnApplicationQuit" : "OnApplicationPause";
    try {
        if (quit)
            c.OnApplicationQuit();
        else
            c.OnApplicationPause(S().paused);
    } catch (...) {
        LogContainedException(alive ? Where(c, callback) : std::string(callback), std::current_exception());
    }
}

// The holder is emptied last: teardown code that reaches the state through S() would otherwise
// create a second runtime halfway through.
void Lifecycle::ResetAll() {
    Runtime* runtime = Runtime::Existing();
    if (!runtime) return;
    auto& s = *runtime->_s;
    s.tearingDown = true;
    TearDownScene(*s.activeScene);
    TearDownScene(*s.persistentScene);
    for (auto& state : s.routines) StopRoutine(*state);
    FreeDestroyed(s);
    Holder().reset();
}

}  // namespace detail

void Runtime::Step(float deltaSeconds) {
    auto& s = *_s;
    if (s.inFrame) {
        Log::Error("Runtime::Step from inside a frame is refused");
        return;
    }
    if (s.quit) return;
    // Written as a negation so that NaN becomes 0 too, as negative values do. A zero delta still
    // runs a full frame.
    if (!(deltaSeconds >= 0)) deltaSeconds = 0;
    s.inFrame = true;

    // 1
    auto& t = s.time;
    t.unscaledDeltaTime = deltaSeconds;
    t.deltaTime = deltaSeconds * t.timeScale;
    t.unscaledTime += deltaSeconds;
    t.time += t.deltaTime;
    t.virtualRealtime += deltaSeconds;
    ++t.frameCount;
    // 2
    Lifecycle::RunHooks(FrameStage::InputSnapshot, t.deltaTime);
    // 3
    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    // With a fixed delta of 0.02, a frame of 0.05 runs two steps and carries about 0.01 over;
    // another 0.05 then runs three. The 1e-9 keeps rounding from pushing a due step into the next
    // frame. A fixed delta of 0 or less runs none.
    while (t.fixedDeltaTime > 0 && t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
        if (steps >= t.maxFixedSteps) {
            // Drop the whole steps left over; keep the part of a step already accumulated.
            const double fixed = t.fixedDeltaTime;
            // With a limit of 3, a fixed delta of 0.02 and 0.11 accumulated, three steps leave
            // 0.05; floor(2.5) drops two more, and 0.01 stays. Dropped steps do not advance
            // fixedTime.
            t.fixedAccumulator -= std::floor((t.fixedAccumulator + 1e-9) / fixed) * fixed;
            break;
        }
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        Lifecycle::RunList(detail::DispatchList::FixedUpdate);
        Lifecycle::RunHooks(FrameStage::PhysicsStep, t.fixedDeltaTime);
        t.inFixedStep = false;
    }
    // The tolerance can let a step run slightly early, which leaves a tiny negative remainder.
    if (t.fixedAccumulator < 0) t.fixedAccumulator = 0;
    // 4
    Lifecycle::RunHooks(FrameStage::Pointer, t.deltaTime);
    // 5
    Lifecycle::RunStarts();
    // 6
    Lifecycle::RunList(detail::DispatchList::Update);
    // 7
    Lifecycle::RunHooks(FrameStage::Async, t.deltaTime);
    // Delays and the dispatcher come before the routine pass, so a routine already polling a task
    // that finishes here can resume in this frame.
    detail::CompleteDueDelays();
    Contain("dispatcher", [] { Dispatcher::Main().Pump(); });
    // 8
    Lifecycle::RunRoutinePass();
    // 9, 10
    Lifecycle::RunHooks(FrameStage::Tweens, t.deltaTime);
    Lifecycle::RunHooks(FrameStage::Animators, t.deltaTime);
    // 11
    Lifecycle::RunList(detail::DispatchList::LateUpdate);
    // 12
    s.inEndOfFramePhase = true;
    // End-of-frame waits and hooks run ahead of the deferred destroys, so they still see objects
    // due to go this frame. The load comes last, when no stage is left to run on the old scene.
    Lifecycle::RunEndOfFrameWaits();
    Lifecycle::RunHooks(FrameStage::EndOfFrame, t.deltaTime);
    Lifecycle::RunDeferredDestroys();
    Lifecycle::ApplyPendingLoad();
    s.inEndOfFramePhase = false;

    // Entries may shift here because the frame's index walks over these lists have finished.
    Lifecycle::CompactLists();
    Lifecycle::CompactRoutines();
    if (s.hooksNeedCompaction && s.hookDispatchDepth == 0) {
        s.hooksNeedCompaction = false;
        std::erase_if(s.hooks, [](const detail::StageHook& h) { return h.removed; });
        std::erase_if(s.idleWaiters, [](const detail::IdleWaiter& w) { return w.removed; });
    }
    s.inFrame = false;
    // Whatever a scene build destroyed at once after the deferred-destroy step.
    Lifecycle::FreeDestroyed(s);
    // Carries out a quit requested during the frame, now that inFrame is false and the stages are
    // complete.
    if (s.quitRequested) Lifecycle::PerformQuit();
}

void Runtime::RunFrames(int count, float deltaSeconds) {
    for (int i = 0; i < count && !_s->quit; ++i) Step(deltaSeconds);
}

// Advancing 1.0 s with a delta of 0.3 takes three steps of 0.3 and one of about 0.1. A delta that
// is not positive, NaN included, falls back to kDefaultDelta.
void Runtime::AdvanceSeconds(double seconds, float deltaSeconds) {
    if (!(deltaSeconds > 0)) deltaSeconds = kDefaultDelta;
    double remaining = seconds;
    // A tolerance well below one delta, so float deltas summing to the total do not leave a sliver.
    const double sliver = deltaSeconds * 1e-3;
    while (remaining > sliver && !_s->quit) {
        const float step = remaining + sliver >= deltaSeconds ? deltaSeconds : static_cast<float>(remaining);
        Step(step);
        remaining -= step;
    }
}

// The limit counts simulated seconds, not wall-clock time. The condition is tested before the
// limit, so one that already holds runs no frame and one met by the last frame still returns true.
// With a delta of 0.5 and a limit of 1, it is tested up to three times around two frames.
bool Runtime::RunUntil(const std::function<bool()>& done, double maxSeconds, float deltaSeconds) {
    if (!(deltaSeconds > 0)) deltaSeconds = kDefaultDelta;
    double elapsed = 0;
    const double sliver = deltaSeconds * 1e-3;
    while (true) {
        if (done()) return true;
        if (elapsed + sliver >= maxSeconds || _s->quit) return false;
        for (std::size_t i = 0; i < _s->idleWaiters.size(); ++i) {
            auto& waiter = _s->idleWaiters[i];
            if (!waiter.removed) Contain("idle waiter", [&] { waiter.waiter(deltaSeconds); });
        }
        Step(deltaSeconds);
        elapsed += deltaSeconds;
    }
}

// Runs frames paced by the clock and returns how many were stepped. The frame rate is read once,
// so a change made during the loop applies from the next call.
std::int64_t Runtime::RunRealTime(const std::function<bool()>& until, double maxSeconds) {
    auto& t = _s->time;
    auto now = [&] { return t.realtimeSource ? t.realtimeSource() : SteadySeconds(); };
    const int fps = t.targetFrameRate > 0 ? t.targetFrameRate : 60;
    const double frame = 1.0 / fps;
    const double start = now();
    double last = start;
    std::int64_t frames = 0;
    while (!_s->quit) {
        if (until && until()) break;
        const double begin = now();
        if (begin - start >= maxSeconds) break;
        // A stall (debugger, suspended machine) must not turn into one huge simulation step.
        const double delta = std::clamp(begin - last, 0.0, 0.25);
        last = begin;
        Step(static_cast<float>(delta));
        ++frames;
        for (std::size_t i = 0; i < _s->idleWaiters.size(); ++i) {
            // Waiters share what is left of the frame: at 50 fps, a 5 ms step leaves the first
            // about 15 ms and the next whatever remains. A frame that overran skips both the
            // waiters and the sleep.
            const double left = begin + frame - now();
            if (left <= 0) break;
            auto& waiter = _s->idleWaiters[i];
            if (!waiter.removed) Contain("idle waiter", [&] { waiter.waiter(left); });
        }
        const double left = begin + frame - now();
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    return frames;
}

// Inside a frame this just records the request, and Step acts on it at the end; between frames the
// quit happens before this returns.
void Runtime::Quit() {
    if (_s->quit) return;
    _s->quitRequested = true;
    if (!_s->inFrame) Lifecycle::PerformQuit();
}

bool Runtime::hasQuit() const {
    return _s->quit;
}
bool Runtime::isQuitRequested() const {
    return _s->quitRequested || _s->quit;
}

// Notifies components on a change of value; Step itself does not test this flag, so frames still
// advance when called for.
void Runtime::SetApplicationPaused(bool paused) {
    if (_s->paused == paused) return;
    _s->paused = paused;
    for (const Ref<Component>& ref : Lifecycle::LiveComponents(*_s))
        if (Component* c = ref.Get()) Lifecycle::DispatchApplicationEvent(*c, false);
}

bool Runtime::isPaused() const {
    return _s->paused;
}
bool Runtime::isInFrame() const {
    return _s->inFrame;
}
std::size_t Runtime::runningRoutineCount() const {
    return _s->runningRoutines;
}
std::size_t Runtime::pendingInvokeCount() const {
    return _s->pendingInvokes;
}

StageHookId Runtime::AddStageHook(FrameStage stage, std::string name, std::function<void(float)> hook) {
    auto& s = Lifecycle::S();
    const StageHookId id = s.nextHookId++;
    s.hooks.push_back(detail::StageHook{id, stage, std::move(name), std::move(hook)});
    return id;
}

// Marks the hook instead of erasing it, since a hook may remove itself while its function is
// running. The entry, with whatever it captured, stays until a later compaction in Step. Unknown
// ids are ignored.
void Runtime::RemoveStageHook(StageHookId id) {
    auto* s = Lifecycle::SIfExists();
    if (!s) return;
    for (auto& hook : s->hooks)
        if (hook.id == id && !hook.removed) {
            hook.removed = true;
            s->hooksNeedCompaction = true;
        }
}

// Waiters draw ids from the same counter as stage hooks. The argument they receive is the time
// they may take: one delta in RunUntil, the rest of the frame in RunRealTime.
IdleWaiterId Runtime::AddIdleWaiter(std::function<void(double maxSeconds)> waiter) {
    auto& s = Lifecycle::S();
    const IdleWaiterId id = s.nextHookId++;
    s.idleWaiters.push_back(detail::IdleWaiter{id, std::move(waiter)});
    return id;
}

void Runtime::RemoveIdleWaiter(IdleWaiterId id) {
    auto* s = Lifecycle::SIfExists();
    if (!s) return;
    for (auto& waiter : s->idleWaiters)
        if (waiter.id == id && !waiter.removed) {
            waiter.removed = true;
            // Shares the hooks' flag, because Step compacts both containers together.
            s->hooksNeedCompaction = true;
        }
}

}  // namespace engine
