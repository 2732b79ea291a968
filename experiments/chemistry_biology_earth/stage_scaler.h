// An object that grows or shrinks through a list of scale stages, one transition at a time, each
// along an ease curve over its stage's duration (the undissolved powder of the solubility benches).
//
// Rules it keeps:
// - A stage request while a transition runs is dropped, not queued; an index outside the list logs
//   "استیج {0} وجود ندارد!" and changes nothing; Next and Previous never wrap.
// - A transition lands exactly on its stage's scale; a stage of duration 0 or less is applied at once.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

struct ScaleStage {
    engine::Vector3 scale = engine::Vector3::one();
    float duration = 1.0f;

    static void Describe(engine::Fields<ScaleStage>& f);
};

class StageScaler : public engine::Component {
  public:
    std::vector<ScaleStage> stages;
    int _currentStage = 0;
    bool autoStart = false;
    engine::AnimationCurve easeCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    bool isTransitioning = false;
    engine::Vector3 initialScale = engine::Vector3::one();
    int lastStage = 0;
    engine::RoutineHandle runningTransition;

    int currentStage() const { return _currentStage; }
    // A valid index other than the present one starts a transition to it; anything else is ignored.
    void SetCurrentStage(int stage);
    void GoToStage(int stage);
    void NextStage();
    void PreviousStage();
    void ResetScaleToZero();

    void Start() override;

    static void Describe(engine::Fields<StageScaler>& f);

  private:
    bool ValidStage(int stage) const { return stage >= 0 && stage < static_cast<int>(stages.size()); }
    engine::Routine Transition(int stage);
};

}  // namespace lab::chemistry_biology_earth
