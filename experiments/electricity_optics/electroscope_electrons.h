// The electron machinery both electroscopes share: free electrons drawn as small objects that run
// along the stem between a slot on the blade (progress 0) and a slot on the top plate (progress 1),
// and the distance of the charged rods from the sensor disk that drives them.
//
// Rules it keeps:
// - Every position of an electron, hole, slot and control point is in the local frame of the
//   electroscope (the object carrying the component); electrons and holes are its children.
// - Slots sit on a k x k grid (k = ceil(sqrt(electronCount))) across the box's two widest axes,
//   with a jitter along its thinnest axis that depends on the slot alone, so a slot lands on the
//   same spot whenever it is recomputed (the blade box may move with the blade).
// - A path is a uniform Catmull-Rom spline through the blade slot, the optional bottom pivot, the
//   waypoints that are set, the optional top pivot and the plate slot, with mirrored ends and
//   splineResolution points per control segment: (M - 1) x R + 1 points for M control points. It
//   is sampled by arc length; a rebuilt path reuses its arrays, so a steady frame allocates nothing.
// - Members of a group sit on one circle around their paths (radius restOffsetRadius over the
//   root of the group size), spread by the golden angle.
// - The sensor group (the first electronCount / 2 electrons) rests on the plate; the other group
//   (the rest, so an odd count gives it the extra one) rests on the lower stem and blade. Each group
//   has its blade-zone members, whose alternate or resting places lie within the blade's stretch.
// - A rod's distance is that of its collider point nearest the sensor from the sensor disk, in the
//   sensor's local (scaled) units; a rod without colliders counts from its position.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::electricity_optics {

// A charged rod the electroscope reacts to.
struct MoverSettings {
    engine::Ref<engine::Transform> moverTransform;
    // Below 0 negative, above 0 positive, 0 uncharged.
    float chargeSign = 0.0f;
    // Its first approach has been reported.
    bool questIsDone = false;

    static void Describe(engine::Fields<MoverSettings>& f);
};

struct ElectronLogic {
    engine::Ref<engine::Transform> tr;
    // The positive charge left behind; the charged electroscope has none.
    engine::Ref<engine::Transform> holeTr;
    engine::Vector3 localTopPos;
    // Refreshed every frame: the blade slot moves with the blade.
    engine::Vector3 localBottomPos;
    std::vector<engine::Vector3> path;
    std::vector<float> segmentLengths;
    // The length walked up to each path point, summed in path order, so that a sample finds its
    // segment by bisection with the very sums a walk would make.
    std::vector<float> lengthTo;
    float totalLength = 0.0001f;
    float progress = 0.0f;
    float targetProgress = 0.0f;
    float initialProgress = 0.0f;
    bool isSensorGroup = false;
    float altProgress = 1.0f;
    // Shown only while the electron is away from its resting place.
    engine::Ref<engine::GameObject> visualChild;
    int bladeSlotIndex = 0;
    int groupIndex = 0;
    int groupSize = 0;
    bool isBladeZone = false;
    // Progress units a second of the current move (the charged electroscope's moves).
    float transitionSpeed = 1.0f;
};

class ElectroscopeElectrons : public engine::Component {
  public:
    static constexpr float kGoldenAngle = 2.3999631f;

    std::shared_ptr<framework::ObjectiveID> _moveBarsToElectroscopeObjectiveID;
    std::vector<MoverSettings> movers;
    // The disk lies in its local x-z plane; its axis is its local y axis.
    engine::Ref<engine::Transform> sensor;
    // The blade, turned about its local z axis.
    engine::Ref<engine::Transform> objectToRotate;
    // One electron; its first child, if it has one, is the look of a displaced electron.
    std::shared_ptr<engine::Template> electronTemplate;
    engine::Ref<engine::BoxCollider> topPlateBounds;
    // It may move with the blade.
    engine::Ref<engine::BoxCollider> bottomBladeBounds;
    engine::Ref<engine::Transform> bottomPivot;
    // From bottom to top; empty entries are left out of the paths.
    std::vector<engine::Ref<engine::Transform>> waypoints;
    engine::Ref<engine::Transform> topPivot;
    int splineResolution = 20;
    int electronCount = 40;
    // detectionRange, sensorRadius and sensorThickness are in the sensor's local (scaled) units.
    float detectionRange = 5.0f;
    float sensorRadius = 0.5f;
    float sensorThickness = 0.1f;
    float rotationSpeed = 5.0f;
    // Progress units a second: a whole path in 1/6 s.
    float electronSpeed = 6.0f;
    float restOffsetRadius = 0.05f;

    std::vector<ElectronLogic> electrons;
    // Per mover, the colliders of the rod and its active descendants.
    std::vector<std::vector<engine::Ref<engine::Collider>>> _moverColliders;

    // The slot's point in the box's own frame.
    engine::Vector3 GetSpacedPointInLocalBox(const engine::BoxCollider& box, int slotIndex,
                                             float jitterSeed) const;
    static float DeterministicJitter(float seed, float range);
    // Blade and plate slots, carried into the electroscope's frame; the zero vector (and an error)
    // when the box is missing.
    engine::Vector3 GetRandomPointInLocalBox(const engine::BoxCollider* box, int slotIndex) const;
    engine::Vector3 GetRandomPointInLocalBoxTop(const engine::BoxCollider* box, int index) const;
    static engine::Vector3 CatmullRom(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                      engine::Vector3 p3, float t);
    void BuildPath(ElectronLogic& el);
    static engine::Vector3 SamplePath(const ElectronLogic& el, float p);
    float GetBladeZoneFraction(const ElectronLogic& el) const;
    static engine::Vector3 GetPathTangent(const ElectronLogic& el, float p);
    engine::Vector3 GetRestOffset(const ElectronLogic& el, float p) const;
    engine::Vector3 PointAt(const ElectronLogic& el, float p) const {
        return SamplePath(el, p) + GetRestOffset(el, p);
    }
    engine::Vector3 GetClosestPointOnMover(int moverIndex, engine::Vector3 queryPoint) const;
    float DistanceToSensorDisk(engine::Vector3 worldPos) const;
    void CacheMoverColliders();
    // The electron count the scene asked for, none when it asked for fewer than none.
    int ElectronTotal() const { return electronCount > 0 ? electronCount : 0; }

    static void Describe(engine::Fields<ElectroscopeElectrons>& f);

  protected:
    static constexpr float kFarAway = std::numeric_limits<float>::max();

    // An electron made from the template under the electroscope, its paths built, placed in its group
    // and band and put at its resting place.
    ElectronLogic& SpawnElectron(int index, int bladeSlot, engine::Vector3 localTop);
    // 0..n-1 shuffled from the end with draws of the shared random source.
    static void ShuffledSlots(std::vector<int>& slots, int n);
    // Recomputes the blade slot; when its squared distance from the one stored reaches (inclusive) or
    // exceeds the threshold, stores it and rebuilds the path.
    bool MovedBladeSlot(ElectronLogic& el, float sqrThreshold, bool inclusive);
    // The strength of induction of a rod of `sign` at `closestDistance` (0 out of range or uncharged).
    float InductionStrength(float closestDistance, float sign) const;
    enum class Candidates { None, SensorGroup, OtherGroup };
    static Candidates CandidatesOfSign(float sign) {
        return sign < 0 ? Candidates::SensorGroup : sign > 0 ? Candidates::OtherGroup : Candidates::None;
    }
    // Sorts the candidates, in list order, into those heading to their alternate places
    // (_atAlternate) and those heading home (_atRest), and sends every other electron home.
    void SortCandidates(Candidates candidates);
    virtual void SetElectronTarget(ElectronLogic& el, float newTarget) = 0;
    // Removes one entry drawn uniformly from the shared random source and gives it.
    static int TakeAny(std::vector<int>& from);
    // Turns the blade towards `degrees` out (a rotation of -degrees about its local z axis).
    void TurnBladeTowards(float degrees) const;
    void PlaceElectron(const ElectronLogic& el) const;
    // Steps every electron towards its target, at electronSpeed or at its own transitionSpeed, and
    // shows its hole and displaced look exactly while it is away from its resting place.
    void MoveElectrons(bool ownSpeeds);

    std::vector<int> _atAlternate;
    std::vector<int> _atRest;

  private:
    engine::Vector3 SlotPoint(const engine::BoxCollider* box, int slotIndex, float jitterSeed,
                              const char* operation) const;
    void BuildControlPoints(const ElectronLogic& el);
    engine::Vector3 Local(const engine::Transform& t) const;
    void AssignGroup(ElectronLogic& el, int index, float bladeFraction) const;

    std::vector<engine::Vector3> _controlPoints;
};

}  // namespace lab::electricity_optics
