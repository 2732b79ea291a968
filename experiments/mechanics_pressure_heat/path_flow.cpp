/*
 * Moves pooled items along a cached polyline in timed shots, with one template serving both flow
 * kinds through self(). Awake or a later OnEnable builds the pool and path; a trigger resets the
 * shot counters and sets isRunning. From then on Update does all the work each frame: it advances
 * the clock, releases due items, moves those in flight and hides arrivals. The shot ends there
 * too, once every release has been counted and nothing is travelling.
 */
#include "experiments/mechanics_pressure_heat/path_flow.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"

namespace lab::mechanics_pressure_heat {

namespace {

// Serves both as the smallest divisor in PositionAt and as the length below which DirectionAt
// reports no direction.
constexpr float kShortestSegment = 0.00001f;
constexpr float kShortestPath = 0.0001f;
constexpr float kDirectionProbe = 0.01f;

}  // namespace

template <class Self>
void PathFlow<Self>::Describe(engine::Fields<PathFlow>& f) {
    f.Field("points", &PathFlow::points);
    f.Field("speed", &PathFlow::speed);
    f.Field("spawnInterval", &PathFlow::spawnInterval);
    f.Field("orientToPath", &PathFlow::orientToPath);
    f.Field("upHint", &PathFlow::upHint);
    f.Field("playback", &PathFlow::playback);
    f.Field("playOnStart", &PathFlow::playOnStart);
    f.Field("startDelay", &PathFlow::startDelay);
    f.Operation("TriggerOnce", &PathFlow::TriggerOnce);
    f.Operation("StartRun", &PathFlow::StartRun);
}

template <class Self>
void PathFlow<Self>::TriggerOnce() {
    if (!_initialized) {
        // A flag, not a count: several early triggers start a single shot.
        _pendingTrigger = true;
        return;
    }
    StartShot();
    isRunning = true;
}

// Doesn't check for a pool; without one the flag is set, but Update returns early until
// _initialized holds.
template <class Self>
void PathFlow<Self>::StartRun() {
    StartShot();
    isRunning = true;
}

template <class Self>
void PathFlow<Self>::Stop(bool clear) {
    isRunning = false;
    // Without clearing, items keep their active flag and place, frozen because Update returns at
    // once; the next StartShot hides them.
    if (clear) HideAll();
}

template <class Self>
void PathFlow<Self>::Awake() {
    InitializePool();
    if (playOnStart) StartRun();
    if (_pendingTrigger && _initialized) {
        _pendingTrigger = false;
        StartRun();
    }
}

// Second chance for a trigger that Awake couldn't serve. The pending flag is dropped only after
// the pool exists, so a failed attempt can be repeated at the next enable.
template <class Self>
void PathFlow<Self>::OnEnable() {
    if (!_pendingTrigger) return;
    if (!_initialized) InitializePool();
    if (!_initialized) return;
    _pendingTrigger = false;
    StartRun();
}

template <class Self>
void PathFlow<Self>::InitializePool() {
    if (_initialized) return;
    if (!self().Template()) {
        if (!_warnedTemplate) {
            _warnedTemplate = true;
            engine::Log::Warning(std::string(Self::kName) + ": no " + Self::kTemplateName +
                                 ", the flow waits for one");
        }
        return;
    }
    BuildPathCache();
    pool.clear();
    // A negative setting would turn into a huge size_t in the reserve below.
    const int size = std::max(self().PoolSize(), 0);
    pool.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        engine::GameObject& item = self().Template()->Instantiate(&transform());
        item.transform().SetLocalScale(engine::Vector3::one() * self().ItemScale());
        item.SetActive(false);
        pool.push_back(PathFlowItem{&item.transform(), 0, false});
    }
    _initialized = true;
}

// Points (0,0,0), (1,0,0), (1,2,0) give segLen {1, 2}, cumLen {0, 1, 3} and totalLen 3. With fewer
// than two points the caches stay empty and the length 0.
template <class Self>
void PathFlow<Self>::BuildPathCache() {
    localPts.clear();
    segLen.clear();
    cumLen.clear();
    totalLen = 0;
    if (points.size() < 2) return;
    // An unset point becomes the origin instead of being skipped, so localPts keeps the size of
    // points, which Update compares to decide on a rebuild.
    for (const auto& point : points)
        localPts.push_back(point ? point->localPosition() : engine::Vector3::zero());
    cumLen.push_back(0);
    for (std::size_t i = 0; i + 1 < localPts.size(); ++i) {
        segLen.push_back((localPts[i + 1] - localPts[i]).magnitude());
        cumLen.push_back(cumLen[i] + segLen[i]);
        totalLen += segLen[i];
    }
}

template <class Self>
engine::Vector3 PathFlow<Self>::PositionAt(float d) const {
    if (localPts.empty()) return engine::Vector3::zero();
    if (d <= 0) return localPts.front();
    if (d >= totalLen) return localPts.back();
    const std::size_t n = localPts.size();
    // The last segment is the default, and the loop tests only the earlier ones. On the path with
    // cumLen {0, 1, 3}, d = 2 fails the test against 1, stays on segment 1 and gets u = (2 - 1) /
    // 2 = 0.5.
    std::size_t i = n - 2;
    for (std::size_t s = 0; s + 3 <= n; ++s) {
        if (cumLen[s + 1] >= d) {
            i = s;
            break;
        }
    }
    const float u = std::clamp((d - cumLen[i]) / std::max(segLen[i], kShortestSegment), 0.0f, 1.0f);
    return localPts[i] + (localPts[i + 1] - localPts[i]) * u;
}

// Takes the chord between two probes 0.01 either side of d, so a corner yields a blend of both
// segments. Clamping makes it one-sided at the ends; coinciding probes give zero.
template <class Self>
engine::Vector3 PathFlow<Self>::DirectionAt(float d) const {
    const engine::Vector3 a = PositionAt(std::clamp(d - kDirectionProbe, 0.0f, totalLen));
    const engine::Vector3 b = PositionAt(std::clamp(d + kDirectionProbe, 0.0f, totalLen));
    const engine::Vector3 along = b - a;
    const float length = along.magnitude();
    return length > kShortestSegment ? along / length : engine::Vector3::zero();
}

// Leaves isRunning to the callers. Zeroing spawnTimer means the first item leaves one full
// interval after the start delay, not at once.
template <class Self>
void PathFlow<Self>::StartShot() {
    self().Elapsed() = 0;
    spawnedThisShot = 0;
    spawnTimer = 0;
    firstHitFired = false;
    HideAll();
}

template <class Self>
void PathFlow<Self>::HideAll() {
    for (PathFlowItem& item : pool) {
        item.active = false;
        if (item.tr) item.tr->gameObject().SetActive(false);
    }
}

template <class Self>
void PathFlow<Self>::Release() {
    // Counted before a free item is sought, so a shot with an exhausted pool still reaches its
    // quota and can end.
    ++spawnedThisShot;
    for (PathFlowItem& item : pool) {
        if (item.active) continue;
        item.active = true;
        item.dist = 0;
        if (engine::Transform* t = item.tr.Get()) {
            // Needs a non-empty path cache; Update ensures it by returning on short paths before
            // releasing.
            t->SetLocalPosition(localPts.front());
            t->SetLocalRotation(engine::Quaternion::identity());
            t->gameObject().SetActive(true);
        }
        return;
    }
}

template <class Self>
float PathFlow<Self>::FrameTime() const {
    if (const PlaybackController* time = playback.Get())
        return time->IsPaused() ? 0.0f : engine::Time::unscaledDeltaTime() * time->playbackSpeed;
    return engine::Time::deltaTime();
}

template <class Self>
void PathFlow<Self>::Update() {
    if (!isRunning || !_initialized || points.size() < 2) return;
    if (localPts.size() != points.size()) BuildPathCache();
    if (totalLen <= kShortestPath) return;
    const float dt = FrameTime();
    if (dt <= 0) return;
    float& elapsedSinceTrigger = self().Elapsed();
    elapsedSinceTrigger += dt;
    // Time spent in the delay doesn't reach spawnTimer, though the frame that crosses the limit
    // counts in full.
    if (elapsedSinceTrigger < startDelay) return;
    spawnTimer += dt;
    // A long frame catches up: 0.2 s at an interval of 0.05 releases four. At an interval of 0 the
    // quota is what ends the loop.
    while (spawnTimer >= spawnInterval && spawnedThisShot < self().PerShot()) {
        spawnTimer -= spawnInterval;
        Release();
    }
    const bool zeroUp = upHint.x == 0 && upHint.y == 0 && upHint.z == 0;
    bool moved = false;
    for (PathFlowItem& item : pool) {
        if (!item.active) continue;
        // Items released just above also take the whole frame's step, so those sharing a frame
        // travel together.
        item.dist += dt * speed;
        engine::Transform* t = item.tr.Get();
        if (item.dist >= totalLen) {
            item.active = false;
            if (t != nullptr) t->gameObject().SetActive(false);
            if (!firstHitFired) {
                firstHitFired = true;
                if (self().FirstReachedEnd()) self().FirstReachedEnd()();
            }
            continue;
        }
        // Set before the null check, so an item whose transform is gone still keeps the shot open
        // until its distance runs out.
        moved = true;
        if (t == nullptr) continue;
        t->SetLocalPosition(PositionAt(item.dist));
        if (!orientToPath) continue;
        const engine::Vector3 direction = DirectionAt(item.dist);
        if (direction.sqrMagnitude() <= 0.00000001f) continue;
        t->SetLocalRotation(engine::Quaternion::LookRotation(direction, zeroUp ? transform().up() : upHint));
    }
    // Both conditions matter: on a short path nothing may be in flight between two releases.
    if (!moved && spawnedThisShot >= self().PerShot()) {
        // Cleared before the callback, so a new shot started from inside it isn't switched off
        // again.
        isRunning = false;
        if (self().InvokeFinished() && self().Finished()) self().Finished()();
    }
}

// The header declares these instantiations extern, so the member bodies are emitted here; another
// flow kind needs its own line in both places.
template class PathFlow<FuelPathFlow>;
template class PathFlow<SmokePathOutflow>;

void FuelPathFlow::Describe(engine::Fields<FuelPathFlow>& f) {
    f.Base<PathFlow<FuelPathFlow>>();
    f.Field("dropletTemplate", &FuelPathFlow::dropletTemplate);
    f.Field("maxDroplets", &FuelPathFlow::maxDroplets);
    f.Field("dropletScale", &FuelPathFlow::dropletScale);
    f.Field("dropletsPerShot", &FuelPathFlow::dropletsPerShot);
    f.Field("invokeFinishedWhenAllDropletsDone", &FuelPathFlow::invokeFinishedWhenAllDropletsDone);
    f.Operation("StopNow", &FuelPathFlow::StopNow);
}

void SmokePathOutflow::Describe(engine::Fields<SmokePathOutflow>& f) {
    f.Base<PathFlow<SmokePathOutflow>>();
    f.Field("puffTemplate", &SmokePathOutflow::puffTemplate);
    f.Field("maxPuffs", &SmokePathOutflow::maxPuffs);
    f.Field("puffScale", &SmokePathOutflow::puffScale);
    f.Field("puffsPerShot", &SmokePathOutflow::puffsPerShot);
    f.Field("invokeFinishedWhenAllPuffsDone", &SmokePathOutflow::invokeFinishedWhenAllPuffsDone);
    f.Operation("StopNow", &SmokePathOutflow::StopNow);
}

}  // namespace lab::mechanics_pressure_heat
