/*
 * Turns the distance a handle has been dragged along the rig's up axis into the pose of the
 * weight, wheels, rope and force labels. OnEnable captures the rest pose and applies a starting
 * pull; after that each Update measures the pull of the rig chosen by systemType and hands it to
 * Apply. Positions are always worked out from the rest pose, kept in the rig's local space so that
 * the rig itself may move, turn or scale. Wheels instead turn by the change since the last Apply,
 * which previousPull remembers.
 */
#include "experiments/mechanics_pressure_heat/pulley_system_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Transform;
using engine::Vector3;

// Smaller differences are ignored, so rounding from placing the handle and reading its position
// back does not make the pull creep.
constexpr float kPullDeadband = 0.0005f;
constexpr float kAtRest = 0.0001f;
constexpr int kMinWrapSegments = 2;
constexpr int kMaxWrapSegments = 16;

// Runs for every piece on each Apply, so the state is compared first and only a real change
// reaches the object.
void SetActive(const engine::Ref<Transform>& piece, bool active) {
    if (Transform* t = piece.Get(); t != nullptr && t->gameObject().activeSelf() != active)
        t->gameObject().SetActive(active);
}

void Place(const engine::Ref<Transform>& piece, Vector3 position) {
    if (Transform* t = piece.Get()) t->SetPosition(position);
}

// Stores the piece's position in the rig's space; a missing piece leaves the old value in place.
void Keep(const engine::Ref<Transform>& piece, const Transform& rig, Vector3& restLocal) {
    if (const Transform* t = piece.Get()) restLocal = rig.InverseTransformPoint(t->position());
}

}  // namespace

void Describe(engine::EnumValues<PulleySystemType>& e) {
    e.Value("System1_Fixed", PulleySystemType::System1_Fixed)
        .Value("System2_Movable", PulleySystemType::System2_Movable)
        .Value("System3_Compound", PulleySystemType::System3_Compound);
}

void System1Refs::Describe(engine::Fields<System1Refs>& f) {
    f.Field("pulleyHandle", &System1Refs::pulleyHandle);
    f.Field("stage", &System1Refs::stage);
    f.Field("pulley", &System1Refs::pulley);
    f.Field("weight", &System1Refs::weight);
    f.Field("pullHandle", &System1Refs::pullHandle);
    f.Field("wheelBaseRadius", &System1Refs::wheelBaseRadius);
    f.Field("weightForceN", &System1Refs::weightForceN);
    f.Field("weightForceText", &System1Refs::weightForceText);
    f.Field("handleForceText", &System1Refs::handleForceText);
}

// Registers no field of its own: the movable rig uses the same set as the fixed one.
void System2Refs::Describe(engine::Fields<System2Refs>& f) {
    f.Base<System1Refs>();
}

void System3Refs::Describe(engine::Fields<System3Refs>& f) {
    f.Field("pulley1Handle", &System3Refs::pulley1Handle);
    f.Field("pulley2Handle", &System3Refs::pulley2Handle);
    f.Field("stage", &System3Refs::stage);
    f.Field("pulley1", &System3Refs::pulley1);
    f.Field("pulley2", &System3Refs::pulley2);
    f.Field("weight", &System3Refs::weight);
    f.Field("pullHandle", &System3Refs::pullHandle);
    f.Field("pulley1BaseRadius", &System3Refs::pulley1BaseRadius);
    f.Field("pulley2BaseRadius", &System3Refs::pulley2BaseRadius);
    f.Field("weightForceN", &System3Refs::weightForceN);
    f.Field("weightForceText", &System3Refs::weightForceText);
    f.Field("handleForceText", &System3Refs::handleForceText);
}

void PulleySystemController::Describe(engine::Fields<PulleySystemController>& f) {
    using P = PulleySystemController;
    f.Field("systemType", &P::systemType);
    f.Field("sys1", &P::sys1);
    f.Field("sys2", &P::sys2);
    f.Field("sys3", &P::sys3);
    f.Field("minHandleTravel", &P::minHandleTravel);
    f.Field("maxHandleTravel", &P::maxHandleTravel);
    f.Field("ropeMaterial", &P::ropeMaterial);
    f.Field("ropeBaseWidth", &P::ropeBaseWidth);
    f.Field("wrapSegments", &P::wrapSegments);
    f.Field("wheelRotationAxis", &P::wheelRotationAxis);
    f.Field("invertRotationDirection", &P::invertRotationDirection);
    f.Field("rope", &P::rope);
    f.Operation("CaptureRestPose", &P::CaptureRestPose);
}

void PulleySystemController::OnEnable() {
    // An assigned rope is kept; otherwise the LineRenderer on this object is used, or added if
    // there is none.
    if (!rope) {
        auto* line = GetComponent<engine::LineRenderer>();
        rope = line != nullptr ? line : &gameObject().AddComponent<engine::LineRenderer>();
    }
    // DrawRope hands over world positions, which the line must not transform a second time.
    rope->useWorldSpace = true;
    rope->textureMode = engine::LineTextureMode::Tile;
    if (ropeMaterial) rope->SetSharedMaterial(ropeMaterial);

    // Must come before Apply, which places the pieces relative to the captured pose.
    CaptureRestPose();
    // The start is zero pull unless the limits exclude it: limits of 0.1 and 0.5 start the rig at
    // 0.1. std::clamp requires that minHandleTravel is not above maxHandleTravel.
    const float pull = std::clamp(0.0f, minHandleTravel, maxHandleTravel);
    currentPull = previousPull = pull;
    Apply(pull, false);
}

// Takes the pieces where they stand now, so call it while they are at zero pull; a displaced pose
// would become the new origin for every later pull.
void PulleySystemController::CaptureRestPose() {
    const Transform& rig = transform();
    Keep(sys1.weight, rig, sys1WeightRestLocal);
    Keep(sys1.pullHandle, rig, sys1HandleRestLocal);
    Keep(sys2.pulley, rig, sys2PulleyRestLocal);
    Keep(sys2.pullHandle, rig, sys2HandleRestLocal);
    Keep(sys3.pulley2, rig, sys3Pulley2RestLocal);
    Keep(sys3.pullHandle, rig, sys3HandleRestLocal);
    // On the movable rigs the weight hangs from a moving wheel, so its offset from that wheel is
    // kept instead of a rest position of its own.
    if (sys2.weight && sys2.pulley)
        sys2WeightOffsetLocal = rig.InverseTransformPoint(sys2.weight->position()) -
                                rig.InverseTransformPoint(sys2.pulley->position());
    if (sys3.weight && sys3.pulley2)
        sys3WeightOffsetLocal = rig.InverseTransformPoint(sys3.weight->position()) -
                                rig.InverseTransformPoint(sys3.pulley2->position());
}

void PulleySystemController::Update() {
    const Transform* handle = nullptr;
    Vector3 restLocal;
    switch (systemType) {
        case PulleySystemType::System1_Fixed:
            handle = sys1.pullHandle.Get();
            restLocal = sys1HandleRestLocal;
            break;
        case PulleySystemType::System2_Movable:
            handle = sys2.pullHandle.Get();
            restLocal = sys2HandleRestLocal;
            break;
        case PulleySystemType::System3_Compound:
            handle = sys3.pullHandle.Get();
            restLocal = sys3HandleRestLocal;
            break;
    }
    if (handle != nullptr) {
        // The projection counts movement along the rig's up axis alone; Apply then puts the handle
        // back on that line, which removes sideways drag. A handle 0.3 below its rest gives raw =
        // -0.3, which is a pull of 0.3 on the fixed rig.
        const float raw = Vector3::Dot(transform().up(), handle->position() - RestWorld(restLocal));
        // The fixed rig's handle is pulled down, the others' up.
        const float pull = systemType == PulleySystemType::System1_Fixed ? -raw : raw;
        // Dragging past the end is cut here: with a limit of 0.5, a pull of 0.7 becomes 0.5 and
        // Apply moves the handle back to 0.5.
        if (std::fabs(pull - currentPull) > kPullDeadband)
            currentPull = std::clamp(pull, minHandleTravel, maxHandleTravel);
    }
    // Runs even when the pull is unchanged or the handle is missing, so the pieces still follow a
    // moved rig or a new systemType.
    Apply(currentPull, true);
}

Vector3 PulleySystemController::RestWorld(Vector3 restLocal) const {
    return transform().TransformPoint(restLocal);
}

// A zero axis stays zero instead of being normalised; EffectiveRadius then averages all three
// scales.
Vector3 PulleySystemController::WheelAxis() const {
    return wheelRotationAxis.sqrMagnitude() > 0.0f ? wheelRotationAxis.normalized() : Vector3::zero();
}

// systemType can be written directly from outside, so the pieces shown are matched to it on each
// Apply and not at the moment of the switch.
void PulleySystemController::ActivateRigs() {
    const bool fixed = systemType == PulleySystemType::System1_Fixed;
    const bool movable = systemType == PulleySystemType::System2_Movable;
    const bool compound = systemType == PulleySystemType::System3_Compound;
    for (const auto* piece : {&sys1.stage, &sys1.pulley, &sys1.weight, &sys1.pullHandle})
        SetActive(*piece, fixed);
    for (const auto* piece : {&sys2.stage, &sys2.pulley, &sys2.weight, &sys2.pullHandle})
        SetActive(*piece, movable);
    for (const auto* piece : {&sys3.stage, &sys3.pulley1, &sys3.pulley2, &sys3.weight, &sys3.pullHandle})
        SetActive(*piece, compound);
}

void PulleySystemController::Apply(float pull, bool turnWheels) {
    ActivateRigs();
    const Vector3 up = transform().up();
    const float delta = pull - previousPull;
    switch (systemType) {
        case PulleySystemType::System1_Fixed:
            // On the fixed rig the weight rises exactly as far as the handle goes down. Both are
            // placed from their rest positions, so no error builds up from frame to frame.
            Place(sys1.pullHandle, RestWorld(sys1HandleRestLocal) - up * pull);
            Place(sys1.weight, RestWorld(sys1WeightRestLocal) + up * pull);
            TurnWheel(sys1.pulley.Get(), sys1.pulleyHandle.Get(), delta,
                      EffectiveRadius(sys1.pulley.Get(), sys1.wheelBaseRadius), turnWheels);
            break;
        case PulleySystemType::System2_Movable: {
            Place(sys2.pullHandle, RestWorld(sys2HandleRestLocal) + up * pull);
            // Two strands carry the movable wheel, so it rises half as far as the handle: a pull
            // of 0.4 lifts it 0.2.
            const Vector3 centre = RestWorld(sys2PulleyRestLocal) + up * (pull / 2.0f);
            Place(sys2.pulley, centre);
            // TransformVector applies the rig's rotation and scale to the offset, but not its
            // position, which centre already contains.
            Place(sys2.weight, centre + transform().TransformVector(sys2WeightOffsetLocal));
            TurnWheel(sys2.pulley.Get(), sys2.pulleyHandle.Get(), delta / 2.0f,
                      EffectiveRadius(sys2.pulley.Get(), sys2.wheelBaseRadius), turnWheels);
            break;
        }
        case PulleySystemType::System3_Compound: {
            Place(sys3.pullHandle, RestWorld(sys3HandleRestLocal) + up * pull);
            // Three strands share the lift here, so a pull of 0.3 raises the wheel and weight by
            // 0.1. The handle force in ShowForceLabels is divided by the same 3.
            const Vector3 centre = RestWorld(sys3Pulley2RestLocal) + up * (pull / 3.0f);
            Place(sys3.pulley2, centre);
            Place(sys3.weight, centre + transform().TransformVector(sys3WeightOffsetLocal));
            TurnWheel(sys3.pulley1.Get(), sys3.pulley1Handle.Get(), delta / 3.0f,
                      EffectiveRadius(sys3.pulley1.Get(), sys3.pulley1BaseRadius), turnWheels);
            TurnWheel(sys3.pulley2.Get(), sys3.pulley2Handle.Get(), delta / 3.0f,
                      EffectiveRadius(sys3.pulley2.Get(), sys3.pulley2BaseRadius), turnWheels);
            break;
        }
        // A value outside the enum ends here, with previousPull unchanged.
        default:
            return;
    }
    // Comes after the placing above, because the rope is drawn through the pieces' new positions.
    DrawRope();
    ShowForceLabels(pull);
    // Updated last, since the wheel turns above depend on the difference from the old value.
    previousPull = pull;
}

// Scales the base radius by the mean of the absolute scales across the wheel's axis, leaving out
// the scale along it. With axis (1, 0, 0) and scale (5, 2, 2), across is 4 and divisor 2, so a
// base radius of 0.5 becomes 1. With a zero axis the divisor is 3 and all three scales count
// equally.
float PulleySystemController::EffectiveRadius(const Transform* wheel, float baseRadius) const {
    if (wheel == nullptr) return baseRadius;
    const Vector3 s = wheel->lossyScale();
    const Vector3 a = WheelAxis();
    const float ax2 = a.x * a.x, ay2 = a.y * a.y, az2 = a.z * a.z;
    const float divisor = 3.0f - (ax2 + ay2 + az2);
    if (divisor <= 0.001f) return baseRadius;
    const float across =
        std::fabs(s.x) * (1.0f - ax2) + std::fabs(s.y) * (1.0f - ay2) + std::fabs(s.z) * (1.0f - az2);
    return baseRadius * across / divisor;
}

void PulleySystemController::TurnWheel(Transform* wheel, Transform* bracket, float linearDelta, float radius,
                                       bool turnWheels) const {
    // A radius near zero would make the division below blow up, so such a wheel stays still.
    if (wheel == nullptr || !turnWheels || engine::Mathf::Approximately(radius, 0.0f)) return;
    // Rope length over radius is the angle in radians: 0.1 on a radius of 0.5 is 0.2 rad, about
    // 11.5 degrees.
    float angle = linearDelta / radius * engine::Mathf::Rad2Deg;
    if (invertRotationDirection) angle = -angle;
    const Vector3 axis = WheelAxis();
    wheel->Rotate(axis, angle, engine::Space::Self);
    // Turns the bracket back by the same angle about the same world axis, so a bracket parented to
    // the wheel keeps its orientation while the wheel spins.
    if (bracket != nullptr) bracket->Rotate(wheel->TransformDirection(axis), -angle, engine::Space::World);
}

// Angles run from _wheelRight (0) through _wheelTop (90) to the opposite side (180), so DrawRope
// must set both vectors first. Both ends are included: 8 segments add 9 points, and a setting of 1
// is raised to 2 and adds 3.
void PulleySystemController::AppendArc(Vector3 centre, float radius, float fromDegrees, float toDegrees) {
    const int segments = std::clamp(wrapSegments, kMinWrapSegments, kMaxWrapSegments);
    for (int i = 0; i <= segments; ++i) {
        const float degrees = fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) / segments;
        const float radians = degrees * engine::Mathf::Deg2Rad;
        _ropePoints.push_back(centre + _wheelRight * (radius * std::cos(radians)) +
                              _wheelTop * (radius * std::sin(radians)));
    }
}

void PulleySystemController::DrawRope() {
    const Transform& rig = transform();
    const Vector3 axis = rig.TransformDirection(WheelAxis()).normalized();
    // Builds two directions in the wheel's plane. For axis (1, 0, 0) and up (0, 1, 0), right is
    // (0, 0, 1) and top is (0, 1, 0). Reversing the axis flips right but leaves top on the rig's
    // up side, so arcs keep passing over or under as intended.
    Vector3 right = Vector3::Cross(axis, rig.up());
    // An axis almost parallel to up gives a cross product near zero, with no usable direction, so
    // the rig's right is taken instead.
    if (right.sqrMagnitude() < 0.0001f) right = Vector3::Cross(axis, rig.right());
    _wheelRight = right.normalized();
    _wheelTop = Vector3::Cross(_wheelRight, axis).normalized();

    _ropePoints.clear();
    switch (systemType) {
        case PulleySystemType::System1_Fixed: {
            const Transform* wheel = sys1.pulley.Get();
            // With a piece missing the method returns before SetPositions, and the line keeps its
            // earlier points.
            if (wheel == nullptr || !sys1.weight || !sys1.pullHandle) return;
            _ropePoints.push_back(sys1.weight->position());
            // 180 down to 0 passes through 90, so the rope goes over the top of the wheel.
            AppendArc(wheel->position(), EffectiveRadius(wheel, sys1.wheelBaseRadius), 180.0f, 0.0f);
            _ropePoints.push_back(sys1.pullHandle->position());
            break;
        }
        case PulleySystemType::System2_Movable: {
            const Transform* wheel = sys2.pulley.Get();
            if (wheel == nullptr || !sys2.stage || !sys2.pullHandle) return;
            _ropePoints.push_back(sys2.stage->position());
            // 180 up to 360 passes through 270, so the rope goes under the wheel and carries it.
            AppendArc(wheel->position(), EffectiveRadius(wheel, sys2.wheelBaseRadius), 180.0f, 360.0f);
            _ropePoints.push_back(sys2.pullHandle->position());
            break;
        }
        case PulleySystemType::System3_Compound: {
            const Transform* fixedWheel = sys3.pulley1.Get();
            const Transform* movableWheel = sys3.pulley2.Get();
            if (fixedWheel == nullptr || movableWheel == nullptr || !sys3.pullHandle) return;
            // The rope starts at the movable wheel's centre, goes over the fixed wheel, back under
            // the movable one and up to the handle. That makes the three strands behind the thirds
            // used in Apply. The order of the points is the path of the rope, so the second arc
            // runs from 360 back to 180.
            _ropePoints.push_back(movableWheel->position());
            AppendArc(fixedWheel->position(), EffectiveRadius(fixedWheel, sys3.pulley1BaseRadius), 180.0f,
                      0.0f);
            AppendArc(movableWheel->position(), EffectiveRadius(movableWheel, sys3.pulley2BaseRadius), 360.0f,
                      180.0f);
            _ropePoints.push_back(sys3.pullHandle->position());
            break;
        }
    }
    engine::LineRenderer* line = rope.Get();
    if (line == nullptr || _ropePoints.size() < 2) return;
    line->SetPositions(_ropePoints);
    // The absolute value keeps the width positive on a mirrored rig; a y scale of 2 doubles the
    // rope's width.
    const float width = std::fabs(rig.lossyScale().y) * ropeBaseWidth;
    line->startWidth = width;
    line->endWidth = width;
}

void PulleySystemController::ShowLabel(const engine::Ref<engine::TextMesh>& label, const char* prefix,
                                       float newtons, bool visible, LabelShown& shown) {
    engine::TextMesh* text = label.Get();
    if (text == nullptr) return;
    // The text is formatted again only when the label or the number changes. The label is part of
    // the test because the rigs share the two caches, so a switch of rig must write the new rig's
    // label. The prefix is not compared, which holds as long as each cache is used with one
    // prefix.
    if (text != shown.label || newtons != shown.newtons) {
        text->SetText(engine::Format("{0} {1:0}N", prefix, newtons));
        shown = {text, newtons};
    }
    if (text->gameObject().activeSelf() != visible) text->gameObject().SetActive(visible);
}

void PulleySystemController::ShowForceLabels(float pull) {
    // The labels are hidden while the pull is at its lower limit, and appear once it is more than
    // kAtRest away.
    const bool visible = std::fabs(pull - minHandleTravel) > kAtRest;
    switch (systemType) {
        case PulleySystemType::System1_Fixed:
            ShowLabel(sys1.weightForceText, "F2 =", sys1.weightForceN, visible, _weightLabelShown);
            ShowLabel(sys1.handleForceText, "F1 =", sys1.weightForceN, visible, _handleLabelShown);
            break;
        case PulleySystemType::System2_Movable:
            ShowLabel(sys2.weightForceText, "F2 =", sys2.weightForceN, visible, _weightLabelShown);
            // Two strands share the load, so a weight of 60 N shows 30 N at the handle; the
            // compound rig below would show 20 N.
            ShowLabel(sys2.handleForceText, "F1 =", sys2.weightForceN * 0.5f, visible, _handleLabelShown);
            break;
        case PulleySystemType::System3_Compound:
            ShowLabel(sys3.weightForceText, "F2 =", sys3.weightForceN, visible, _weightLabelShown);
            ShowLabel(sys3.handleForceText, "F1 =", sys3.weightForceN / 3.0f, visible, _handleLabelShown);
            break;
    }
}

}  // namespace lab::mechanics_pressure_heat
