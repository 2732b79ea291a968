/*
 * Runs the eye's open and close sequence from a single operation. Each press first disables both
 * toggles, then _animationPlayed selects the branch: the opening one sets the flag only when its
 * wait ends, the closing one clears it at once. The animator and the event channels are driven
 * side by side and do not wait for each other.
 */
#include "experiments/chemistry_biology_earth/eye_anatomy_controller.h"

#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth::EighthGrade {

using experiments::DelayCallBack;
using experiments::Raise;

void EyeAnatomyController::Describe(engine::Fields<EyeAnatomyController>& f) {
    using E = EyeAnatomyController;
    f.Field("_eyeAnimation", &E::_eyeAnimation);
    f.Field("_flagShowingDelay", &E::_flagShowingDelay);
    f.Field("_setFlagsActiveEvent", &E::_setFlagsActiveEvent);
    f.Field("_setDetailsToggleEvent", &E::_setDetailsToggleEvent);
    f.Field("_setFlagsToggleEvent", &E::_setFlagsToggleEvent);
    f.Operation("DoAnimationAndFlagActivation", &E::DoAnimationAndFlagActivation);
}

void EyeAnatomyController::DoAnimationAndFlagActivation() {
    Raise(_setDetailsToggleEvent, false);
    Raise(_setFlagsToggleEvent, false);
    if (!_animationPlayed) {
        SetActivate(true);
        StartRoutine(DelayCallBack(
            [this] {
                _animationPlayed = true;
                Raise(_setFlagsToggleEvent, true);
                Raise(_setDetailsToggleEvent, true);
            },
            _flagShowingDelay));
        return;
    }
    Raise(_setFlagsToggleEvent, false);
    Raise(_setFlagsActiveEvent, false);
    _animationPlayed = false;
    SetActivate(false);
    // Only the details toggle returns after closing; the flags toggle stays off until the next
    // opening has finished its wait.
    StartRoutine(DelayCallBack([this] { Raise(_setDetailsToggleEvent, true); }, _flagShowingDelay));
}

// Without an animator the call does nothing, and the events and delays still run.
void EyeAnatomyController::SetActivate(bool open) {
    if (auto* animator = _eyeAnimation.Get()) animator->SetBool("Activate", open);
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
