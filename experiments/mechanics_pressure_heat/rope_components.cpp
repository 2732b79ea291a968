/*
 * Computes the angle readout, pinned points, scale clean-up and wheel turns for ropes stored as
 * LineRenderer points. Each Update works from the current points or transform, so rope edits show
 * on the next frame. The two turning components keep a baseline, the last length or position,
 * which Start takes and Update replaces after use. Both convert distance to degrees through
 * DegreesPerLength. The scale clean-up does its work in Awake and has no per-frame part.
 */
#include "experiments/mechanics_pressure_heat/rope_components.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"

namespace lab::mechanics_pressure_heat {

namespace {

// Below this the wheel has no circumference to speak of: a turn would be infinite or NaN and would
// spoil the wheel's rotation for good.
constexpr float kNoCircumference = 1e-6f;

// Radius 0.175 at scale 1 gives a circumference of about 1.1, so about -327 degrees per unit of
// length. Only the x scale counts. When turns comes back false the returned 0 is a placeholder, so
// callers test the flag first.
float DegreesPerLength(float wheelRadius, const engine::Transform& transform, bool& turns) {
    const float circumference = wheelRadius * 2.0f * engine::Mathf::PI * transform.lossyScale().x;
    turns = std::fabs(circumference) >= kNoCircumference;
    return turns ? -360.0f / circumference : 0.0f;
}

}  // namespace

void Describe(engine::EnumValues<WheelRotation::MoveDirection>& e) {
    using D = WheelRotation::MoveDirection;
    e.Value("Up", D::Up).Value("Right", D::Right).Value("Forward", D::Forward);
}

// RopeAngle

void RopeAngle::Describe(engine::Fields<RopeAngle>& f) {
    f.Field("rope", &RopeAngle::rope);
    f.Field("angleText", &RopeAngle::angleText);
    f.Field("mask", &RopeAngle::mask);
}

void RopeAngle::Start() {
    if (!rope) {
        engine::Log::Error("NoRope!!");
        SetEnabled(false);
        return;
    }
    // Two points make the first segment, the only one the angle uses.
    if (rope->positionCount() < 2) {
        engine::Log::Error("Not enough point in the Rope");
        SetEnabled(false);
    }
}

float RopeAngle::CurrentAngle() const {
    const engine::LineRenderer* line = rope.Get();
    // Checked again here because the method is public and the rope may lose points after Start.
    if (line == nullptr || line->positionCount() < 2) return 0.0f;
    const engine::Vector3 v = line->GetPosition(1) - line->GetPosition(0);
    const engine::Vector3 left = -transform().right();
    const double lengths = static_cast<double>(left.magnitude()) * v.magnitude();
    if (lengths < 1e-15) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const double cosine = std::clamp(engine::Vector3::Dot(left, v) / lengths, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

void RopeAngle::Update() {
    if (!rope || rope->positionCount() < 2) return;
    const float angle = CurrentAngle();
    // The cast truncates, so 59.9 reads 59, while the fill below uses the unrounded angle and
    // reaches at most 0.5 at 180 degrees.
    if (engine::Text* text = angleText.Get()) text->SetText(std::to_string(static_cast<int>(angle)) + "°");
    if (engine::Image* fill = mask.Get()) fill->SetFillAmount(angle / 360.0f);
}

// RopePointParent

void RopePointParent::Describe(engine::Fields<RopePointParent>& f) {
    f.Field("rope", &RopePointParent::rope);
    f.Field("myIndex", &RopePointParent::myIndex);
}

// The null test must come first because the later ones call through the rope. An empty rope gets
// its own message, since every index would fail there.
void RopePointParent::Start() {
    const char* fault = nullptr;
    if (!rope)
        fault = "NoRope!!";
    else if (rope->positionCount() == 0)
        fault = "No point in the Rope";
    else if (myIndex < 0 || myIndex >= rope->positionCount())
        fault = "Incorrect index for rope";
    if (fault == nullptr) return;
    engine::Log::Error(fault);
    SetEnabled(false);
}

void RopePointParent::Update() {
    engine::LineRenderer* line = rope.Get();
    if (line == nullptr || myIndex < 0 || myIndex >= line->positionCount()) return;
    // Only positions are subtracted; rotation and scale of the rope's object are not taken into
    // account.
    line->SetPosition(myIndex, transform().position() - line->transform().position());
}

// RopeScaleCheck

void RopeScaleCheck::Describe(engine::Fields<RopeScaleCheck>& f) {
    (void)f;
}

void RopeScaleCheck::Awake() {
    transform().SetParent(nullptr, true);
    transform().SetRotation(engine::Quaternion::identity());
    // Read after the detach, when no parent contributes to the scale any more.
    const engine::Vector3 scale = transform().localScale();
    if ((scale - engine::Vector3::one()).sqrMagnitude() < 1e-10f) return;
    transform().SetLocalScale(engine::Vector3::one());
    auto* line = GetComponent<engine::LineRenderer>();
    if (line == nullptr) {
        engine::Log::Error("No Line Renderer");
        return;
    }
    // A scale of 2 turns a start width of 0.1 into 0.2; endWidth is left as it is.
    line->startWidth *= scale.x;
}

// RopeWheel

void RopeWheel::Describe(engine::Fields<RopeWheel>& f) {
    f.Field("rope", &RopeWheel::rope);
    f.Field("wheelRadius", &RopeWheel::wheelRadius);
    f.Field("rotationAxis", &RopeWheel::rotationAxis);
    f.Field("lastRopeLength", &RopeWheel::lastRopeLength);
    f.Field("currentLength", &RopeWheel::currentLength);
    f.Field("angle", &RopeWheel::angle);
}

float RopeWheel::RopeLength() const {
    const engine::LineRenderer* line = rope.Get();
    if (line == nullptr) return 0.0f;
    const auto& points = line->positions();
    float length = 0.0f;
    // Starting at 1 lets empty and single-point ropes fall through with length 0.
    for (std::size_t i = 1; i < points.size(); ++i)
        length += engine::Vector3::Distance(points[i - 1], points[i]);
    return length;
}

void RopeWheel::Start() {
    // Without this baseline the first Update would turn the wheel by the rope's whole length.
    lastRopeLength = RopeLength();
}

void RopeWheel::Update() {
    currentLength = RopeLength();
    if (currentLength == lastRopeLength) return;
    bool turns = false;
    const float perLength = DegreesPerLength(wheelRadius, transform(), turns);
    if (turns) {
        angle = (currentLength - lastRopeLength) * perLength;
        transform().Rotate(rotationAxis, angle, engine::Space::Self);
    }
    // Stands outside the condition so that a change seen at zero size is used up.
    lastRopeLength = currentLength;
}

// WheelRotation

void WheelRotation::Describe(engine::Fields<WheelRotation>& f) {
    f.Field("wheels", &WheelRotation::wheels);
    f.Field("rotationAxis", &WheelRotation::rotationAxis);
    f.Field("wheelRadius", &WheelRotation::wheelRadius);
    f.Field("moveDirection", &WheelRotation::moveDirection);
    f.Field("lastPosition", &WheelRotation::lastPosition);
}

void WheelRotation::Start() {
    lastPosition = transform().position();
}

void WheelRotation::Update() {
    const engine::Vector3 position = transform().position();
    engine::Vector3 axis;
    switch (moveDirection) {
        case MoveDirection::Up:
            axis = transform().up();
            break;
        case MoveDirection::Right:
            axis = transform().right();
            break;
        case MoveDirection::Forward:
            axis = transform().forward();
            break;
    }
    const float axisLength = axis.magnitude();
    // Signed projection of the move on the axis: sideways motion counts as 0 and backward motion
    // turns the wheels the other way.
    const float moved =
        axisLength > 0.0f ? engine::Vector3::Dot(position - lastPosition, axis) / axisLength : 0.0f;
    bool turns = false;
    // The owner's scale is used here, not that of the single wheels.
    const float perLength = DegreesPerLength(wheelRadius, transform(), turns);
    if (turns && moved != 0.0f) {
        const float wheelAngle = moved * perLength;
        for (const auto& wheel : wheels)
            if (engine::Transform* w = wheel.Get()) w->Rotate(rotationAxis, wheelAngle, engine::Space::Self);
    }
    lastPosition = position;
}

}  // namespace lab::mechanics_pressure_heat
