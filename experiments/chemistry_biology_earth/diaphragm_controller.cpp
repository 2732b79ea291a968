/*
 * Turns the height of a dragged handle into the bend of a diaphragm mesh. Each height sets the
 * blend shape and the hint pointer, and a strong pull starts a delayed objective report. A pending
 * flag, shared by the height handler, the routine and OnDisable, keeps a second report from
 * starting while one waits.
 */
#include "experiments/chemistry_biology_earth/diaphragm_controller.h"

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::NinthGrade {

void DiaphragmController::Describe(engine::Fields<DiaphragmController>& f) {
    using D = DiaphragmController;
    f.Field("_moverDragObject", &D::_moverDragObject);
    f.Field("_diaphragmMesh", &D::_diaphragmMesh);
    f.Field("_blendShapeIndex", &D::_blendShapeIndex);
    f.Field("_moveDiaphragmObjectiveID", &D::_moveDiaphragmObjectiveID);
    f.Field("_pointerHighLight", &D::_pointerHighLight);
    f.Operation("OnMoverValueChanged", &D::OnMoverValueChanged);
}

// Without a handle nothing is applied and the weight stays at 0.
void DiaphragmController::Start() {
    if (auto* mover = _moverDragObject.Get()) OnMoverValueChanged(mover->transform().localPosition().y);
}

void DiaphragmController::OnDisable() {
    // The waiting report ended with this object's routines; the next pull may start another.
    _reportPending = false;
}

void DiaphragmController::OnMoverValueChanged(float draggedY) {
    const framework::DragObject* mover = _moverDragObject.Get();
    const float top = mover != nullptr ? mover->MaxY() : 0.0f;
    const float bottom = mover != nullptr ? mover->MinY() : 0.0f;
    // With the top at 2 and the bottom at 1, a height of 1.5 gives -0.5 / -1 = 0.5, a weight of
    // 50. Equal ends, which a missing handle also gives, count as 0 and avoid a division by zero.
    const float t = top == bottom ? 0.0f : engine::Mathf::Clamp01((draggedY - top) / (bottom - top));
    _weight = engine::Mathf::Lerp(MinBlendShapeWeight, MaxBlendShapeWeight, t);
    if (auto* mesh = _diaphragmMesh.Get()) mesh->SetBlendShapeWeight(_blendShapeIndex, _weight);
    if (auto* hint = _pointerHighLight.Get()) hint->SetActive(_weight < kHintBelow);
    if (_weight > kReportAbove && !_reportPending) {
        _reportPending = true;
        StartRoutine(ReportLater());
    }
}

engine::Routine DiaphragmController::ReportLater() {
    co_await engine::WaitForSeconds{kReportDelay};
    // Cleared before the report goes out, so a pull from then on can start the next wait.
    _reportPending = false;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_moveDiaphragmObjectiveID);
}

}  // namespace lab::chemistry_biology_earth::NinthGrade
