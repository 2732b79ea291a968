// Internal to engine/core: the frame loop's state and the lifecycle operations that object.cpp,
// scene.cpp, transform.cpp, routine.cpp and runtime.cpp share. Other modules use the public
// headers only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/dispatch_scope.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine::detail {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    double virtualRealtime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int maxFixedSteps = 10;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    std::int64_t frameCount = 0;
    std::function<double()> realtimeSource;
    double realtimeOrigin = 0;
    std::function<DateTime()> nowSource;
};

struct RoutineState {
    std::uint64_t id = 0;
    std::uint64_t order = 0;
    Component* host = nullptr;
    std::coroutine_handle<Routine::promise_type> handle;
    RoutineWaitKind kind = RoutineWaitKind::None;
    double due = 0;  // Seconds / RealSeconds: when the wait resolves
    double key = 0;  // ordering among routines due in the same pass
    std::int64_t waitFrame = 0;
    std::function<bool()> predicate;
    std::uint64_t awaitedRoutine = 0;
    std::uint32_t serial = 0;  // bumped at every wait, so a stale due entry is recognised
    bool running = false;
    bool stopRequested = false;
    bool done = false;
};

struct InvokeEntry {
    Component* host = nullptr;
    std::function<void()> action;
    double due = 0;
    std::int64_t frame = 0;
    std::uint64_t order = 0;
    bool done = false;
};

struct DueEntry {
    double key;
    std::uint64_t order;
    RoutineState* routine;  // null for a delayed call
    std::uint32_t index;    // delayed call position
    std::uint32_t serial;
    bool operator<(const DueEntry& o) const { return key != o.key ? key < o.key : order < o.order; }
};

struct StageHook {
    StageHookId id;
    FrameStage stage;
    std::string name;
    std::function<void(float)> hook;
    bool removed = false;
};

struct IdleWaiter {
    IdleWaiterId id;
    std::function<void(double)> waiter;
    bool removed = false;
};

struct RegisteredScene {
    std::string name;
    SceneBuilder builder;
};

struct PendingLoad {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};

enum class DispatchList : std::uint8_t { Update, LateUpdate, FixedUpdate };

struct RuntimeState {
    TimeState time;

    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> persistentScene;
    std::vector<RegisteredScene> registry;
    SceneResolver resolver;
    std::optional<PendingLoad> pendingLoad;
    MulticastDelegate<Scene&> sceneLoaded;

    std::vector<Component*> updateList;
    std::vector<Component*> lateUpdateList;
    std::vector<Component*> fixedUpdateList;
    bool listsNeedCompaction = false;
    std::size_t contactListeners = 0;
    std::vector<Ref<Component>> startQueue;

    std::vector<Ref<GameObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    // Destroyed at once inside a frame or a dispatch: unreachable, freed by FreeDestroyed.
    std::vector<std::unique_ptr<Component>> destroyedComponents;
    std::vector<std::unique_ptr<GameObject>> destroyedObjects;

    int activationSuspended = 0;
    std::vector<Ref<GameObject>> pendingActivation;

    std::vector<std::unique_ptr<RoutineState>> routines;
    std::unordered_map<std::uint64_t, RoutineState*> routineById;
    std::uint64_t nextRoutineId = 1;
    std::uint64_t nextOrder = 1;
    std::vector<InvokeEntry> invokes;
    std::vector<DueEntry> due;
    std::vector<RoutineState*> endOfFrameScratch;
    int routinePassDepth = 0;
    bool routinesNeedCompaction = false;
    bool invokesNeedCompaction = false;
    bool routineEnded = false;
    bool endOfFrameWaiting = false;
    std::size_t runningRoutines = 0;
    std::size_t pendingInvokes = 0;

    std::deque<StageHook> hooks;
    std::deque<IdleWaiter> idleWaiters;
    std::uint64_t nextHookId = 1;
    bool hooksNeedCompaction = false;
    int hookDispatchDepth = 0;

    std::deque<InstantiateRemapper> remappers;

    bool inFrame = false;
    bool inEndOfFramePhase = false;
    bool quitRequested = false;
    bool quit = false;
    bool paused = false;
    bool tearingDown = false;
};

// Everything that needs the private parts of objects, components, scenes and the runtime.
struct Lifecycle {
    static RuntimeState& S();
    static RuntimeState* SIfExists();

    // Objects and components
    static std::unique_ptr<GameObject> NewObject(std::string name, Scene& scene);
    static GameObject& AddRoot(Scene& scene, std::unique_ptr<GameObject> object);
    static GameObject& CreateObject(std::string name, Scene& scene, GameObject* parent);
    // Places a detached tree under `parent` (or at the root of `scene`) and settles its
    // active-in-hierarchy flags without running callbacks.
    static GameObject& Insert(std::unique_ptr<GameObject> object, GameObject* parent, Scene& scene);
    static void AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child);
    static void CopyObjectState(const GameObject& original, GameObject& copy);
    static std::size_t ChildCount(const GameObject& object) { return object._children.size(); }
    static GameObject& ChildAt(const GameObject& object, std::size_t i) { return *object._children[i]; }
    static void SetSceneRecursive(GameObject& object, Scene& scene);
    // Counts moves of objects from one scene to another (never reset), for SceneManager::moveCount.
    static inline std::uint64_t sceneMoves = 0;
    static void Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    static void RefreshActive(GameObject& object);
    static void ActivateComponents(GameObject& object);
    static void EnableComponent(Component& component);
    static void DisableComponent(Component& component);
    static void SuspendActivation();
    static void ResumeActivation();
    static void QueueDestroy(GameObject& object);
    static void QueueDestroy(Component& component);
    static void DestroyObjectNow(GameObject& object);
    static void DestroyComponentNow(Component& component);
    static void RunDeferredDestroys();
    // The memory of a destroyed object or component: freed at once, or kept until FreeDestroyed
    // while a frame or a dispatch may still be inside it. Either way Refs read null from here on.
    static void Release(std::unique_ptr<GameObject> object);
    static void Release(std::unique_ptr<Component> component);
    static void FreeDestroyed(RuntimeState& s);
    static void ReleaseFromLists(Component& component);
    static void CompactLists();
    static void Reparent(GameObject& object, GameObject* newParent, int siblingIndex);
    static std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    static void TearDownScene(Scene& scene);
    static void DestroyTrees(std::vector<Ref<GameObject>>& roots);
    // DestroyTrees in two halves: every callback, then the unlinking and release.
    static void RunDestroyCallbacks(std::vector<Ref<GameObject>>& roots);
    static void UnlinkAndRelease(std::vector<Ref<GameObject>>& roots);
    // As ForEachObject, not entering a subtree the end-of-frame pass has already destroyed.
    static void ForEachStaying(GameObject& root, const std::function<void(GameObject&)>& visit);
    static std::vector<Ref<Component>> LiveComponents(RuntimeState& s);
    static void MarkEnded(RoutineState& state);
    static void ForEachObject(GameObject& root, const std::function<void(GameObject&)>& visit);
    static std::string Where(const Component& component, const char* callback);

    // Routines and delayed calls
    static RoutineHandle StartRoutine(Component& host, Routine routine);
    static void StopRoutine(RoutineState& state);
    static void StopRoutines(Component& host);
    static void CancelInvokes(Component& host);
    static void ResumeRoutine(RoutineState& state);
    static void RunRoutinePass();
    static void RunEndOfFrameWaits();
    static void CompactRoutines();
    static bool IsRoutineRunning(std::uint64_t id);

    // Frame
    static void RunHooks(FrameStage stage, float deltaSeconds);
    static void RunStarts();
    static void RunList(DispatchList list);
    static void ApplyPendingLoad();
    static void PerformQuit();
    static void DispatchApplicationEvent(Component& component, bool quit);
    static void ResetAll();
};

}  // namespace engine::detail
