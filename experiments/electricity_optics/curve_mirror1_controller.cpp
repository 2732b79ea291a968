/*
 * Slides an object along its own local forward axis: Awake records the scene position, and
 * SetMovement places the object relative to that record, not to where it stands now.
 */
#include "experiments/electricity_optics/curve_mirror1_controller.h"

#include "engine/math/mathf.h"

namespace lab::electricity_optics {

void CurveMirror1Controller::Describe(engine::Fields<CurveMirror1Controller>& f) {
    f.Field("_ObjetMove", &CurveMirror1Controller::_ObjetMove);
    f.Field("_minOffsetY", &CurveMirror1Controller::_minOffsetY);
    f.Field("_maxOffsetY", &CurveMirror1Controller::_maxOffsetY);
    f.Operation("SetMovement", &CurveMirror1Controller::SetMovement);
}

void CurveMirror1Controller::Awake() {
    if (_ObjetMove) _baseLocalPosition = _ObjetMove->localPosition();
}

void CurveMirror1Controller::Start() {
    SetMovement(0);
}

void CurveMirror1Controller::SetMovement(float sliderValue) {
    if (!_ObjetMove) return;
    const engine::Vector3 direction = _ObjetMove->localRotation() * engine::Vector3::forward();
    // With the default limits -1 and 1, a slider of 0 gives -1, 0.25 gives -0.5 and 1 gives 1, so
    // the recorded position itself is reached at 0.5.
    const float offset = _minOffsetY + engine::Mathf::Clamp01(sliderValue) * (_maxOffsetY - _minOffsetY);
    _ObjetMove->SetLocalPosition(_baseLocalPosition + direction * offset);
}

}  // namespace lab::electricity_optics
