/*
 * Works out where electrons can sit, the curves they run along and how far along them they are.
 * SpawnElectron prepares one electron completely: its blade slot, path, group, resting progress
 * and position. After that, SortCandidates and TakeAny help a derived class choose electrons to
 * send elsewhere through its SetElectronTarget, and MoveElectrons turns the targets into
 * positions. The control point list and the two candidate lists are members that are refilled on
 * each use, so their contents last only until the next call. CacheMoverColliders has to run before
 * GetClosestPointOnMover can see a rod's colliders.
 */
#include "experiments/electricity_optics/electroscope_electrons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"

namespace lab::electricity_optics {

namespace {

using engine::Mathf;
using engine::Vector3;

// Floor for lengths used as divisors, so that coinciding path points do not cause a division by
// zero.
constexpr float kMinLength = 0.0001f;
// In progress units: an electron counts as displaced from one hundredth of its path away from
// rest.
constexpr float kDisplaced = 0.01f;
constexpr float kTangentStep = 0.01f;
constexpr float kBladeBand = 0.3f;
constexpr float kStemEnd = 0.5f;

float Frac(float x) {
    // Rounding down rather than towards zero keeps the result from 0 up to 1 for negative input
    // too: -0.25 gives 0.75.
    return x - std::floor(x);
}

// The centre of cell `cell` of `k` along an axis of half size `h`.
float Cell(float h, int k, int cell) {
    // With h = 1 and k = 4 the cells are 0.5 wide and their centres run from -0.75 for cell 0 to
    // 0.75 for cell 3, so no slot lies on the edge of the box.
    return (2.0f * h / static_cast<float>(k)) * (static_cast<float>(cell) + 0.5f) - h;
}

// Where member `index` of a band of `count` sits, from `from` to `to`.
float Band(int index, int count, float from, float to) {
    // Needs a count of at least 2, since count - 1 is the divisor; AssignGroup handles a band of
    // one itself. Member 1 of 3 between 0.2 and 0.5 sits at 0.35.
    return from + Mathf::Clamp01(static_cast<float>(index) / static_cast<float>(count - 1)) * (to - from);
}

}  // namespace

void MoverSettings::Describe(engine::Fields<MoverSettings>& f) {
    f.Field("moverTransform", &MoverSettings::moverTransform);
    f.Field("chargeSign", &MoverSettings::chargeSign);
    f.Field("questIsDone", &MoverSettings::questIsDone);
}

// The lists electrons and _moverColliders are left out because they are filled at run time.
void ElectroscopeElectrons::Describe(engine::Fields<ElectroscopeElectrons>& f) {
    using E = ElectroscopeElectrons;
    f.Field("_moveBarsToElectroscopeObjectiveID", &E::_moveBarsToElectroscopeObjectiveID);
    f.Field("movers", &E::movers);
    f.Field("sensor", &E::sensor);
    f.Field("objectToRotate", &E::objectToRotate);
    f.Field("electronTemplate", &E::electronTemplate);
    f.Field("topPlateBounds", &E::topPlateBounds);
    f.Field("bottomBladeBounds", &E::bottomBladeBounds);
    f.Field("bottomPivot", &E::bottomPivot);
    f.Field("waypoints", &E::waypoints);
    f.Field("topPivot", &E::topPivot);
    f.Field("splineResolution", &E::splineResolution);
    f.Field("electronCount", &E::electronCount);
    f.Field("detectionRange", &E::detectionRange);
    f.Field("sensorRadius", &E::sensorRadius);
    f.Field("sensorThickness", &E::sensorThickness);
    f.Field("rotationSpeed", &E::rotationSpeed);
    f.Field("electronSpeed", &E::electronSpeed);
    f.Field("restOffsetRadius", &E::restOffsetRadius);
}

// Scatters seeds by keeping the fraction of a multiple and stretching it over -range to range.
// Seed 1 gives about 0.236 of the range and seed 2 about -0.528, the same on each call, so a
// recomputed slot does not shiver.
float ElectroscopeElectrons::DeterministicJitter(float seed, float range) {
    if (range <= 0.0f) return 0.0f;
    return (Frac(seed * 0.618034f) * 2.0f - 1.0f) * range;
}

Vector3 ElectroscopeElectrons::GetSpacedPointInLocalBox(const engine::BoxCollider& box, int slotIndex,
                                                        float jitterSeed) const {
    const Vector3 half = box.size() * 0.5f;
    // For 40 electrons the root is 6.32, so k is 7 and the grid has 49 cells; slot 9 falls in
    // column 2, row 1. A slot number of 49 or more wraps round to a used cell and differs from it
    // only by its jitter.
    const int k =
        std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(std::max(electronCount, 1))))));
    const int col = slotIndex % k;
    const int row = (slotIndex / k) % k;
    Vector3 p;
    // The thinnest axis takes the jitter and the other two the grid. On a tie x goes before y and
    // y before z, so a cube is jittered along x.
    if (half.x <= half.y && half.x <= half.z) {
        p = {DeterministicJitter(jitterSeed, half.x), Cell(half.y, k, col), Cell(half.z, k, row)};
    } else if (half.y <= half.x && half.y <= half.z) {
        p = {Cell(half.x, k, col), DeterministicJitter(jitterSeed, half.y), Cell(half.z, k, row)};
    } else {
        p = {Cell(half.x, k, col), Cell(half.y, k, row), DeterministicJitter(jitterSeed, half.z)};
    }
    return p + box.center();
}

Vector3 ElectroscopeElectrons::SlotPoint(const engine::BoxCollider* box, int slotIndex, float jitterSeed,
                                         const char* operation) const {
    // A missing box is logged and not fatal: its slots all fall on the electroscope's origin.
    if (box == nullptr) {
        engine::Log::Error(std::string("❌ ") + operation + ": the box collider is missing");
        return Vector3::zero();
    }
    const Vector3 inBox = GetSpacedPointInLocalBox(*box, slotIndex, jitterSeed);
    // Passes through world space, so the box's present position, rotation and scale all count,
    // even when it hangs under a moving blade.
    return transform().InverseTransformPoint(box->transform().TransformPoint(inBox));
}

Vector3 ElectroscopeElectrons::GetRandomPointInLocalBox(const engine::BoxCollider* box, int slotIndex) const {
    return SlotPoint(box, slotIndex, static_cast<float>(slotIndex), "GetRandomPointInLocalBox");
}

Vector3 ElectroscopeElectrons::GetRandomPointInLocalBoxTop(const engine::BoxCollider* box, int index) const {
    // The shift gives the plate other seeds than the blade: slot 5 uses 100005 here and 5 there,
    // so the two jitters are not copies of each other.
    return SlotPoint(box, index, static_cast<float>(index + 100000), "GetRandomPointInLocalBoxTop");
}

Vector3 ElectroscopeElectrons::Local(const engine::Transform& t) const {
    return transform().InverseTransformPoint(t.position());
}

// The order from blade to plate is what makes progress 0 the bottom and 1 the top. Both slots are
// added whatever the scene leaves unset, so there are at least two points.
void ElectroscopeElectrons::BuildControlPoints(const ElectronLogic& el) {
    _controlPoints.clear();
    _controlPoints.push_back(el.localBottomPos);
    if (const auto* pivot = bottomPivot.Get()) _controlPoints.push_back(Local(*pivot));
    for (const auto& waypoint : waypoints)
        if (const auto* point = waypoint.Get()) _controlPoints.push_back(Local(*point));
    if (const auto* pivot = topPivot.Get()) _controlPoints.push_back(Local(*pivot));
    _controlPoints.push_back(el.localTopPos);
}

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the slopes there, (p2
// - p0) / 2 and (p3 - p1) / 2. Neighbouring segments share those slopes, so the path has no kinks
// at its control points.
Vector3 ElectroscopeElectrons::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Needs both slot positions of the electron to be set. Four control points at resolution 20 give
// 61 path points, 60 segment lengths and 61 running sums; the three arrays must be rebuilt
// together, because SamplePath uses one index for all of them.
void ElectroscopeElectrons::BuildPath(ElectronLogic& el) {
    BuildControlPoints(el);
    const auto& c = _controlPoints;
    const int m = static_cast<int>(c.size());
    el.path.clear();
    el.segmentLengths.clear();
    el.lengthTo.clear();
    if (m < 2) {
        el.path.assign(c.begin(), c.end());
        el.totalLength = kMinLength;
        return;
    }
    // A resolution below one would leave the path without its inner points.
    const int r = std::max(1, splineResolution);
    // The end points have no outer neighbour, so one is mirrored: from 0 and 1 it becomes -1. The
    // curve then leaves the slot heading straight for the next control point.
    const Vector3 before = c[0] + (c[0] - c[1]);
    const Vector3 after = c[m - 1] + (c[m - 1] - c[m - 2]);
    for (int k = 0; k + 1 < m; ++k) {
        const Vector3 p0 = k == 0 ? before : c[k - 1];
        const Vector3 p3 = k + 2 < m ? c[k + 2] : after;
        // Stops short of t = 1, which is the first point of the next segment; otherwise each joint
        // would appear twice. The very last point is added after the loop.
        for (int s = 0; s < r; ++s)
            el.path.push_back(
                CatmullRom(p0, c[k], c[k + 1], p3, static_cast<float>(s) / static_cast<float>(r)));
    }
    el.path.push_back(c[m - 1]);
    float total = 0.0f;
    // The leading zero makes this list one longer than the segment list, the relation SamplePath
    // tests before it bisects.
    el.lengthTo.push_back(total);
    for (std::size_t i = 0; i + 1 < el.path.size(); ++i) {
        const float length = Vector3::Distance(el.path[i], el.path[i + 1]);
        el.segmentLengths.push_back(length);
        total += length;
        el.lengthTo.push_back(total);
    }
    el.totalLength = std::max(total, kMinLength);
}

// Progress is a share of the length walked, so equal steps cover equal distances however unevenly
// the points lie. With segments of 1 and 3, p = 0.5 aims at length 2: the sums 0, 1, 4 select the
// second segment, a third of the way along. Values outside 0 to 1 give the end points.
Vector3 ElectroscopeElectrons::SamplePath(const ElectronLogic& el, float p) {
    if (el.path.empty()) return el.localBottomPos;
    if (p <= 0.0f) return el.path.front();
    if (p >= 1.0f) return el.path.back();
    const float target = el.totalLength * p;
    const std::size_t segments = el.segmentLengths.size();
    if (el.lengthTo.size() == segments + 1) {
        // The first segment whose end reaches the target, as the walk below would find it.
        const auto end = std::lower_bound(el.lengthTo.begin() + 1, el.lengthTo.end(), target);
        // Reached when the target lies beyond the last sum, for example when all points coincide
        // and the total was raised to its floor.
        if (end == el.lengthTo.end()) return el.path.back();
        const std::size_t i = static_cast<std::size_t>(end - el.lengthTo.begin()) - 1;
        return Vector3::Lerp(
            el.path[i], el.path[i + 1],
            Mathf::Clamp01((target - el.lengthTo[i]) / std::max(el.segmentLengths[i], kMinLength)));
    }
    // Used only when the running sums do not match the segments in number; BuildPath fills both
    // together.
    float accumulated = 0.0f;
    for (std::size_t i = 0; i < segments; ++i) {
        const float length = el.segmentLengths[i];
        if (accumulated + length >= target)
            return Vector3::Lerp(el.path[i], el.path[i + 1],
                                 Mathf::Clamp01((target - accumulated) / std::max(length, kMinLength)));
        accumulated += length;
    }
    return el.path.back();
}

// Measures the first control segment, from the blade slot to the next control point, as a share of
// the whole path: 60 equal segments at resolution 20 give 0.33. The resolution must still be the
// one the path was built with. The upper clamp of 0.4 keeps the result below the stem band's end
// at 0.5.
float ElectroscopeElectrons::GetBladeZoneFraction(const ElectronLogic& el) const {
    if (el.segmentLengths.empty() || el.totalLength <= kMinLength) return 0.1f;
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(splineResolution, 1)), el.segmentLengths.size());
    float sum = 0.0f;
    for (std::size_t i = 0; i < first; ++i) sum += el.segmentLengths[i];
    return std::clamp(sum / el.totalLength, 0.02f, 0.4f);
}

// Takes the direction between two samples, one step either side of p. At the ends clamping makes
// the difference one-sided.
Vector3 ElectroscopeElectrons::GetPathTangent(const ElectronLogic& el, float p) {
    const Vector3 d =
        SamplePath(el, Mathf::Clamp01(p + kTangentStep)) - SamplePath(el, Mathf::Clamp01(p - kTangentStep));
    // Points closer than about 0.0003 give no usable direction, so a fixed one is returned instead
    // of normalising a near-zero vector.
    if (d.sqrMagnitude() < 0.0000001f) return Vector3::forward();
    return d.normalized();
}

Vector3 ElectroscopeElectrons::GetRestOffset(const ElectronLogic& el, float p) const {
    if (restOffsetRadius <= 0.0f) return Vector3::zero();
    const Vector3 t = GetPathTangent(el, p);
    // The up vector would make the cross product shrink to nothing on a nearly vertical path, so
    // within about 18 degrees of vertical the right vector takes its place.
    const Vector3 reference =
        std::fabs(Vector3::Dot(t, Vector3::up())) > 0.95f ? Vector3::right() : Vector3::up();
    const Vector3 e1 = Vector3::Cross(t, reference).normalized();
    const Vector3 e2 = Vector3::Cross(t, e1).normalized();
    const float theta = static_cast<float>(el.groupIndex) * kGoldenAngle;
    // Larger groups use a smaller circle: a radius of 0.05 shared by 20 members becomes about
    // 0.011.
    const float r = restOffsetRadius / std::sqrt(static_cast<float>(std::max(el.groupSize, 1)));
    return (e1 * std::cos(theta) + e2 * std::sin(theta)) * r;
}

// The index must be valid for movers; it is checked only against the collider cache. The rod's
// position stands as the answer until an enabled collider gives a point, and the query point
// itself if the rod is gone.
Vector3 ElectroscopeElectrons::GetClosestPointOnMover(int moverIndex, Vector3 queryPoint) const {
    const engine::Transform* mover = movers[static_cast<std::size_t>(moverIndex)].moverTransform.Get();
    Vector3 result = mover != nullptr ? mover->position() : queryPoint;
    if (moverIndex >= static_cast<int>(_moverColliders.size())) return result;
    float best = kFarAway;
    for (const auto& held : _moverColliders[static_cast<std::size_t>(moverIndex)]) {
        const engine::Collider* collider = held.Get();
        if (collider == nullptr || !collider->enabled()) continue;
        const Vector3 point = collider->ClosestPoint(queryPoint);
        const float d2 = (point - queryPoint).sqrMagnitude();
        if (d2 < best) {
            best = d2;
            result = point;
        }
    }
    return result;
}

// Zero within the disk, otherwise the distance to its nearest surface or rim. With radius 0.5 and
// thickness 0.1, the local point (0.8, 0.45, 0) is 0.3 outside and 0.4 above, hence 0.5 away.
// Without a sensor the result is so large that no rod is in range.
float ElectroscopeElectrons::DistanceToSensorDisk(Vector3 worldPos) const {
    const engine::Transform* disk = sensor.Get();
    if (disk == nullptr) return kFarAway;
    const Vector3 l = disk->InverseTransformPoint(worldPos);
    const float radial = std::max(0.0f, std::sqrt(l.x * l.x + l.z * l.z) - sensorRadius);
    const float axial = std::max(0.0f, std::fabs(l.y) - sensorThickness / 2.0f);
    return std::sqrt(radial * radial + axial * axial);
}

void ElectroscopeElectrons::CacheMoverColliders() {
    _moverColliders.clear();
    for (const MoverSettings& mover : movers) {
        // A mover without a rod still gets an empty entry, so that the cache and movers keep the
        // same indices.
        auto& colliders = _moverColliders.emplace_back();
        if (const engine::Transform* rod = mover.moverTransform.Get())
            for (engine::Collider* collider : rod->gameObject().GetComponentsInChildren<engine::Collider>())
                colliders.emplace_back(collider);
    }
}

void ElectroscopeElectrons::ShuffledSlots(std::vector<int>& slots, int n) {
    slots.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) slots[static_cast<std::size_t>(i)] = i;
    // Each step swaps the last open place with one drawn from 0 to m - 1, so an entry may stay
    // where it is. The draw must exclude m, which on the first round would lie past the end. With
    // n of 0 or 1 nothing is drawn.
    for (int m = n; m >= 2; --m)
        std::swap(slots[static_cast<std::size_t>(m - 1)],
                  slots[static_cast<std::size_t>(engine::Random::Range(0, m))]);
}

// With 40 electrons both groups have 20 members, 10 of them in the blade zone. With 41 the sensor
// group keeps 20 and 10, while the other has 21, of which 10 are in the blade zone and 11 on the
// stem.
void ElectroscopeElectrons::AssignGroup(ElectronLogic& el, int index, float f) const {
    const int n = ElectronTotal();
    const int sensorSize = n / 2;
    const bool sensorGroup = index < sensorSize;
    const int member = sensorGroup ? index : index - sensorSize;
    const int size = sensorGroup ? sensorSize : n - sensorSize;
    const int blade = std::max(1, sensorGroup ? n / 4 : size / 2);
    el.isSensorGroup = sensorGroup;
    el.groupIndex = member;
    el.groupSize = size;
    el.isBladeZone = member < blade;
    // The blade-zone members spread over the first 0.3 of the blade's stretch, the others over the
    // lower stem up to progress 0.5.
    float band = 0.0f;
    // With f = 0.2 and groups of 20, members 0 to 9 spread from 0 to 0.06 and members 10 to 19
    // from 0.2 to 0.5. A band of one member takes its lower end, which avoids Band's division by
    // zero.
    if (el.isBladeZone)
        band = blade > 1 ? Band(member, blade, 0.0f, kBladeBand * f) : 0.0f;
    else
        band = size - blade < 2 ? f : Band(member - blade, size - blade, f, kStemEnd);
    // The plate's electrons would go down to their band; the others rest there and would go up.
    el.initialProgress = sensorGroup ? 1.0f : band;
    el.altProgress = sensorGroup ? band : 1.0f;
}

// The order is binding: the path needs both slots, the group's bands need the path's blade share,
// and placing needs the progress and the group. The reference returned points into electrons, so a
// later spawn that makes the list grow invalidates it.
ElectronLogic& ElectroscopeElectrons::SpawnElectron(int index, int bladeSlot, Vector3 localTop) {
    engine::GameObject& object = electronTemplate->Instantiate(&transform());
    ElectronLogic& el = electrons.emplace_back();
    el.tr = &object.transform();
    el.bladeSlotIndex = bladeSlot;
    el.localTopPos = localTop;
    el.localBottomPos = GetRandomPointInLocalBox(bottomBladeBounds.Get(), bladeSlot);
    BuildPath(el);
    AssignGroup(el, index, GetBladeZoneFraction(el));
    // Target and progress start equal, so the electron stays at rest until it is given another
    // target.
    el.progress = el.targetProgress = el.initialProgress;
    el.transitionSpeed = electronSpeed;
    PlaceElectron(el);
    if (engine::Transform* look =
            object.transform().childCount() > 0 ? object.transform().GetChild(0) : nullptr) {
        el.visualChild = &look->gameObject();
        look->gameObject().SetActive(false);
    }
    return el;
}

// Compares with the stored slot, not with last frame's, so slow drift adds up until it crosses the
// threshold. At a threshold of 0 the inclusive form rebuilds every time, the other only after a
// real move.
bool ElectroscopeElectrons::MovedBladeSlot(ElectronLogic& el, float sqrThreshold, bool inclusive) {
    const Vector3 slot = GetRandomPointInLocalBox(bottomBladeBounds.Get(), el.bladeSlotIndex);
    const float d2 = (slot - el.localBottomPos).sqrMagnitude();
    if (inclusive ? d2 < sqrThreshold : d2 <= sqrThreshold) return false;
    el.localBottomPos = slot;
    BuildPath(el);
    return true;
}

// Falls evenly from 1 at the disk's half thickness to 0 at the detection range. With range 5 and
// thickness 0.1, a distance of 2.525 gives 0.5. The sign matters only by being zero or not.
float ElectroscopeElectrons::InductionStrength(float closestDistance, float sign) const {
    if (closestDistance >= detectionRange || sign == 0.0f) return 0.0f;
    const float half = sensorThickness / 2.0f;
    const float x = (closestDistance - half) / std::max(detectionRange - half, 0.001f);
    return 1.0f - Mathf::Clamp01(x);
}

void ElectroscopeElectrons::SortCandidates(Candidates candidates) {
    _atAlternate.clear();
    _atRest.clear();
    for (std::size_t i = 0; i < electrons.size(); ++i) {
        ElectronLogic& el = electrons[i];
        const bool candidate = candidates == Candidates::SensorGroup  ? el.isSensorGroup
                               : candidates == Candidates::OtherGroup ? !el.isSensorGroup
                                                                      : false;
        if (!candidate) {
            // Called for each non-candidate on every pass, even one already heading home, so an
            // implementation must accept a repeated target.
            SetElectronTarget(el, el.initialProgress);
            continue;
        }
        // A candidate whose target matches neither place enters neither list. The lists hold
        // indices into electrons, which hold good only while that list keeps its order.
        if (Mathf::Approximately(el.targetProgress, el.altProgress))
            _atAlternate.push_back(static_cast<int>(i));
        else if (Mathf::Approximately(el.targetProgress, el.initialProgress))
            _atRest.push_back(static_cast<int>(i));
    }
}

// The list must not be empty, as the drawn entry is read without a check. Erasing keeps the others
// in order, so the same draws pick the same electrons.
int ElectroscopeElectrons::TakeAny(std::vector<int>& from) {
    const int r = engine::Random::Range(0, static_cast<int>(from.size()));
    const int index = from[static_cast<std::size_t>(r)];
    from.erase(from.begin() + r);
    return index;
}

void ElectroscopeElectrons::TurnBladeTowards(float degrees) const {
    engine::Transform* blade = objectToRotate.Get();
    if (blade == nullptr) return;
    const engine::Quaternion target = engine::Quaternion::Euler(0.0f, 0.0f, -degrees);
    // Covers a share of the remaining turn each frame, so the blade slows as it nears its target:
    // at speed 5 a frame of 0.02 s covers a tenth. The clamp makes a frame of 0.2 s or longer land
    // on the target without overshooting.
    blade->SetLocalRotation(engine::Quaternion::Slerp(
        blade->localRotation(), target, Mathf::Clamp01(engine::Time::deltaTime() * rotationSpeed)));
}

void ElectroscopeElectrons::PlaceElectron(const ElectronLogic& el) const {
    if (engine::Transform* t = el.tr.Get()) t->SetLocalPosition(PointAt(el, el.progress));
}

void ElectroscopeElectrons::MoveElectrons(bool ownSpeeds) {
    const float dt = engine::Time::deltaTime();
    for (ElectronLogic& el : electrons) {
        const float step = dt * (ownSpeeds ? el.transitionSpeed : electronSpeed);
        const float gap = el.targetProgress - el.progress;
        // Once the gap fits within one step the electron lands exactly on its target instead of
        // swinging around it. At speed 6 and 0.02 s the step is 0.12, so a gap of 0.1 closes at
        // once.
        el.progress = std::fabs(gap) <= step ? el.targetProgress : el.progress + std::copysign(step, gap);
        PlaceElectron(el);
        // Measured from the resting place and not from the target, so an electron waiting at its
        // alternate place stays visible.
        const bool displaced = std::fabs(el.progress - el.initialProgress) >= kDisplaced;
        if (engine::Transform* hole = el.holeTr.Get()) hole->gameObject().SetActive(displaced);
        if (engine::GameObject* look = el.visualChild.Get();
            look != nullptr && look->activeSelf() != displaced)
            look->SetActive(displaced);
    }
}

}  // namespace lab::electricity_optics
