/*
 * Moves an object's scale between listed stages with a coroutine. The stepping calls lead to
 * GoToStage, which checks the index and the isTransitioning flag before it starts Transition. That
 * routine raises the flag at its start and lowers it at its end, where it also records the new
 * stage, so until then _currentStage still names the stage being left.
 */
#include "experiments/chemistry_biology_earth/stage_scaler.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"

namespace lab::chemistry_biology_earth {

void ScaleStage::Describe(engine::Fields<ScaleStage>& f) {
    f.Field("scale", &ScaleStage::scale);
    f.Field("duration", &ScaleStage::duration);
}

void StageScaler::Describe(engine::Fields<StageScaler>& f) {
    using S = StageScaler;
    f.Field("stages", &S::stages);
    f.Field("_currentStage", &S::_currentStage);
    f.Field("autoStart", &S::autoStart);
    f.Field("easeCurve", &S::easeCurve);
    f.Operation("GoToStage", &S::GoToStage);
    f.Operation("NextStage", &S::NextStage);
    f.Operation("PreviousStage", &S::PreviousStage);
    f.Operation("ResetScaleToZero", &S::ResetScaleToZero);
}

void StageScaler::Start() {
    initialScale = transform().localScale();
    lastStage = _currentStage;
    if (autoStart && ValidStage(_currentStage))
        transform().SetLocalScale(stages[static_cast<std::size_t>(_currentStage)].scale);
}

void StageScaler::SetCurrentStage(int stage) {
    if (ValidStage(stage) && stage != _currentStage) GoToStage(stage);
}

void StageScaler::GoToStage(int stage) {
    if (!ValidStage(stage)) {
        engine::Log::Warning(engine::Format("استیج {0} وجود ندارد!", stage));
        return;
    }
    if (isTransitioning) return;
    runningTransition = StartRoutine(Transition(stage));
}

void StageScaler::NextStage() {
    if (ValidStage(_currentStage + 1)) GoToStage(_currentStage + 1);
}

void StageScaler::PreviousStage() {
    if (_currentStage - 1 >= 0) GoToStage(_currentStage - 1);
}

void StageScaler::ResetScaleToZero() {
    // The routine has to stop first, or its next frame would write over the zero scale. Once
    // stopped it never reaches its own last lines, so the flag is lowered here; left up, it would
    // block later requests.
    StopRoutine(runningTransition);
    runningTransition = {};
    isTransitioning = false;
    _currentStage = 0;
    lastStage = 0;
    transform().SetLocalScale(engine::Vector3::zero());
}

engine::Routine StageScaler::Transition(int stage) {
    isTransitioning = true;
    const engine::Vector3 start = transform().localScale();
    // Copied, so that edits to the list during the transition cannot change or invalidate the
    // target.
    const ScaleStage target = stages[static_cast<std::size_t>(stage)];
    float elapsed = 0.0f;
    // A duration of 0 or less skips the loop, which also keeps the division below from dividing by
    // zero.
    while (target.duration > elapsed) {
        elapsed += engine::Time::deltaTime();
        const float k =
            engine::Mathf::Clamp01(easeCurve.Evaluate(engine::Mathf::Clamp01(elapsed / target.duration)));
        transform().SetLocalScale(start + (target.scale - start) * k);
        co_await engine::NextFrame{};
    }
    // The curve need not end at 1, so the exact scale is set last.
    transform().SetLocalScale(target.scale);
    isTransitioning = false;
    _currentStage = stage;
    lastStage = stage;
}

}  // namespace lab::chemistry_biology_earth
