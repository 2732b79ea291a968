// Small components that make the ropes and wheels of the mechanics scenes look right. A rope is a
// line of points (LineRenderer); none of these talks to the quest or the scene hubs.
//
// - RopeAngle shows the angle between a rope's first segment and its object's left, in whole
//   degrees and as a fill; the work experiment switches it off during a run.
// - RopePointParent pins one point of a rope to its object.
// - RopeScaleCheck frees its rope object from its parent, once, and moves the scale into the width.
// - RopeWheel turns its wheel by the change of a rope's length; WheelRotation turns wheels by the
//   distance their owner moved.
//
// Rules they keep:
// - RopeAngle and RopePointParent check their rope on their first frame; a fault is logged once and
//   switches the component off.
// - A wheel whose circumference in the world is (nearly) zero, as while a model pops in from scale
//   0, does not turn; the length or position it turns by is still taken up, so no turn is saved up
//   for later.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace lab::mechanics_pressure_heat {

class RopeAngle : public engine::Component {
  public:
    engine::Ref<engine::LineRenderer> rope;
    engine::Ref<engine::Text> angleText;
    engine::Ref<engine::Image> mask;

    // Degrees in [0, 180]: between the object's left and the rope's segment from point 0 to point 1
    // (as the line stores them); 0 for a segment or a left of no length.
    float CurrentAngle() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<RopeAngle>& f);
};

class RopePointParent : public engine::Component {
  public:
    engine::Ref<engine::LineRenderer> rope;
    int myIndex = 0;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<RopePointParent>& f);
};

class RopeScaleCheck : public engine::Component {
  public:
    void Awake() override;

    static void Describe(engine::Fields<RopeScaleCheck>& f);
};

class RopeWheel : public engine::Component {
  public:
    engine::Ref<engine::LineRenderer> rope;
    float wheelRadius = 0.175f;
    engine::Vector3 rotationAxis{0, 0, 1};
    float lastRopeLength = 0.0f;
    float currentLength = 0.0f;
    float angle = 0.0f;

    // The sum of the distances between consecutive points; 0 without a rope or with under 2 points.
    float RopeLength() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<RopeWheel>& f);
};

class WheelRotation : public engine::Component {
  public:
    enum class MoveDirection : int { Up = 0, Right = 1, Forward = 2 };

    std::vector<engine::Ref<engine::Transform>> wheels;
    engine::Vector3 rotationAxis{1, 0, 0};
    float wheelRadius = 6.5f;
    MoveDirection moveDirection = MoveDirection::Right;
    engine::Vector3 lastPosition;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<WheelRotation>& f);
};

void Describe(engine::EnumValues<WheelRotation::MoveDirection>& e);

}  // namespace lab::mechanics_pressure_heat
