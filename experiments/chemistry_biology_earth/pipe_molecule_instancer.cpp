/*
 * Draws many copies of one molecule mesh that either bounce inside a tube or flow along it, the
 * tube being a radius around a line of world-space points. OnEnable sizes the arrays, builds the
 * path and scatters the molecules; Update then follows scale and motion, rebuilds the path when
 * its hash has changed, steps the live molecules and draws them in batches. Flow stores a path
 * fraction and a point in the unit disc and derives positions from them, while Bounce moves world
 * positions directly. Scale goes before the rebuild, because it writes values that the hash reads.
 */
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/render/graphics.h"

namespace lab::chemistry_biology_earth {

namespace {

using engine::Mathf;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr const char* kCloneSuffix = " (PipeRuntimeClone)";

// h = h * 23 + item, with 32-bit wrap-around, from 17.
struct PathHasher {
    std::uint32_t h = 17;

    // Unsigned arithmetic keeps the wrap-around defined; overflow of a signed int would not be.
    void Add(std::uint32_t item) { h = h * 23u + item; }
    void Add(int item) { Add(static_cast<std::uint32_t>(item)); }
    void Add(bool item) { Add(item ? 1u : 0u); }
    void Add(float item) {
        // +0 and -0 are the same input.
        Add(item == 0.0f ? 0u : std::bit_cast<std::uint32_t>(item));
    }
    // The components get a hasher of their own, starting from 17 again, and enter the outer hash
    // as a single item.
    void Add(Vector3 v) {
        PathHasher item;
        item.Add(v.x);
        item.Add(v.y);
        item.Add(v.z);
        Add(item.h);
    }
    // q and -q are the same rotation but hash differently, so such a sign change leads to an extra
    // rebuild.
    void Add(Quaternion q) {
        PathHasher item;
        item.Add(q.x);
        item.Add(q.y);
        item.Add(q.z);
        item.Add(q.w);
        Add(item.h);
    }
    // Folds the upper half of a 64-bit address into the lower one. Widening first keeps the shift
    // by 32 defined where pointers have 32 bits.
    void Add(const void* identity) {
        const auto bits = reinterpret_cast<std::uintptr_t>(identity);
        Add(static_cast<std::uint32_t>(bits ^ (static_cast<std::uint64_t>(bits) >> 32)));
    }
};

// Lower limit for a divisor: a radius of zero or less counts as 1e-6, so lateral speeds divided by
// it stay finite.
float Safe(float r) {
    return std::max(r, 1e-6f);
}

// A vector no longer than minLength gives zero instead of a division by almost nothing, so callers
// must cope with a zero direction.
Vector3 NormalizedOrZero(Vector3 v, float minLength) {
    const float length = v.magnitude();
    return length > minLength ? v / length : Vector3::zero();
}

}  // namespace

void Describe(engine::EnumValues<PipeMoleculeInstancer::MovementMode>& e) {
    e.Value("Bounce", PipeMoleculeInstancer::MovementMode::Bounce)
        .Value("Flow", PipeMoleculeInstancer::MovementMode::Flow);
}

void Describe(engine::EnumValues<PipeMoleculeInstancer::ScaleSource>& e) {
    e.Value("LocalScale", PipeMoleculeInstancer::ScaleSource::LocalScale)
        .Value("LossyScale", PipeMoleculeInstancer::ScaleSource::LossyScale);
}

void Describe(engine::EnumValues<PipeMoleculeInstancer::ScaleAxis>& e) {
    using A = PipeMoleculeInstancer::ScaleAxis;
    e.Value("X", A::X)
        .Value("Y", A::Y)
        .Value("Z", A::Z)
        .Value("Avg", A::Avg)
        .Value("Min", A::Min)
        .Value("Max", A::Max);
}

void Describe(engine::EnumValues<PipeMoleculeInstancer::SpeedInterpolation>& e) {
    e.Value("Linear", PipeMoleculeInstancer::SpeedInterpolation::Linear)
        .Value("SmoothStep", PipeMoleculeInstancer::SpeedInterpolation::SmoothStep);
}

// These are the settings; the molecule arrays, the live counts and the captured scale values are
// left out, because they are produced at run time.
void PipeMoleculeInstancer::Describe(engine::Fields<PipeMoleculeInstancer>& f) {
    using P = PipeMoleculeInstancer;
    f.Field("pathRoot", &P::pathRoot);
    f.Field("points", &P::points);
    f.Field("loopPath", &P::loopPath);
    f.Field("usePerPointFlowSpeeds", &P::usePerPointFlowSpeeds);
    f.Field("flowSpeedInterpolation", &P::flowSpeedInterpolation);
    f.Field("pointFlowSpeeds", &P::pointFlowSpeeds);
    f.Field("scaleReference", &P::scaleReference);
    f.Field("scaleInPlayMode", &P::scaleInPlayMode);
    f.Field("scaleChangeThreshold", &P::scaleChangeThreshold);
    f.Field("minScaleFactor", &P::minScaleFactor);
    f.Field("maxScaleFactor", &P::maxScaleFactor);
    f.Field("scaleSource", &P::scaleSource);
    f.Field("scaleAxis", &P::scaleAxis);
    f.Field("scaleResponse", &P::scaleResponse);
    f.Field("scaleRadius", &P::scaleRadius);
    f.Field("scaleInstanceScale", &P::scaleInstanceScale);
    f.Field("scaleSpeed", &P::scaleSpeed);
    f.Field("scaleLateral", &P::scaleLateral);
    f.Field("scaleSpawnRate", &P::scaleSpawnRate);
    f.Field("preserveActiveCountOnScale", &P::preserveActiveCountOnScale);
    f.Field("motionReference", &P::motionReference);
    f.Field("moleculeMesh", &P::moleculeMesh);
    f.Field("material", &P::material);
    f.Field("radius", &P::radius);
    f.Field("movement", &P::movement);
    f.Field("count", &P::count);
    f.Field("instanceScale", &P::instanceScale);
    f.Field("speed", &P::speed);
    f.Field("randomSeed", &P::randomSeed);
    f.Field("flowSurfaceOnly", &P::flowSurfaceOnly);
    f.Field("flowStartAtPoint0", &P::flowStartAtPoint0);
    f.Field("flowRespawnAtStart", &P::flowRespawnAtStart);
    f.Field("flowRespawnRandomizeCrossSection", &P::flowRespawnRandomizeCrossSection);
    f.Field("flowLateralEnabled", &P::flowLateralEnabled);
    f.Field("flowLateralSpeed", &P::flowLateralSpeed);
    f.Field("flowLateralKeepConstantSpeed", &P::flowLateralKeepConstantSpeed);
    f.Field("flowLateralMaxSpeed", &P::flowLateralMaxSpeed);
    f.Field("flowLateralDamping", &P::flowLateralDamping);
    f.Field("flowLateralElasticity", &P::flowLateralElasticity);
    f.Field("flowLateralJitter", &P::flowLateralJitter);
    f.Field("flowGateByValve", &P::flowGateByValve);
    f.Field("valveOpen", &P::valveOpen);
    f.Field("spawnRate", &P::spawnRate);
    f.Field("bounceFill", &P::bounceFill);
    f.Field("expandMeshBounds", &P::expandMeshBounds);
}

// ---------------------------------------------------------------------------------------------
// Path

int PipeMoleculeInstancer::ComputePathHash() const {
    // Folds the path inputs and the flow settings into one number, so Update can decide on a
    // rebuild by one comparison. FollowScale writes radius, speed and other values hashed here, so
    // a scale that is still easing changes the hash from frame to frame. A new setting that should
    // trigger a rebuild has to be added here.
    PathHasher h;
    const Transform* root = pathRoot.Get();
    h.Add(static_cast<const void*>(root));
    if (root != nullptr) {
        const int children = root->childCount();
        h.Add(children);
        for (int i = 0; i < children; ++i) {
            const Transform* child = root->GetChild(i);
            h.Add(child->position());
            h.Add(child->rotation());
        }
    }
    // The size counts null entries too, although their positions are skipped below; adding an
    // empty slot therefore changes the hash.
    h.Add(static_cast<int>(points.size()));
    for (const auto& point : points) {
        if (const Transform* p = point.Get()) {
            h.Add(p->position());
            h.Add(p->rotation());
        }
    }
    h.Add(loopPath);
    h.Add(radius);
    h.Add(count);
    h.Add(instanceScale);
    h.Add(speed);
    h.Add(static_cast<int>(movement));
    h.Add(flowSurfaceOnly);
    h.Add(flowStartAtPoint0);
    h.Add(flowRespawnAtStart);
    h.Add(flowRespawnRandomizeCrossSection);
    h.Add(flowLateralEnabled);
    h.Add(flowLateralSpeed);
    h.Add(flowLateralKeepConstantSpeed);
    h.Add(flowLateralMaxSpeed);
    h.Add(flowLateralDamping);
    h.Add(flowLateralElasticity);
    h.Add(flowLateralJitter);
    h.Add(flowGateByValve);
    h.Add(valveOpen);
    h.Add(spawnRate);
    h.Add(usePerPointFlowSpeeds);
    h.Add(static_cast<int>(flowSpeedInterpolation));
    h.Add(static_cast<int>(pointFlowSpeeds.size()));
    for (float s : pointFlowSpeeds) h.Add(s);
    return static_cast<int>(h.h);
}

// Returns whether a rebuild took place. The order is fixed: SyncPointFlowSpeeds needs the point
// count from BuildPath, and AfterRebuild places molecules on the finished segments. OnEnable
// forces it, since an unchanged hash would otherwise skip the work.
bool PipeMoleculeInstancer::RebuildPath(bool force) {
    const int hash = ComputePathHash();
    if (!force && hash == pathHash) return false;
    pathHash = hash;
    BuildPath();
    SyncPointFlowSpeeds();
    AfterRebuild();
    return true;
}

void PipeMoleculeInstancer::BuildPath() {
    pathWorld.clear();
    // Children of the root take precedence; the points list is read when there is no root, and its
    // null entries are passed over.
    if (const Transform* root = pathRoot.Get()) {
        for (int i = 0; i < root->childCount(); ++i) pathWorld.push_back(root->GetChild(i)->position());
    } else {
        for (const auto& point : points)
            if (const Transform* p = point.Get()) pathWorld.push_back(p->position());
    }
    // Drops a point within 1e-6 units of its predecessor. Going backwards, an erase moves only
    // points already visited: A A A B loses index 2, then index 1, and leaves A B. Per-point
    // speeds are matched to this thinned list, not to the original one.
    for (std::size_t i = pathWorld.size(); i-- > 1;)
        if ((pathWorld[i] - pathWorld[i - 1]).sqrMagnitude() < 1e-12f)
            pathWorld.erase(pathWorld.begin() + static_cast<std::ptrdiff_t>(i));

    // The segment arrays share one index and are cleared together before the early return, so a
    // path of fewer than two points leaves them empty. The other methods recognise a missing path
    // by that.
    segStarts.clear();
    segEnds.clear();
    segDirs.clear();
    segLens.clear();
    cumLens.clear();
    _segNormals.clear();
    _segBinormals.clear();
    totalLen = 0.0f;
    const std::size_t n = pathWorld.size();
    if (n < 2) return;
    // A loop has one more segment, from the last point back to the first: four points give three
    // segments when open and four when looped, where k = 4 reads point 4 % 4 = 0.
    const std::size_t last = loopPath ? n : n - 1;
    for (std::size_t k = 1; k <= last; ++k) {
        const Vector3 a = pathWorld[k - 1];
        const Vector3 b = pathWorld[k % n];
        const float length = (b - a).magnitude();
        // Neighbours were thinned above, but the first and last points were not compared; when
        // they coincide, the closing segment of a loop has no length and no direction.
        if (length < 1e-6f) continue;
        const Vector3 d = (b - a) / length;
        segStarts.push_back(a);
        segEnds.push_back(b);
        segDirs.push_back(d);
        segLens.push_back(length);
        totalLen += length;
        // Holds the path length at the end of the segment: lengths 2 and 3 give 2 and 5.
        // SearchSegment relies on this ascending order.
        cumLens.push_back(totalLen);
        // Within about 8 degrees of vertical the cross product with up gets too short to trust, so
        // right takes its place. A segment along (0, 0, 1) gets binormal (-1, 0, 0) and normal (0,
        // 1, 0).
        const Vector3 reference =
            std::fabs(Vector3::Dot(d, Vector3::up())) > 0.99f ? Vector3::right() : Vector3::up();
        const Vector3 binormal = NormalizedOrZero(Vector3::Cross(d, reference), 1e-5f);
        _segBinormals.push_back(binormal);
        // Both factors are perpendicular unit vectors, so the product needs no normalising.
        _segNormals.push_back(Vector3::Cross(binormal, d));
    }
}

// Keeps one speed entry per path point, because GetLocalFlowSpeedAt reads the entries by segment
// index.
void PipeMoleculeInstancer::SyncPointFlowSpeeds() {
    const std::size_t n = pathWorld.size();
    if (n == 0) {
        pointFlowSpeeds.clear();
        return;
    }
    if (pointFlowSpeeds.size() == n) {
        for (float& s : pointFlowSpeeds) s = std::max(s, 0.0f);
        return;
    }
    // A list of the wrong length keeps its leading entries, raised to at least 0, and the rest is
    // filled from speed: {1, -2} for three points at speed 0.5 becomes {1, 0, 0.5}. Surplus
    // entries are cut off.
    std::vector<float> synced(n, std::max(speed, 0.0001f));
    for (std::size_t i = 0; i < std::min(n, pointFlowSpeeds.size()); ++i)
        synced[i] = std::max(pointFlowSpeeds[i], 0.0f);
    pointFlowSpeeds = std::move(synced);
}

void PipeMoleculeInstancer::AfterRebuild() {
    if (expandMeshBounds) RefreshBounds();
    // Flow positions are derived from the path, so they are computed anew at once. Bouncing
    // molecules keep their world positions and meet the new walls in StepBounce.
    if (movement == MovementMode::Flow) PlaceFlow(LiveCount());
}

int PipeMoleculeInstancer::SearchSegment(float s) const {
    // Finds the first segment whose end is at or beyond s, by binary search. With ends {2, 5}, s =
    // 2 gives 0, s = 2.1 gives 1, and s = 6 is held at 1. The list must not be empty, or the
    // result is -1.
    const auto at = std::lower_bound(cumLens.begin(), cumLens.end(), s);
    const int k = static_cast<int>(at - cumLens.begin());
    return std::min(k, static_cast<int>(cumLens.size()) - 1);
}

int PipeMoleculeInstancer::FindSegmentAtS(float s, float& t) const {
    // Without segments the result is 0 with t = 0, which is no valid index; callers test for a
    // path first.
    t = 0.0f;
    if (segLens.empty()) return 0;
    float bound = std::max(totalLen - 1e-6f, 0.0f);
    if (loopPath && totalLen > 0.0f) {
        // The floor also brings negative lengths into range: on a loop of length 5, s = -1 becomes
        // 4 and s = 12 becomes 2.
        s -= totalLen * std::floor(s / totalLen);
        bound = totalLen;
    }
    s = std::clamp(s, 0.0f, bound);
    const int k = SearchSegment(s);
    const float length = segLens[static_cast<std::size_t>(k)];
    // Converts the length into a fraction of its segment: s = 3.5 in a segment of length 3 that
    // starts at 2 gives 0.5.
    t = length > 1e-6f ? Mathf::Clamp01((s - SegmentStart(k)) / length) : 0.0f;
    return k;
}

void PipeMoleculeInstancer::SegmentFrame(int k, Vector3& normal, Vector3& binormal) const {
    normal = _segNormals[static_cast<std::size_t>(k)];
    binormal = _segBinormals[static_cast<std::size_t>(k)];
}

Vector3 PipeMoleculeInstancer::EvaluateAtU(float u, Vector3& normal, Vector3& binormal) const {
    // Fallback frame for a missing path; the molecule then sits around the component's own
    // position.
    normal = Vector3::right();
    binormal = Vector3::forward();
    if (segLens.empty() || totalLen <= 1e-6f) return transform().position();
    // On a loop u = 1 becomes 0, which is the same place.
    if (loopPath) u -= std::floor(u);
    u = Mathf::Clamp01(u);
    float t = 0.0f;
    const int k = FindSegmentAtS(u * totalLen, t);
    const auto at = static_cast<std::size_t>(k);
    SegmentFrame(k, normal, binormal);
    return segStarts[at] + (segEnds[at] - segStarts[at]) * t;
}

float PipeMoleculeInstancer::GetLocalFlowSpeedAt(float s) const {
    // The point speeds act as factors on speed: with speed 2 and factors 1 and 3, the middle of
    // the segment gives 2 * 2 = 4. Without usable factors or segments the plain speed holds, and
    // negative results are raised to 0.
    const float base = std::max(speed, 0.0f);
    if (!usePerPointFlowSpeeds || pointFlowSpeeds.empty() || segLens.empty()) return base;
    const int entries = static_cast<int>(pointFlowSpeeds.size());
    if (entries == 1 && !loopPath) return base * pointFlowSpeeds[0];
    float t = 0.0f;
    const int k = FindSegmentAtS(s, t);
    const float a = pointFlowSpeeds[static_cast<std::size_t>(std::clamp(k, 0, entries - 1))];
    // The remainder lets the last segment of a loop blend back to the first point's factor.
    const float b = pointFlowSpeeds[static_cast<std::size_t>(std::clamp((k + 1) % entries, 0, entries - 1))];
    // SmoothStep flattens the change near the points: t = 0.25 weighs 0.15625 instead of 0.25.
    const float blend =
        flowSpeedInterpolation == SpeedInterpolation::SmoothStep ? t * t * (3.0f - 2.0f * t) : t;
    return base * std::max(a + (b - a) * Mathf::Clamp01(blend), 0.0f);
}

float PipeMoleculeInstancer::GetLocalFlowSpeedAtU(float u) const {
    if (totalLen <= 1e-6f) return std::max(speed, 0.0f);
    return GetLocalFlowSpeedAt(Mathf::Clamp01(u) * totalLen);
}

// Projects p onto the segments in turn and keeps the nearest hit; at equal distance the earlier
// segment wins. The found flag is needed because bestDistance starts at 0, which nothing could
// beat. Without segments the result is a default ClosestInfo, so StepBounce checks for walls
// first. The cost is one pass over the segments per molecule and frame.
PipeMoleculeInstancer::ClosestInfo PipeMoleculeInstancer::ClosestPointOnPath(Vector3 p) const {
    ClosestInfo best;
    float bestDistance = 0.0f;
    bool found = false;
    for (std::size_t k = 0; k < segStarts.size(); ++k) {
        const Vector3 a = segStarts[k];
        const Vector3 ab = segEnds[k] - a;
        const float lengthSq = ab.sqrMagnitude();
        if (lengthSq < 1e-12f) continue;
        const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / lengthSq);
        const Vector3 candidate = a + ab * t;
        const float distance = (p - candidate).sqrMagnitude();
        if (found && distance >= bestDistance) continue;
        found = true;
        bestDistance = distance;
        best.closest = candidate;
        best.tangent = segDirs[k];
        best.segIndex = static_cast<int>(k);
        best.tSeg = t;
    }
    return best;
}

engine::Bounds PipeMoleculeInstancer::ComputePathBounds() {
    // Covers the points alone; RefreshBounds adds the tube's width. An empty path is built on
    // demand, and if it stays empty a cube around the component is returned, with side 2 for a
    // radius of 0.5.
    if (pathWorld.empty()) {
        BuildPath();
        SyncPointFlowSpeeds();
    }
    if (pathWorld.empty()) {
        const float side = 2.0f * radius + 1.0f;
        return engine::Bounds(transform().position(), Vector3(side, side, side));
    }
    Vector3 low = pathWorld.front(), high = pathWorld.front();
    for (const Vector3& p : pathWorld) {
        low = Vector3::Min(low, p);
        high = Vector3::Max(high, p);
    }
    engine::Bounds box;
    box.SetMinMax(low, high);
    return box;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void PipeMoleculeInstancer::Awake() {
    if (!scaleInitialized) CaptureScaleState();
}

void PipeMoleculeInstancer::OnEnable() {
    // Captured once and kept over later enabling: after a scale change radius and speed hold
    // scaled values, and taking those as the new base would apply the factor twice.
    if (!scaleInitialized) CaptureScaleState();
    if (!moleculeMesh) {
        engine::Log::Warning("Assign Molecule Mesh.");
        SetEnabled(false);
        return;
    }
    if (!material) {
        engine::Log::Warning("Assign Material (enable GPU Instancing).");
        SetEnabled(false);
        return;
    }
    effectiveMaterial = material;
    effectiveMaterial->SetEnableInstancing(true);

    // Widened bounds go onto a copy, since other objects may use the assigned mesh. RefreshBounds
    // compares the two pointers, so switching expandMeshBounds on later takes effect after the
    // next enabling.
    runtimeMesh = moleculeMesh;
    if (expandMeshBounds) {
        runtimeMesh = moleculeMesh->Clone();
        runtimeMesh->SetName(moleculeMesh->name() + kCloneSuffix);
    }

    // The arrays must have their size before the path is built, because a rebuild in Flow mode
    // already places molecules.
    ResizeArrays();
    if (batch.size() != static_cast<std::size_t>(MaxBatch))
        batch.assign(MaxBatch, engine::Matrix4x4::identity());

    RebuildPath(true);
    // Seeded directly before scattering, so the same seed and settings repeat the layout along a
    // path. Later respawns draw from the engine's shared generator and do not follow this seed.
    _seededRand.InitState(static_cast<int>(randomSeed));
    if (movement == MovementMode::Flow)
        ScatterFlow();
    else
        ScatterBounce();

    // Has to come after scattering, since an open valve without a spawn rate sets the scattered
    // path fractions back to 0.
    InitValveState();
    bounceActiveCount = std::clamp(Mathf::RoundToInt(bounceFill * static_cast<float>(count)), 0, count);
    const int live = LiveCount();
    const Vector3 size(instanceScale, instanceScale, instanceScale);
    for (int i = 0; i < live; ++i)
        matrices[static_cast<std::size_t>(i)] =
            engine::Matrix4x4::TRS(positions[static_cast<std::size_t>(i)], Quaternion::identity(), size);
    const Transform& reference = MotionReferenceTransform();
    // Taken anew at each enabling; otherwise a move made while disabled would be applied to
    // molecules that were just scattered in the right place.
    lastMotionPos = reference.position();
    lastMotionRot = reference.rotation();
    motionStateInitialized = true;
}

// The loops index these arrays together, so they must change length together. A negative count
// becomes 0 first.
void PipeMoleculeInstancer::ResizeArrays() {
    count = std::max(count, 0);
    ResizePreserve(positions, count);
    ResizePreserve(velocities, count);
    ResizePreserve(flowU, count);
    ResizePreserve(flowPosNorm, count);
    ResizePreserve(flowVelNorm, count);
    ResizePreserve(matrices, count);
}

void PipeMoleculeInstancer::OnDisable() {
    // The copy is this component's own; the scene's mesh is never touched.
    runtimeMesh.reset();
}

// Records the unscaled settings and the reference scale that belongs to factor 1. FollowScale
// computes from these values, not from the current ones.
void PipeMoleculeInstancer::CaptureScaleState() {
    initialRadius = radius;
    initialInstanceScale = instanceScale;
    initialSpeed = speed;
    initialFlowLateralSpeed = flowLateralSpeed;
    initialFlowLateralMaxSpeed = flowLateralMaxSpeed;
    initialFlowLateralJitter = flowLateralJitter;
    initialSpawnRate = spawnRate;
    initialRefScale = scaleReference ? ReadRefScale() : Vector3::one();
    lastAppliedScaleFactor = 1.0f;
    targetScaleFactor = 1.0f;
    scaleInitialized = true;
}

Vector3 PipeMoleculeInstancer::ReadRefScale() const {
    const Transform* reference = scaleReference.Get();
    if (reference == nullptr) return Vector3::one();
    return scaleSource == ScaleSource::LocalScale ? reference->localScale() : reference->lossyScale();
}

// The explicit reference comes first, then the path root, then the component itself. Bouncing
// molecules are carried along with this transform and scaled around its position.
Transform& PipeMoleculeInstancer::MotionReferenceTransform() const {
    if (Transform* reference = motionReference.Get()) return *reference;
    if (Transform* root = pathRoot.Get()) return *root;
    return transform();
}

int PipeMoleculeInstancer::LiveCount() const {
    // Live molecules occupy the front of the arrays, so one number describes them: the filled
    // share in Bounce, the emitted ones behind a valve, otherwise the whole count. The clamp
    // covers a count that was changed before the arrays were resized.
    int live = count;
    if (movement == MovementMode::Bounce)
        live = bounceActiveCount;
    else if (flowGateByValve)
        live = activeCount;
    return std::clamp(live, 0, static_cast<int>(positions.size()));
}

// Closing the valve stops Emit, while molecules already in the pipe keep flowing. Opening without
// a spawn rate makes the full count live at the start of the path; with a rate, emission resumes,
// and the saved fraction is dropped if the caller asks for it.
void PipeMoleculeInstancer::SetValveOpen(bool open, bool resetSpawnAccumulator) {
    valveOpen = open;
    if (!flowGateByValve || !open) return;
    if (spawnRate <= 0.0f)
        InitValveState();
    else if (resetSpawnAccumulator)
        spawnAcc = 0.0f;
}

// Without a valve the full count is live. An open valve without a rate makes the full count live
// from fraction 0; otherwise the pipe starts empty and Emit fills it.
void PipeMoleculeInstancer::InitValveState() {
    spawnAcc = 0.0f;
    if (!flowGateByValve) {
        activeCount = count;
        return;
    }
    if (valveOpen && spawnRate <= 0.0f) {
        activeCount = count;
        std::fill(flowU.begin(), flowU.end(), 0.0f);
        return;
    }
    activeCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Scatter

void PipeMoleculeInstancer::ScatterFlow() {
    // Cross-sections are stored in units of the radius: a lateral speed of 0.1 in a tube of radius
    // 0.5 becomes 0.2 radii per second. A radius change then needs no rewriting of the stored
    // points.
    const float lateral = flowLateralSpeed / Safe(radius);
    const auto n = static_cast<std::size_t>(count);
    if (segLens.empty() || totalLen <= 0.0f) {
        const Vector3 own = transform().position();
        for (std::size_t i = 0; i < n; ++i) {
            flowU[i] = 0.0f;
            flowPosNorm[i] = Vector2::zero();
            flowVelNorm[i] = Vector2::zero();
            positions[i] = own;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The number and order of draws shape the seeded layout; an extra draw here would shift
        // the molecules that follow.
        flowU[i] = flowStartAtPoint0 ? 0.0f : static_cast<float>(_seededRand.NextDouble());
        if (flowSurfaceOnly) {
            const float theta = kTwoPi * static_cast<float>(_seededRand.NextDouble());
            const Vector2 q(std::cos(theta), std::sin(theta));
            flowPosNorm[i] = q;
            // A quarter turn of the surface point gives the tangent, so the molecule starts out
            // along the wall.
            flowVelNorm[i] = Vector2(-q.y, q.x) * lateral;
        } else {
            const float theta = kTwoPi * static_cast<float>(_seededRand.NextDouble());
            // The root spreads points evenly over the area: a quarter of the disc lies within half
            // the radius, and a draw of 0.25 gives exactly 0.5.
            const float r = std::sqrt(static_cast<float>(_seededRand.NextDouble()));
            flowPosNorm[i] = Vector2(std::cos(theta), std::sin(theta)) * r;
            const float phi = kTwoPi * static_cast<float>(_seededRand.NextDouble());
            flowVelNorm[i] = Vector2(std::cos(phi), std::sin(phi)) * lateral;
        }
    }
    PlaceFlow(LiveCount());
}

void PipeMoleculeInstancer::ScatterBounce() {
    // The lower limit gives molecules a starting velocity even at speed 0; StepBounce applies the
    // real speed afterwards.
    const float flight = std::max(speed, 0.01f);
    const auto n = static_cast<std::size_t>(count);
    if (segLens.empty()) {
        const Vector3 own = transform().position();
        for (std::size_t i = 0; i < n; ++i) {
            positions[i] = own;
            velocities[i] = engine::Random::onUnitSphere() * flight;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Choosing by length gives longer segments more molecules: with lengths 1 and 3, three
        // quarters land in the second on average.
        const float s = totalLen * static_cast<float>(_seededRand.NextDouble());
        const int k = SearchSegment(s);
        const auto at = static_cast<std::size_t>(k);
        const float length = segLens[at];
        const float t = length > 1e-6f ? Mathf::Clamp01((s - SegmentStart(k)) / length) : 0.0f;
        Vector3 normal, binormal;
        SegmentFrame(k, normal, binormal);
        const float theta = kTwoPi * static_cast<float>(_seededRand.NextDouble());
        const float r = radius * std::sqrt(static_cast<float>(_seededRand.NextDouble()));
        positions[i] = segStarts[at] + (segEnds[at] - segStarts[at]) * t + normal * (std::cos(theta) * r) +
                       binormal * (std::sin(theta) * r);
        // Drawn one by one into named values, because C++ does not fix the order in which calls
        // inside one expression run, and the seeded layout would depend on it.
        const float a = static_cast<float>(_seededRand.NextDouble());
        const float b = static_cast<float>(_seededRand.NextDouble());
        const float c = static_cast<float>(_seededRand.NextDouble());
        const Vector3 w = segDirs[at] * (2 * a - 1) + normal * (2 * b - 1) + binormal * (2 * c - 1);
        velocities[i] = NormalizedOrZero(w, 1e-5f) * flight;
    }
}

// Gives one molecule a new place and lateral velocity in the cross-section, by the same
// distribution as ScatterFlow. The path fraction is left to the caller.
void PipeMoleculeInstancer::FreshCrossSection(int i) {
    const auto at = static_cast<std::size_t>(i);
    const float lateral = flowLateralSpeed / Safe(radius);
    if (flowSurfaceOnly) {
        const float theta = kTwoPi * engine::Random::value();
        const Vector2 q(std::cos(theta), std::sin(theta));
        const float length = q.magnitude();
        const Vector2 n = length > 1e-5f ? q / length : Vector2::zero();
        flowPosNorm[at] = q;
        flowVelNorm[at] = Vector2(-n.y, n.x) * lateral;
        return;
    }
    const float a = engine::Random::value();
    const float b = engine::Random::value();
    const float c = engine::Random::value();
    flowPosNorm[at] = Vector2(std::cos(kTwoPi * b), std::sin(kTwoPi * b)) * std::sqrt(a);
    flowVelNorm[at] = Vector2(std::cos(kTwoPi * c), std::sin(kTwoPi * c)) * lateral;
}

// ---------------------------------------------------------------------------------------------
// Flow

void PipeMoleculeInstancer::PlaceFlow(int live) {
    // Turns path fractions and disc points into world positions without advancing time, so a
    // changed path or radius shows at once.
    live = std::min(live, static_cast<int>(positions.size()));
    for (int i = 0; i < live; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Vector3 normal, binormal;
        const Vector3 p = EvaluateAtU(flowU[at], normal, binormal);
        Vector2 q = flowPosNorm[at];
        const float length = q.magnitude();
        // Corrects stored points to the current mode: after a switch to surface flow they move out
        // to the rim, and a point in the centre, which has no direction, goes to (1, 0).
        if (flowSurfaceOnly)
            q = length > 1e-6f ? q / length : Vector2(1, 0);
        else if (length > 1.0f)
            q = q / length;
        flowPosNorm[at] = q;
        // The disc point is scaled by the radius along the segment's frame: (0.6, 0.8) at radius
        // 0.5 lies 0.3 along the normal and 0.4 along the binormal.
        positions[at] = p + normal * (radius * q.x) + binormal * (radius * q.y);
    }
}

void PipeMoleculeInstancer::Emit(float dt) {
    // A full pipe returns before anything is saved up, so no burst builds up while there is no
    // room.
    if (!valveOpen || activeCount >= count) return;
    int k = count - activeCount;
    if (spawnRate > 0.0f) {
        // Fractions are carried between frames: a rate of 10 with dt 0.016 adds 0.16, so the
        // seventh frame reaches 1.12, emits one molecule and keeps 0.12. Without a rate the
        // remaining molecules are emitted at once.
        spawnAcc += spawnRate * dt;
        k = std::min(k, static_cast<int>(std::floor(spawnAcc)));
        if (k <= 0) return;
        spawnAcc -= static_cast<float>(k);
    }
    // New molecules extend the live range at its end; the ones before them keep their index and
    // state.
    for (int i = activeCount; i < activeCount + k; ++i) {
        flowU[static_cast<std::size_t>(i)] = 0.0f;
        FreshCrossSection(i);
    }
    activeCount += k;
}

void PipeMoleculeInstancer::StepFlow(int live, float dt) {
    // Without a path there is nothing to divide by or to place on, so positions stay as they are.
    if (segLens.empty() || totalLen <= 1e-6f) return;
    live = std::min(live, static_cast<int>(positions.size()));
    const float invRadius = 1.0f / Safe(radius);
    for (int i = 0; i < live; ++i) {
        const auto at = static_cast<std::size_t>(i);
        float u = flowU[at];
        // Speed in units per second becomes a fraction of the path: speed 2, dt 0.02 and length 4
        // advance u by 0.01.
        u += std::max(GetLocalFlowSpeedAtU(u), 0.0f) * dt / totalLen;
        if (loopPath) {
            u = Mathf::Clamp01(u - std::floor(u));
        } else if (u >= 1.0f) {
            if (flowRespawnAtStart) {
                // The overshoot is kept, so 1.003 restarts at 0.003 and molecules do not bunch up
                // at the start.
                u -= 1.0f;
                if (flowRespawnRandomizeCrossSection) FreshCrossSection(i);
            } else {
                // Without respawning, the molecule is held just before the end and stays part of
                // the live range.
                u = 0.999999f;
            }
        }
        Vector3 normal, binormal;
        const Vector3 p = EvaluateAtU(u, normal, binormal);
        Vector2 q = flowPosNorm[at];
        Vector2 v = flowVelNorm[at];
        if (flowLateralEnabled) {
            if (flowLateralJitter > 0.0f) {
                const Vector2 j1(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f));
                const Vector2 j2(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f));
                // Half the sum of two draws lies between -1 and 1 and favours small pushes;
                // dividing by the radius brings it into disc units.
                v += (j1 + j2) * (flowLateralJitter * invRadius * 0.5f * dt);
            }
            q += v * dt;
            const float length = q.magnitude();
            if (flowSurfaceOnly) {
                const Vector2 n = length > 1e-6f ? q / length : Vector2(1, 0);
                q = n;
                // Removes the part of the velocity that points away from or towards the axis,
                // leaving motion along the wall.
                v = v - n * Vector2::Dot(v, n);
            } else if (length > 1.0f) {
                const Vector2 n = q / length;
                q = n;
                // A molecule that began the step inside the disc can leave it only by moving
                // outwards, so the reflection sends it inwards: (1, 0) at the wall point (1, 0)
                // becomes (-1, 0). The elasticity then scales the whole velocity, not just the
                // reflected part.
                v = (v - n * (2.0f * Vector2::Dot(v, n))) * std::max(flowLateralElasticity, 0.0f);
            }
            // The exponential makes damping independent of the frame rate: two half steps slow the
            // molecule as much as one whole step.
            if (flowLateralDamping > 0.0f) v = v * std::exp(-flowLateralDamping * dt);
            const float s = v.magnitude();
            // In this mode the length is set again after damping and elasticity, so those affect
            // the magnitude only in the other branch. A molecule that has come to a halt gets a
            // random direction, having none to scale.
            if (flowLateralKeepConstantSpeed) {
                const float target = flowLateralSpeed * invRadius;
                if (target <= 1e-6f) {
                    v = Vector2::zero();
                } else if (s > 1e-6f) {
                    v = v * (target / s);
                } else {
                    const Vector2 w = engine::Random::insideUnitCircle();
                    const float wl = w.magnitude();
                    v = wl > 1e-5f ? w * (target / wl) : Vector2::zero();
                }
            } else {
                // A limit of zero or less means that lateral speed is not capped.
                const float most = flowLateralMaxSpeed * invRadius;
                if (most > 0.0f && s > most) v = v * (most / s);
            }
        }
        flowU[at] = u;
        flowPosNorm[at] = q;
        flowVelNorm[at] = v;
        positions[at] = p + normal * (radius * q.x) + binormal * (radius * q.y);
    }
}

// ---------------------------------------------------------------------------------------------
// Bounce

void PipeMoleculeInstancer::StepBounce(int live, float dt) {
    live = std::min(live, static_cast<int>(positions.size()));
    const float flight = std::max(speed, 0.0f);
    const bool walls = !segStarts.empty();
    const float radiusSq = radius * radius;
    for (int i = 0; i < live; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Vector3 velocity = velocities[at];
        // Moves first and corrects afterwards, so the tests below work on the new position.
        Vector3 p = positions[at] + velocity * dt;
        if (walls) {
            const ClosestInfo c = ClosestPointOnPath(p);
            const Vector3 out = p - c.closest;
            if (out.sqrMagnitude() > radiusSq) {
                const Vector3 n = NormalizedOrZero(out, 1e-5f);
                // Mirrors the velocity at the wall and puts the molecule back onto it; left
                // outside, it would be reflected again in the next step.
                velocity = velocity - n * (2.0f * Vector3::Dot(velocity, n));
                p = c.closest + n * radius;
            }
            if (!loopPath && (c.tSeg <= 0.0005f || c.tSeg >= 0.9995f)) {
                // The cap faces out of the segment: along the tangent near its end, against it
                // near its start.
                const Vector3 cap = c.tSeg > 0.5f ? c.tangent : -c.tangent;
                const float along = Vector3::Dot(velocity, cap);
                // Only an outward velocity is turned round, 0.3 along the cap becoming -0.3. A
                // molecule already heading back would otherwise be flipped outwards again and
                // stick to the cap.
                if (along > 0.0f) velocity -= cap * (2.0f * along);
            }
        }
        // Set to the current speed in each step, so a changed speed applies at once and
        // reflections or scaling leave no lasting change in pace.
        velocity = flight > 0.0001f ? NormalizedOrZero(velocity, 1e-5f) * flight : Vector3::zero();
        positions[at] = p;
        velocities[at] = velocity;
    }
}

void PipeMoleculeInstancer::FollowMotion() {
    // Bouncing molecules live in world space and must be carried along when the pipe moves. Flow
    // needs none of this, because its positions come from the path.
    const Transform& reference = MotionReferenceTransform();
    const Vector3 position = reference.position();
    const Quaternion rotation = reference.rotation();
    if (!motionStateInitialized) {
        lastMotionPos = position;
        lastMotionRot = rotation;
        motionStateInitialized = true;
        return;
    }
    // The stored pose is not updated here, so tiny movements add up against it until they pass the
    // threshold and are then applied in full.
    if ((position - lastMotionPos).sqrMagnitude() < 1e-10f &&
        Quaternion::Dot(rotation, lastMotionRot) > 0.999999f)
        return;
    const Quaternion back = Quaternion::Inverse(lastMotionRot);
    const Quaternion turn = rotation * back;
    // Goes over the whole array, not just the live part, so molecules that a higher bounceFill
    // brings in later are in the right place too.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Undoes the old pose and applies the new one: with the reference going from (1, 0, 0) to
        // (5, 0, 0) unturned, a molecule at (2, 0, 0) lands at (6, 0, 0). Velocities are
        // directions and are just turned.
        positions[i] = position + rotation * (back * (positions[i] - lastMotionPos));
        velocities[i] = turn * velocities[i];
    }
    lastMotionPos = position;
    lastMotionRot = rotation;
}

// ---------------------------------------------------------------------------------------------
// Scale following

void PipeMoleculeInstancer::FollowScale(float dt) {
    if (!scaleInPlayMode || !scaleReference) return;
    const auto scalar = [this](Vector3 v) {
        // Mirrored objects have negative scales; the sign says nothing about size.
        v = Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
        switch (scaleAxis) {
            case ScaleAxis::X:
                return v.x;
            case ScaleAxis::Y:
                return v.y;
            case ScaleAxis::Z:
                return v.z;
            case ScaleAxis::Min:
                return std::min({v.x, v.y, v.z});
            case ScaleAxis::Max:
                return std::max({v.x, v.y, v.z});
            case ScaleAxis::Avg:
                break;
        }
        return (v.x + v.y + v.z) / 3.0f;
    };
    const float initial = scalar(initialRefScale);
    const float low = std::min(minScaleFactor, maxScaleFactor);
    const float high = std::max(minScaleFactor, maxScaleFactor);
    // The factor is the current size over the captured one, so 3 against 2 gives 1.5. The limits
    // may be given in either order, and an initial size near zero is replaced to keep the quotient
    // finite.
    const float target =
        std::clamp(scalar(ReadRefScale()) / (std::fabs(initial) < 1e-6f ? 1e-6f : initial), low, high);
    targetScaleFactor = target;

    // Approaches the target exponentially: with response 5 and dt 0.1 about 39 percent of the gap
    // closes, so 1 moves to about 1.39 on the way to 2. Without a response, or with dt 0, it jumps
    // there.
    float f = target;
    if (scaleResponse > 0.0f && dt > 0.0f)
        f = lastAppliedScaleFactor +
            Mathf::Clamp01(1.0f - std::exp(-scaleResponse * dt)) * (target - lastAppliedScaleFactor);
    // The easing alone would creep towards the target; the snap ends it, after which the scaled
    // values and with them the path hash can settle.
    if (std::fabs(f - target) < scaleChangeThreshold) f = target;

    const float old = Mathf::Approximately(lastAppliedScaleFactor, 0.0f) ? 1.0f : lastAppliedScaleFactor;
    // Computed from the captured value, so factors do not pile up over frames. It also means that
    // a radius set from elsewhere is overwritten while this option is on; the settings below
    // behave alike.
    if (scaleRadius) radius = initialRadius * f;
    if (scaleInstanceScale) instanceScale = initialInstanceScale * f;
    if (scaleSpeed) speed = initialSpeed * f;
    if (scaleLateral) {
        flowLateralSpeed = initialFlowLateralSpeed * f;
        flowLateralMaxSpeed = initialFlowLateralMaxSpeed * f;
        flowLateralJitter = initialFlowLateralJitter * f;
    }
    if (scaleSpawnRate) spawnRate = initialSpawnRate * f;
    if (movement == MovementMode::Bounce) {
        // Positions already contain the earlier factor, so they take just the step between the
        // two: from 1.1 to 1.21 the ratio is 1.1. Hence old is read before lastAppliedScaleFactor
        // is overwritten at the end.
        const float ratio = f / old;
        if (!Mathf::Approximately(ratio, 1.0f)) {
            const Vector3 pivot = MotionReferenceTransform().position();
            for (std::size_t i = 0; i < positions.size(); ++i) {
                positions[i] = pivot + (positions[i] - pivot) * ratio;
                velocities[i] = velocities[i] * ratio;
            }
        }
    } else if (preserveActiveCountOnScale && !flowGateByValve) {
        activeCount = count;
    }
    if (expandMeshBounds) RefreshBounds();
    lastAppliedScaleFactor = f;
}

void PipeMoleculeInstancer::RefreshBounds() {
    // Without a copy of its own the component leaves the bounds alone, since the mesh is the
    // assigned one.
    if (!runtimeMesh || runtimeMesh == moleculeMesh) return;
    const engine::Bounds path = ComputePathBounds();
    const Vector3 box = path.size();
    const float across = 2.0f * radius;
    const float pad = 4.0f * instanceScale + 0.05f;
    // Each axis is at least the tube's diameter plus padding: a path box of (4, 0, 0) with radius
    // 0.5 and instance scale 0.1 gives (4.45, 1.45, 1.45).
    runtimeMesh->SetBounds(
        engine::Bounds(path.center, Vector3(std::max(box.x, across) + pad, std::max(box.y, across) + pad,
                                            std::max(box.z, across) + pad)));
}

// ---------------------------------------------------------------------------------------------
// Frame

void PipeMoleculeInstancer::Update() {
    if (!effectiveMaterial || !runtimeMesh) return;
    const float dt = engine::Time::deltaTime();
    // The count can change between frames, and the steps below index the arrays up to it.
    if (positions.size() != static_cast<std::size_t>(std::max(count, 0))) ResizeArrays();
    // Scale comes first, because radius and speed feed the hash and the step; carrying follows
    // before StepBounce, so that molecules meet the moved walls from their moved places.
    FollowScale(dt);
    if (movement == MovementMode::Bounce) FollowMotion();
    RebuildPath(false);
    bounceActiveCount = std::clamp(Mathf::RoundToInt(bounceFill * static_cast<float>(count)), 0, count);

    if (movement == MovementMode::Bounce) {
        StepBounce(bounceActiveCount, dt);
    } else if (flowGateByValve) {
        // Emission precedes the step, so new molecules already advance in the frame they appear.
        Emit(dt);
        StepFlow(activeCount, dt);
    } else {
        StepFlow(count, dt);
    }
    BuildMatricesAndDraw(LiveCount());
}

void PipeMoleculeInstancer::BuildMatricesAndDraw(int live) {
    // Rebuilt for the live molecules alone; they share one size and have no rotation, so position
    // is what sets them apart.
    const Vector3 size(instanceScale, instanceScale, instanceScale);
    for (int i = 0; i < live; ++i)
        matrices[static_cast<std::size_t>(i)] =
            engine::Matrix4x4::TRS(positions[static_cast<std::size_t>(i)], Quaternion::identity(), size);
    const int layer = gameObject().layer();
    // An instanced draw takes a limited number of matrices, so the live range is cut into runs of
    // MaxBatch and a shorter last one. The batch buffer gets its full size in OnEnable and is
    // reused for the runs.
    for (int start = 0; start < live; start += MaxBatch) {
        const int k = std::min(live - start, MaxBatch);
        std::copy_n(matrices.begin() + start, k, batch.begin());
        engine::Graphics::DrawMeshInstanced(*runtimeMesh, 0, *effectiveMaterial, batch.data(), k, nullptr,
                                            engine::ShadowCastingMode::Off, false, layer);
    }
}

}  // namespace lab::chemistry_biology_earth
