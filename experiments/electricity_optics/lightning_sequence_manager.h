// Plays a list of lightning bolts by preset: Idle (none), SingleBolt (the chosen one) or Sequential
// (each in list order with a pause after it), growing each bolt's travelProgress from 0 to 1 along
// the ease curve over travelDuration seconds. A run plays once and stays on its last bolt.
//
// Rules it keeps:
// - One run at a time: a new run replaces the running one; a run is a routine of this component,
//   so it ends with the component's object.
// - Stopping (deactivateBeforeStart) hides every listed bolt and puts its progress back to 0;
//   starting hides them but leaves their progress.
// - Missing bolts are passed over; the chosen single bolt is taken within the list.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/serial/type_registry.h"
#include "experiments/electricity_optics/lightning_bolt_script.h"

namespace lab::electricity_optics {

class LightningSequenceManager : public engine::Component {
  public:
    enum class SequencePreset : int { Idle = 0, SingleBolt = 1, Sequential = 2 };

    SequencePreset preset = SequencePreset::Idle;
    SequencePreset previousPreset = SequencePreset::Idle;
    std::vector<engine::Ref<LightningBoltScript>> bolts;
    float travelDuration = 1.0f;
    float delayBetween = 0.2f;
    bool deactivateBeforeStart = true;
    bool activateOnPlay = true;
    bool applyPresetImmediately = true;
    int singleBoltIndex = 0;
    bool autoStart = true;
    engine::AnimationCurve ease = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    // Bound to the scene's preset controls; each is ChangePreset(preset, true).
    void SetPresetIdle();
    void SetPresetSingleBolt();
    void SetPresetSequential();
    void SetPresetByIndex(int index);

    void ChangePreset(SequencePreset newPreset, bool restartSequence);
    void StartSequence();
    void StopSequence();
    void ApplyPreset();
    void HandlePresetTransition(SequencePreset oldPreset, SequencePreset newPreset);
    // Authoring: the bolts become those of the direct children, in child order.
    void AutoFill();

    bool IsSequenceRunning() const { return _running.IsRunning(); }

    static void Describe(engine::Fields<LightningSequenceManager>& f);

  private:
    engine::Routine RunSequence();
    void HideBolts(bool resetProgress);
    void ForgetSequence();

    engine::RoutineHandle _running;
};

void Describe(engine::EnumValues<LightningSequenceManager::SequencePreset>& e);

}  // namespace lab::electricity_optics
