// The bottle with three holes: three water jets leave it at different depths, each drawn as a cubic
// Bezier curve from its hole to where it lands, revealed point by point one jet after the other,
// each ending with a splash. WaterPressureController starts it from the scene's start control.
//
// Rules it keeps:
// - Every frame each jet is drawn again from its hole and landing point, with a number of points
//   that falls from `samples` to `minSamples` as the bottle is shown smaller (its mean world scale
//   going from fullQualityScale down to lowQualityScale), rounded halves to even; the line keeps
//   its look at any size (its width follows the scale from the width it had when first drawn).
// - `samples` of at least 2 and `minSamples` within 2..samples are held at run time too, so a jet
//   never divides by a single point.
// - A (re)start hides all three jets and stops and clears their splashes before anything else;
//   then, after startDelay, each jet grows one point every pointRevealInterval (all at once with an
//   interval of 0), splashes, and delayBetweenJets later the next one starts.
// - ResetToIdle stops the sequence and draws the jets whole, leaving the splashes as they are.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/render/animator.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

class BottleWaterArcs : public engine::Component {
  public:
    struct WaterJet {
        engine::Ref<engine::Transform> startPoint;
        engine::Ref<engine::Transform> endPoint;
        engine::Ref<engine::LineRenderer> jetLine;
        engine::Ref<engine::ParticleSystem> impactParticle;
        // How far the jet carries horizontally before it bends down, 0..1.
        float power = 0.6f;
        float baseWidth = 0.0f;
        bool widthCaptured = false;

        static void Describe(engine::Fields<WaterJet>& f);
    };

    WaterJet jet1;
    WaterJet jet2;
    WaterJet jet3;
    int samples = 24;
    int minSamples = 10;
    float fullQualityScale = 1.0f;
    float lowQualityScale = 0.3f;
    engine::Ref<engine::Animator> triggerAnimator;
    std::string animatorTriggerParameter = "Trigger";
    float startDelay = 0.3f;
    float delayBetweenJets = 0.15f;
    float pointRevealInterval = 0.02f;

    // Points shown of each jet; -1 shows it whole.
    int jet1Revealed = -1;
    int jet2Revealed = -1;
    int jet3Revealed = -1;

    void TriggerSequence();
    void ResetToIdle();
    void RecaptureWidths();

    // Points of a whole jet at the bottle's present size.
    int PointCount() const;
    bool IsSequenceRunning() const { return _sequence.IsRunning(); }

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::Fields<BottleWaterArcs>& f);

  private:
    void DrawJets();
    void DrawJet(WaterJet& jet, int revealed, float scale, int count);
    float MeanScale() const;
    engine::Routine Sequence();

    engine::RoutineHandle _sequence;
};

// The scene's start control: the bottle's animation, the jets and the objective 5 s later.
class WaterPressureController : public engine::Component {
  public:
    static constexpr float kObjectiveDelay = 5.0f;

    engine::Ref<BottleWaterArcs> _bottleWaterArcs;
    std::shared_ptr<framework::ObjectiveID> _startWaterSequenceObjectiveID;
    engine::Ref<engine::GameObject> _highlight;
    engine::Ref<engine::Animator> _animator;

    void StartWaterSequence();

    static void Describe(engine::Fields<WaterPressureController>& f);
};

}  // namespace lab::mechanics_pressure_heat
