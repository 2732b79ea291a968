/*
 * Turns two slider values into the laser's local height and tilt, each worked out afresh from the
 * pose stored in Awake, so repeated calls do not add up and Awake must come first.
 */
#include "experiments/electricity_optics/prism_controller.h"

#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

constexpr float kSliderMiddle = 0.5f;

}  // namespace

void PrismController::Describe(engine::Fields<PrismController>& f) {
    using P = PrismController;
    f.Field("_laser", &P::_laser);
    f.Field("_minOffsetY", &P::_minOffsetY);
    f.Field("_maxOffsetY", &P::_maxOffsetY);
    f.Field("_minAngle", &P::_minAngle);
    f.Field("_maxAngle", &P::_maxAngle);
    f.Field("_changePosAndRotObjectiveID", &P::_changePosAndRotObjectiveID);
    f.Operation("SetMovement", &P::SetMovement);
    f.Operation("SetRotation", &P::SetRotation);
}

void PrismController::Awake() {
    // Comes before the two reads below, which go through _laser.
    if (!_laser) _laser = &transform();
    _basePosition = _laser->localPosition();
    _baseRotation = _laser->localRotation();
}

void PrismController::SetMovement(float sliderValue) {
    // Tests the raw value, so exactly 0.5 does not report, and a report does not depend on having
    // a laser.
    if (sliderValue > kSliderMiddle && !_posSliderQuestIsDone) {
        framework::QuestEventManager::InvokeDoneTheQuestObjective(_changePosAndRotObjectiveID);
        _posSliderQuestIsDone = true;
    }
    if (!_laser) return;
    // With offsets -1 to 1, a value of 0.25 gives -1 + 0.25 x 2 = -0.5.
    const float offset = _minOffsetY + engine::Mathf::Clamp01(sliderValue) * (_maxOffsetY - _minOffsetY);
    _laser->SetLocalPosition(_basePosition + engine::Vector3{0, offset, 0});
}

void PrismController::SetRotation(float sliderValue) {
    if (sliderValue > kSliderMiddle && !_rotationSliderQuestIsDone) {
        framework::QuestEventManager::InvokeDoneTheQuestObjective(_changePosAndRotObjectiveID);
        _rotationSliderQuestIsDone = true;
    }
    if (!_laser) return;
    const float angle = _minAngle + engine::Mathf::Clamp01(sliderValue) * (_maxAngle - _minAngle);
    // The tilt is on the right of the product, so it turns about the laser's own axis; swapped, it
    // would use the parent's.
    _laser->SetLocalRotation(_baseRotation * engine::Quaternion::AngleAxis(angle, engine::Vector3::right()));
}

}  // namespace lab::electricity_optics
