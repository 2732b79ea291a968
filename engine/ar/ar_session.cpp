/*
 * Keeps a single process-wide record of the simulated AR world and turns it into component events
 * once per frame. Simulator and engine calls mostly just edit that record; the frame pass then
 * compares it with what each observer last reported and raises events for the differences.
 * Observers, finders and cameras enter the record's lists when enabled and leave when disabled, so
 * a frame never searches the scenes. The record is created on first use, together with its reset
 * and frame hook. PlaceContent is the exception that raises its events inside the call.
 */
#include "engine/ar/ar_session.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ar/ar_camera.h"
#include "engine/ar/ar_simulator.h"
#include "engine/ar/image_target_observer.h"
#include "engine/ar/register_ar_types.h"
#include "engine/ar/surface_finder.h"
#include "engine/core/object.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/serial/type_registry.h"

namespace engine {

namespace {

struct ARState {
    bool engineInitialized = true;
    int shutdowns = 0;
    int initializations = 0;
    // The transparent comparator lets find and count take a string_view without building a string.
    std::set<std::string, std::less<>> shownTargets;
    std::optional<Vector3> hitPoint;
    // Empty means the device has not answered, so pending checks keep waiting.
    std::optional<ARSessionState> availability = ARSessionState::Ready;
    ARSessionState sessionState = ARSessionState::None;
    bool authoringToolPlayMode = false;
    std::vector<TaskCompletionSource<ARSessionState>> pendingChecks;

    // Enabled components, in the order they were enabled.
    std::vector<Ref<ImageTargetObserver>> observers;
    std::vector<Ref<SurfaceFinder>> finders;
    std::vector<Ref<ARCamera>> cameras;

    // Reused every frame so a steady AR frame allocates nothing.
    std::vector<Ref<ImageTargetObserver>> observerScratch;
    std::vector<Ref<SurfaceFinder>> finderScratch;
};

std::unique_ptr<ARState>& Slot() {
    static std::unique_ptr<ARState> slot;
    return slot;
}

void RunFrame();

// The hook is installed only when the record is created, so AR costs a frame nothing until
// something asks for this state.
ARState& State() {
    auto& slot = Slot();
    if (!slot) {
        slot = std::make_unique<ARState>();
        AddProcessStateReset("engine.ar", [] { Slot().reset(); });
        Runtime::AddStageHook(FrameStage::InputSnapshot, "engine.ar.frame", [](float) { RunFrame(); });
    }
    return *slot;
}

// Components leaving during a process reset must not create the state again.
ARState* Existing() {
    return Slot().get();
}

template <class T>
void Unlist(std::vector<Ref<T>>& list, const T& component) {
    // Dead references are swept out along with the component that is leaving.
    std::erase_if(list, [&](const Ref<T>& ref) { return ref.Get() == &component || !ref.IsAlive(); });
}

template <class T>
void List(std::vector<Ref<T>>& list, T& component) {
    // A finder listed twice would raise its hit test twice in one frame.
    if (std::none_of(list.begin(), list.end(), [&](const Ref<T>& ref) { return ref.Get() == &component; }))
        list.emplace_back(component);
}

bool Tracking(const ARState& s) {
    if (!s.engineInitialized) return false;
    return std::any_of(s.cameras.begin(), s.cameras.end(), [](const Ref<ARCamera>& ref) {
        const ARCamera* camera = ref.Get();
        return camera != nullptr && camera->isActiveAndEnabled();
    });
}

}  // namespace

struct ARFrame {
    static void Run(ARState& s) {
        if (s.availability && !s.pendingChecks.empty()) {
            s.sessionState = *s.availability;
            // The loop runs over a local list, so a check added while results are delivered cannot
            // disturb it and waits for the next frame. The session state is already set, so code
            // resumed by a result reads the new one.
            auto checks = std::move(s.pendingChecks);
            s.pendingChecks.clear();
            for (auto& check : checks) check.SetResult(*s.availability);
        }

        // Sampled once for the whole pass: a handler that shuts the engine down or disables the
        // camera changes tracking from the next frame on.
        const bool tracking = Tracking(s);
        // Handlers may enable or disable observers, which edits the live list, so the loop walks a
        // copy. An observer enabled by a handler gets its first look next frame.
        s.observerScratch.assign(s.observers.begin(), s.observers.end());
        for (const Ref<ImageTargetObserver>& ref : s.observerScratch) {
            // A handler may have destroyed or disabled a later observer: it is skipped then.
            ImageTargetObserver* observer = ref.Get();
            if (observer == nullptr || !observer->isActiveAndEnabled()) continue;
            const bool inView = tracking && s.shownTargets.count(observer->targetName) > 0;
            // Only a change raises an event: a target shown for three frames gives one found event
            // in the first and nothing in the other two.
            if (inView == observer->_tracked) continue;
            // Stored before the event, so a handler that disables this observer leaves the flag
            // cleared by OnDisable.
            observer->_tracked = inView;
            if (inView)
                observer->OnTargetFound.Invoke();
            else
                observer->OnTargetLost.Invoke();
        }

        // The point is read after the target events, so a handler above can still set or clear it
        // for this frame.
        if (!tracking || !s.hitPoint) return;
        const HitTestResult hit{*s.hitPoint, Quaternion::identity()};
        s.finderScratch.assign(s.finders.begin(), s.finders.end());
        for (const Ref<SurfaceFinder>& ref : s.finderScratch) {
            SurfaceFinder* finder = ref.Get();
            if (finder == nullptr || !finder->isActiveAndEnabled()) continue;
            // Recorded before the event, so handlers find the finder's last hit already up to
            // date.
            finder->_lastHit = hit;
            finder->_lastHitFrame = Time::frameCount();
            finder->OnAutomaticHitTest.Invoke(hit);
        }
    }
};

namespace {
void RunFrame() {
    if (ARState* s = Existing()) ARFrame::Run(*s);
}
}  // namespace

std::string_view ToString(ARSessionState state) {
    switch (state) {
        case ARSessionState::None:
            return "None";
        case ARSessionState::CheckingAvailability:
            return "CheckingAvailability";
        case ARSessionState::Unsupported:
            return "Unsupported";
        case ARSessionState::NeedsInstall:
            return "NeedsInstall";
        case ARSessionState::Installing:
            return "Installing";
        case ARSessionState::Ready:
            return "Ready";
        case ARSessionState::SessionInitializing:
            return "SessionInitializing";
        case ARSessionState::SessionTracking:
            return "SessionTracking";
    }
    // Reached only by a value outside the enumerators.
    return "None";
}

// ---- session and engine ----

ARSessionState ARSession::state() {
    return State().sessionState;
}

// Each call made while the state is undetermined adds its own entry, and one frame completes them
// all with the same answer. If SetSessionState intervenes, waiting checks still complete and
// overwrite the state with the device's answer.
Task<ARSessionState> ARSession::CheckAvailability() {
    ARState& s = State();
    if (s.sessionState != ARSessionState::None && s.sessionState != ARSessionState::CheckingAvailability)
        return Task<ARSessionState>::FromResult(s.sessionState);
    s.sessionState = ARSessionState::CheckingAvailability;
    s.pendingChecks.emplace_back();
    return s.pendingChecks.back().Task();
}

// Raises nothing itself; the next frame pass reports the losses. If Initialize follows before that
// pass, observers see no change and get neither a lost nor a found event.
void ImageTargetEngine::Shutdown() {
    ARState& s = State();
    ++s.shutdowns;
    s.engineInitialized = false;
}

void ImageTargetEngine::Initialize() {
    ARState& s = State();
    ++s.initializations;
    s.engineInitialized = true;
}

bool ImageTargetEngine::isInitialized() {
    return State().engineInitialized;
}

int ImageTargetEngine::shutdownCount() {
    return State().shutdowns;
}

int ImageTargetEngine::initializeCount() {
    return State().initializations;
}

bool IsAuthoringToolPlayMode() {
    return State().authoringToolPlayMode;
}

// ---- simulator ----

void ARSimulator::ShowTarget(std::string_view targetName) {
    State().shownTargets.emplace(targetName);
}

void ARSimulator::HideTarget(std::string_view targetName) {
    auto& shown = State().shownTargets;
    if (auto it = shown.find(targetName); it != shown.end()) shown.erase(it);
}

bool ARSimulator::IsTargetShown(std::string_view targetName) {
    const auto& shown = State().shownTargets;
    return shown.find(targetName) != shown.end();
}

std::vector<std::string> ARSimulator::shownTargets() {
    const auto& shown = State().shownTargets;
    return {shown.begin(), shown.end()};
}

void ARSimulator::SetHitTestPoint(Vector3 worldPosition) {
    State().hitPoint = worldPosition;
}

void ARSimulator::ClearHitTestPoint() {
    State().hitPoint.reset();
}

std::optional<Vector3> ARSimulator::hitTestPoint() {
    return State().hitPoint;
}

// Raises the placement event at once on each active finder and returns how many there were, or 0
// without tracking or a surface point.
int ARSimulator::PlaceContent() {
    ARState& s = State();
    if (!Tracking(s) || !s.hitPoint) return 0;
    int placed = 0;
    // A local copy, not the frame's scratch list: an automatic hit-test handler may call this
    // while the frame is still walking that list.
    const std::vector<Ref<SurfaceFinder>> finders = s.finders;
    for (const Ref<SurfaceFinder>& ref : finders) {
        SurfaceFinder* finder = ref.Get();
        if (finder == nullptr || !finder->isActiveAndEnabled()) continue;
        ++placed;
        finder->OnContentPlaced.Invoke();
    }
    return placed;
}

void ARSimulator::SetAvailability(std::optional<ARSessionState> answer) {
    State().availability = answer;
}

// Setting None makes the next availability check ask the device again; a determined state makes it
// complete immediately.
void ARSimulator::SetSessionState(ARSessionState state) {
    State().sessionState = state;
}

void ARSimulator::SetAuthoringToolPlayMode(bool playMode) {
    State().authoringToolPlayMode = playMode;
}

bool ARSimulator::isTracking() {
    return Tracking(State());
}

// ---- components ----

Camera* ARCamera::camera() const {
    return GetComponent<Camera>();
}

ARCamera* ARCamera::main() {
    ARCamera* first = nullptr;
    for (ARCamera* camera : FindObjectsOfType<ARCamera>(true)) {
        if (camera->isActiveAndEnabled()) return camera;
        if (first == nullptr) first = camera;
    }
    return first;
}

void ARCamera::Awake() {
    if (GetComponent<Camera>() == nullptr) gameObject().AddComponent<Camera>();
}

void ARCamera::OnEnable() {
    ++_enableCount;
    List(State().cameras, *this);
}

void ARCamera::OnDisable() {
    ++_disableCount;
    if (ARState* s = Existing()) Unlist(s->cameras, *this);
}

void ImageTargetObserver::OnEnable() {
    List(State().observers, *this);
}

// Clears the flag without a lost event. If the observer is enabled again while its target is still
// in view, the next frame raises found again.
void ImageTargetObserver::OnDisable() {
    _tracked = false;
    if (ARState* s = Existing()) Unlist(s->observers, *this);
}

void SurfaceFinder::OnEnable() {
    List(State().finders, *this);
}

// The last hit and its frame number are left as they were.
void SurfaceFinder::OnDisable() {
    if (ARState* s = Existing()) Unlist(s->finders, *this);
}

void RegisterArTypes(TypeRegistry& registry) {
    registry.RegisterComponent<ImageTargetObserver>("ImageTargetObserver");
    registry.RegisterComponent<ARCamera>("ARCamera");
    registry.RegisterComponent<SurfaceFinder>("SurfaceFinder");
}

}  // namespace engine
