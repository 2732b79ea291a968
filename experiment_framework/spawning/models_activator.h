// Switching between the models of a scene: the button that asks for a model by number on the scene
// bus, the activator that shows only that model (optionally popping it in), and the gradual one
// that lets every model shrink and grow back before the others shrink away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class ActivateModelButton : public engine::Component {
  public:
    int modelNumber = 0;
    std::shared_ptr<ObjectiveID> activateModelObjectiveID;
    std::shared_ptr<ObjectiveID> observeModelObjectiveID;
    float observeObjectiveInvokeDelay = 0.0f;
    bool showDescription = false;
    std::shared_ptr<engine::AudioClip> descriptionAudio;
    std::string description;
    std::string title;
    engine::Ref<engine::Button> button;

    void Awake() override;
    void ChangeModel();

    static void Describe(engine::Fields<ActivateModelButton>& f);
};

class ModelsActivator : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> modelsList;
    bool enableWithAnimation = false;
    float animationDuration = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

    // Shows the model at position `activatedModelNum` and hides the others; a number outside the
    // list hides them all. Each model pops in to the scale it had when first seen, so a second
    // request during a pop-in does not shrink it for good.
    void OnModelActivated(int activatedModelNum);

    static void Describe(engine::Fields<ModelsActivator>& f);

  private:
    engine::Vector3 ScaleOf(engine::GameObject& model);
    std::unordered_map<std::uint64_t, engine::Vector3> _scales;
    std::vector<engine::Tween> _popIns;
};

class GradualModelsActivator : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> modelsList;
    float modelActivationDuration = 0.0f;
    float modelDeactivationDuration = 0.0f;

    static constexpr float kStepPause = 0.2f;

    void OnEnable() override;
    void OnDisable() override;

    void OnModelActivated(int activatedModelNum);
    void ActivateProperModel(int activatedModelNum);
    // Stops the running activation without finishing it.
    void KillAllSequences();

    static void Describe(engine::Fields<GradualModelsActivator>& f);

  private:
    void GrowAll(int activatedModelNum);

    engine::Sequence scaleDownSequence;
    engine::Sequence scaleUpSequence;
    engine::Sequence activateProperModelSequence;
};

}  // namespace lab::framework
