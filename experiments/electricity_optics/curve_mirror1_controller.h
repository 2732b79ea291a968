// A slider of the curved-mirror lessons: it moves an object along its own forward, from where the
// scene put it, by an offset between the two limits; the slider's 0 is where it starts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

class CurveMirror1Controller : public engine::Component {
  public:
    engine::Ref<engine::Transform> _ObjetMove;
    float _minOffsetY = -1.0f;
    float _maxOffsetY = 1.0f;
    engine::Vector3 _baseLocalPosition;

    // Slider value 0..1; values outside are clamped.
    void SetMovement(float sliderValue);

    void Awake() override;
    void Start() override;

    static void Describe(engine::Fields<CurveMirror1Controller>& f);
};

}  // namespace lab::electricity_optics
