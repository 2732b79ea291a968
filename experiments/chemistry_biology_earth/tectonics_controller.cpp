/*
 * Drives the plate animation from two buttons and reports the observation. Both button methods go
 * through Switch, passing the animator's flag names in opposite order and their own done flag by
 * reference, so the two movements share one objective but are counted separately.
 */
#include "experiments/chemistry_biology_earth/tectonics_controller.h"

#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::NinthGrade {

namespace {

// Time for the plates to show the movement before the observation counts.
constexpr float kObserveSeconds = 5.0f;

}  // namespace

void TectonicsController::Describe(engine::Fields<TectonicsController>& f) {
    using T = TectonicsController;
    f.Field("_animator", &T::_animator);
    f.Field("_observeEarchLayersID", &T::_observeEarchLayersID);
    f.Field("MoveOnTopBoolAnim", &T::MoveOnTopBoolAnim);
    f.Field("MoveToEachotherBoolAnim", &T::MoveToEachotherBoolAnim);
    f.Operation("MoveOnTop", &T::MoveOnTop);
    f.Operation("MoveToEachOther", &T::MoveToEachOther);
}

void TectonicsController::MoveOnTop() {
    Switch(MoveOnTopBoolAnim, MoveToEachotherBoolAnim, _moveOnTopQuestIsDone);
}

void TectonicsController::MoveToEachOther() {
    Switch(MoveToEachotherBoolAnim, MoveOnTopBoolAnim, _moveToEachOtherQuestIsDone);
}

void TectonicsController::Switch(const std::string& on, const std::string& off, bool& reported) {
    // Without an animator the press still counts for the quest.
    if (engine::Animator* animator = _animator.Get()) {
        animator->SetBool(on, true);
        // Lowering the other flag leaves just one movement switched on.
        animator->SetBool(off, false);
    }
    if (reported) return;
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_observeEarchLayersID, kObserveSeconds);
    // Set when the report is sent, not when its 5 s run out, so a second press in between sends
    // nothing.
    reported = true;
}

}  // namespace lab::chemistry_biology_earth::NinthGrade
