// The hanging string of the rod lessons: a quadratic Bézier line from a fixed start point through a
// middle point to a free end that sways gently, swings away from or towards a nearby target, and
// picks up an object that comes close enough and carries it at a fixed local pose. The lessons
// drive it only through its fields (target, reaction mode, reaction switch, attach target and
// attach switch).
//
// Rules it keeps:
// - Every point is computed in the frame of the object that carries this component (the string
//   frame); the line takes its points in that frame.
// - The end follows its desired point by critically damped smoothing with smoothing time
//   1 / moveSmoothSpeed (0.0001 when that is 0 or less), its velocity kept between frames.
// - A target reacts only closer than triggerDistance (world), with strength 1 - d / triggerDistance.
//   Staying away, the side of the target is chosen when the reaction begins and kept until the
//   target leaves, so the end never flips sides as it passes.
// - A picked object is snapped to its pose after the frame step and again at the end of the frame,
//   after every late update, so nothing else can move it for long.
// - Switching animatePoints on re-takes the base heights of the end and middle points.
// - Nothing happens without the line, the start point and the end point.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

enum class TargetReactionMode : int { StayAway = 0, GoToTarget = 1 };
enum class ReactionAxis : int { X = 0, Y = 1, Z = 2 };

void Describe(engine::EnumValues<TargetReactionMode>& e);
void Describe(engine::EnumValues<ReactionAxis>& e);

class StringController : public engine::Component {
  public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;
    engine::Ref<engine::Transform> middlePoint;

    bool enableTargetReaction = true;
    TargetReactionMode targetReactionMode = TargetReactionMode::StayAway;
    engine::Ref<engine::Transform> target;
    float triggerDistance = 2;
    float moveSmoothSpeed = 5;
    ReactionAxis stayAwayAxis = ReactionAxis::X;
    float stayAwayDistance = 10;
    float maxStayAwayDistance = 10;
    bool stayAwayDirectionLocked = false;
    float stayAwayDirection = 0;

    bool enableAttachOnReach = false;
    engine::Ref<engine::Transform> attachTarget;
    engine::Ref<engine::Transform> attachPoint;
    float attachDistance = 0.25f;
    bool snapAttachedLocalPosition = true;
    engine::Vector3 attachedLocalPosition;
    bool snapAttachedLocalRotation = false;
    engine::Vector3 attachedLocalEulerAngles;
    bool snapAttachedLocalScale = false;
    engine::Vector3 attachedLocalScale = engine::Vector3::one();
    bool forceSnapWhileAttached = true;

    bool animatePoints = true;
    float middleMoveAmount = 0.15f;
    float middleSpeedX = 1.3f;
    float middleSpeedZ = 1.7f;
    float endMoveAmount = 0.25f;
    float endSpeedX = 2.1f;
    float endSpeedZ = 1.4f;
    int segmentCount = 20;

    engine::Vector3 endVelocityLocal;
    bool lastAnimateState = false;
    float endBaseYLocal = 0;
    float middleBaseYLocal = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // attachPoint, or endPoint when the scene left it unset.
    engine::Transform* Anchor() const;

    static void Describe(engine::Fields<StringController>& f);

  private:
    void TakeLine();
    void RecordBaseHeights();
    // The desired end moved along the stay-away axis, away from the target in the string frame.
    void StayAway(engine::Vector3 targetLocal, engine::Vector3& desired, float strength);
    void AttachOnReach();
    void SnapWhileAttached() const;
    void ApplySnap(engine::Transform& attached) const;
    engine::Routine SnapAtEndOfFrames();

    engine::RoutineHandle _endOfFrameSnap;
    std::vector<engine::Vector3> _curve;
};

}  // namespace lab::electricity_optics
