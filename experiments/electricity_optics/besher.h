// A beaker of water wired to a lamp, in the conductivity lesson. When its drop zone has filled with
// a soluble's container, the container is poured: it leaves the student's hand and hides, the
// beaker's own container model tilts 30 degrees over it in 1 s, the pouring timeline plays, and 3.5 s
// later the beaker shows its result: the solution's particles, the lamp light (a beaker whose
// solution does not conduct has none) and the formula fading in over 0.5 s.
//
// Rules it keeps:
// - From the pour until the result shows, no container can be picked up; then containers and the
//   camera are free again and the objective is reported in order.
// - A zone that fills with no container in it warns and changes nothing, so pick-up is never left
//   locked.
// - A destroyed beaker stops every tween of the scene, not only its own.
// - Optional references (light, particles, formula, highlight) are passed over when unset.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/timeline_asset.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::electricity_optics {

class Besher : public engine::Component {
  public:
    static constexpr float kTiltDegrees = -30;
    static constexpr float kTiltSeconds = 1;
    static constexpr float kResultDelaySeconds = 3.5f;
    static constexpr float kFormulaFadeSeconds = 0.5f;

    // The soluble the beaker is meant for; the scene's lists use it, this component does not.
    framework::SolubleName solubleName = framework::SolubleName::Suger;
    engine::Ref<engine::GameObject> lightObject;
    engine::Ref<engine::GameObject> particleSystemObject;
    engine::Ref<engine::Image> fillerImage;
    engine::Ref<engine::Image> formulaBackground;
    engine::Ref<engine::Text> formulaText;
    engine::Ref<engine::GameObject> animatedContainer;
    std::shared_ptr<engine::TimelineAsset> timelineAsset;
    std::shared_ptr<framework::ObjectiveID> objectiveID;
    engine::Ref<engine::GameObject> HighlightedContainer;
    engine::Ref<framework::Cooldown> cooldownScript;

    void Awake() override;
    void OnDestroy() override;

    void OnFillierCompleted();
    void PlayAnimation();
    void ShowFormula() const;
    void ActivateParticles() const;
    void ActivateLights() const;

    static void Describe(engine::Fields<Besher>& f);

  private:
    engine::Routine ShowResult();
};

}  // namespace lab::electricity_optics
