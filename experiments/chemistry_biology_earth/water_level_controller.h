// The liquid level of the distillation column and the boil-off of its three fractions. The level,
// `waterValue`, goes to the column material's "_CutHeight". The molecule stages start it rising
// from zero; then every accepted heat level (through the step controller's float channel, whose
// scene listener calls OnSliderChanged) moves it to that level's target. A downward move boils one
// fraction off: its progress runs from 0 to 1 over the transition and, once the column has filled,
// empties that fraction's liquid pipe and fills its gas pipe.
//
// Rules it keeps:
// - Every transition is a routine whose handle is `runningTransition`; a slider change stops it and
//   starts the next from wherever the level is. A rise from zero (StartFromZero) does not stop one
//   already running, and a rise stopped by a slider change never fills the column (`waterfill`).
// - downFloats and downProgress are kept at the length of `targets`, padded with zeros or trimmed
//   from the end.
// - The pipe coupling and the 0.03 lowering of the liquid pipes' first points walk only as far as
//   the lists go together, and pass over a pipe that is missing or has no points.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/render/material.h"
#include "engine/serial/type_registry.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"

namespace lab::chemistry_biology_earth {

class WaterLevelController : public engine::Component {
  public:
    std::shared_ptr<engine::Material> levelMaterial;
    // The liquid and the gas pipes of fractions 0, 1 and 2.
    std::vector<engine::Ref<PipeMoleculeInstancer>> waterMovingsystem;
    std::vector<engine::Ref<PipeMoleculeInstancer>> fillGas;
    // Entry k is the level of slider value k + 1.
    std::vector<float> targets{0.2f, 0.5f, 1.0f};
    std::vector<float> downFloats;
    float transitionDuration = 2.0f;
    float startDelay = 0.0f;
    float waterValue = 0.0f;
    float progress01 = 0.0f;
    std::vector<float> downProgress;
    engine::RoutineHandle runningTransition;
    float lastTargetValue = 0.0f;
    int lastTargetIndex = -1;
    bool hasLastTarget = false;
    bool waterfill = false;
    engine::SceneEvent<float> onWaterValueChanged;
    engine::SceneEvent<int, float> onDownProgressChanged;

    void OnSliderChanged(float sliderValue);
    void StartFromZero();
    void StartFromZeroWithDelay(float delay);
    void StartFromZeroToIndex(int index);
    void StartFromZeroToIndexWithDelay(int index, float delay);
    // downFloats and downProgress at the length of targets.
    void SyncLists();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<WaterLevelController>& f);

  private:
    // A rise from zero: the level set to 0, the delay waited, then the transition; fills the column.
    struct Rise {
        float delay = 0.0f;
    };
    engine::Routine Transition(float from, float to, float duration, int fraction, std::optional<Rise> rise);
    void SetLevel(float value);
    void SetDownProgress(int fraction, float progress);
    void LowerLiquidPipes();
};

}  // namespace lab::chemistry_biology_earth
