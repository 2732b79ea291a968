// Soil permeability: the student prepares mixtures of sand and clay and waters them. The scene works
// through an ordered list of combination states, each asking for its units of sand and of clay, three
// in all for a full bowl. Each click on a bag pours one unit into the metal bowl; at the third unit a
// shovel mixes it and the mixture is poured into the next empty pot, labelled with its units, the
// state's objective is reported and the next state begins. Once every pot is filled the watering
// button can be used: each pot wets to its own values, and water stands on the clay pot.
//
// Rules it keeps:
// - A bag click is ignored while the bowl is full or when the state needs no more of that kind.
// - Both bags are locked while a unit is poured (4 s) and while the bowl is mixed; after the last pot
//   they stay locked. A bag whose kind is used up goes to the layer "Locked", out of the click ray.
// - The clay label follows a clay click at once; the sand label only when that unit's pour ends.
// - More pots than states offer the last state again.
// - The scene must give a state and 3 entries in each bowl list: without them the controller says so
//   once and switches itself off. At start every state's IsCurrent is cleared before the first is
//   made current, so a scene run a second time starts at the first state.
// - The watering button is switched off when watering starts and not on again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/playable_director.h"
#include "engine/render/timeline_asset.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/interaction/clickable_object.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth {

class SoilCombinationStateSO : public engine::DataAsset {
  public:
    std::string StateId;
    int SandCount = 0;
    int ClayCount = 0;
    std::shared_ptr<framework::ObjectiveID> QuestObjectiveID;
    bool IsCurrent = false;

    static void Describe(engine::Fields<SoilCombinationStateSO>& f);
};

struct GlassPot {
    bool IsFilled = false;
    engine::Ref<engine::GameObject> WateringCan;
    engine::Ref<engine::PlayableDirector> WateringCanSequencePlayer;
    engine::Ref<engine::PlayableDirector> BowlSequencePlayer;
    engine::Ref<engine::MeshRenderer> SoilMesh;
    engine::Ref<engine::MeshRenderer> BowlSoilMesh;
    engine::Ref<engine::CanvasGroup> TextGroup;
    engine::Ref<engine::Text> ClayAmountText;
    engine::Ref<engine::Text> SandAmountText;
    float wetSliderValue = 0.0f;
    float powerValue = 0.0f;
    engine::Color color = engine::Color::white();

    static void Describe(engine::Fields<GlassPot>& f);
};

class AgriculturalSoilController : public engine::Component {
  public:
    static constexpr int maxBagClickCount = 3;

    engine::Ref<engine::PlayableDirector> rootSequencePlayer;
    engine::Ref<engine::PlayableDirector> shovelSpinSequencePlayer;
    std::shared_ptr<engine::TimelineAsset> sandDropSequence;
    std::shared_ptr<engine::TimelineAsset> clayDropSequence;
    engine::Ref<framework::ClickableObject> sandBagClickableObject;
    engine::Ref<framework::ClickableObject> clayBagClickableObject;
    engine::Ref<engine::GameObject> sandBagHighlightObject;
    engine::Ref<engine::GameObject> clayBagHighlightObject;
    std::vector<engine::Ref<engine::GameObject>> bowlSoilList;
    std::vector<engine::Ref<engine::ParticleSystem>> bowlSoilParticels;
    std::vector<GlassPot> glassPotList;
    std::vector<std::shared_ptr<SoilCombinationStateSO>> combinationStateSOs;
    engine::Ref<engine::GameObject> bowlMetal;
    engine::Ref<engine::GameObject> waterCircle;
    engine::Ref<engine::Transform> clayPotTopWater;
    engine::Ref<engine::Text> sandText;
    engine::Ref<engine::Text> clayText;
    engine::Ref<engine::Text> metalBowlText;
    engine::Ref<engine::CanvasGroup> metalBowlLabelGroup;
    std::shared_ptr<framework::BoolScriptableEvent> wateringButtonInteractableEvent;

    int currentBagClickCount = 0;
    int sandClickCount = 0;
    int clayClickCount = 0;
    std::shared_ptr<SoilCombinationStateSO> currentSoilCombinationState;

    void SandBagClicked();
    void ClayBagClicked();
    void DoWatering();

    void Start() override;

    static void Describe(engine::Fields<AgriculturalSoilController>& f);

  private:
    enum class Soil { Sand, Clay };

    void Pour(Soil kind);
    void SetBagsClickable(bool clickable);
    void UpdateUiElements();
    void UpdateSoilsLayers();
    void ChangeCurrentSoilCombinationState();
    std::optional<std::size_t> FirstEmptyPot() const;
    float ClayShare() const;
    engine::Routine BowlSoilRoutine(std::size_t slot, Soil kind);
    engine::Routine MixingRoutine();
    engine::Routine WateringRoutine();

    std::size_t _stateIndex = 0;
};

}  // namespace lab::chemistry_biology_earth
