// Motion by rule instead of authored animation: steady and one-shot turns about a local axis, an
// animation parameter advanced at a steady rate, and a floating offset. Each works in its own
// per-frame callback, so enabling and disabling the component starts and stops it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

class RotationMotor : public engine::Component {
  public:
    float rounPerSecond = 5.0f;
    engine::Vector3 localAxis{0, 0, 1};
    // Kept for the scenes that set it; the turn does not read it.
    float multiplier = 1.0f;

    void Update() override;

    static void Describe(engine::Fields<RotationMotor>& f);
};

class ChangeAnimatorParameterOverTime : public engine::Component {
  public:
    engine::Ref<engine::Animator> animator;
    std::string parameterName;
    float speed = 1.0f;
    float multiplier = 0.0f;
    float currentValue = 0.0f;
    int parameterHash = 0;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<ChangeAnimatorParameterOverTime>& f);
};

// Turns continuously, and by exactly `targetAngle` degrees per RotateOnce, the last step of a turn
// shortened so the turn never overshoots.
class LocalAxisRotator : public engine::Component {
  public:
    engine::Vector3 localAxis{0, 1, 0};
    float targetAngle = 90.0f;
    float oneTimeSpeed = 180.0f;
    float oneTimeDelay = 0.0f;
    float rotatedAmount = 0.0f;
    bool rotatingOnce = false;
    float oneTimeTimer = 0.0f;
    bool rotateOverTime = false;
    float continuousSpeed = 90.0f;
    float continuousDelay = 0.0f;
    float continuousTimer = 0.0f;
    engine::Quaternion initialRotation = engine::Quaternion::identity();

    void Start() override;
    void Update() override;

    void RotateOnce();
    void ResetRotation();

    static void Describe(engine::Fields<LocalAxisRotator>& f);

  private:
    void Turn(const engine::Vector3& axis, float degrees);
};

class ArrowFloat : public engine::Component {
  public:
    float amplitude = 0.5f;
    float speed = 2.0f;
    float offset = 0.0f;
    bool useLocalPosition = true;
    engine::Vector3 startPosition;

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::Fields<ArrowFloat>& f);
};

}  // namespace lab::framework
