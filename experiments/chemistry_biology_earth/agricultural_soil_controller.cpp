/*
 * Runs a soil bench: clicks on two bags pour units into a bowl, a full bowl is mixed into the next
 * empty pot, and full pots unlock the watering. Pour counts a click and starts BowlSoilRoutine for
 * its layer; the last pour also starts MixingRoutine, which fills the pot, reports the objective
 * and either moves to the next combination or enables watering. The routines share the click
 * counters, so the bags stay unclickable while a pour or a mix is under way. Start has to accept
 * the scene first, since Pour and DoWatering do nothing on a disabled component.
 */
#include "experiments/chemistry_biology_earth/agricultural_soil_controller.h"

#include <string>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr const char* kSandColor = "#FFD47F";
constexpr const char* kClayColor = "#652711";
constexpr const char* kSandUnits = " واحد ماسه ";
constexpr const char* kClayUnits = " واحد خاک رس ";
// The pot's label has two spaces before its last word.
constexpr const char* kPotClayUnits = " واحد خاک  رس ";
constexpr const char* kBowlPoured = " خاک ریخته شده ";
constexpr float kSliderSeconds = 0.5f;
constexpr float kDissolveInSeconds = 0.1f;
constexpr float kDissolveOutSeconds = 3.0f;
constexpr float kBowlSeconds = 0.5f;
constexpr float kFadeSeconds = 0.5f;
// The two scales differ only in y, so the water keeps its width and depth while its height drops
// from 0.0012 to 0.0005.
constexpr engine::Vector3 kTopWaterRaised{0.0012f, 0.0012f, 0.0012f};
constexpr engine::Vector3 kTopWaterSunk{0.0012f, 0.0005f, 0.0012f};

// A missing renderer gives a null material, which TweenProperty skips, so callers can chain the
// two without checks.
std::shared_ptr<engine::Material> OwnMaterial(engine::Renderer* renderer) {
    return renderer != nullptr ? renderer->material() : nullptr;
}

std::shared_ptr<engine::Material> OwnMaterial(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* o = object.Get();
    return o != nullptr ? OwnMaterial(o->GetComponent<engine::Renderer>()) : nullptr;
}

void TweenProperty(const std::shared_ptr<engine::Material>& material, const char* property, float to,
                   float seconds) {
    if (material) engine::TweenFloat(*material, property, to, seconds);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void Fade(const engine::Ref<engine::CanvasGroup>& group, float alpha) {
    if (engine::CanvasGroup* g = group.Get()) engine::TweenFade(*g, alpha, kFadeSeconds);
}

void Play(const engine::Ref<engine::PlayableDirector>& director) {
    if (engine::PlayableDirector* d = director.Get()) d->Play();
}

}  // namespace

void SoilCombinationStateSO::Describe(engine::Fields<SoilCombinationStateSO>& f) {
    f.Field("StateId", &SoilCombinationStateSO::StateId);
    f.Field("SandCount", &SoilCombinationStateSO::SandCount);
    f.Field("ClayCount", &SoilCombinationStateSO::ClayCount);
    f.Field("QuestObjectiveID", &SoilCombinationStateSO::QuestObjectiveID);
    f.Field("IsCurrent", &SoilCombinationStateSO::IsCurrent);
}

void GlassPot::Describe(engine::Fields<GlassPot>& f) {
    f.Field("IsFilled", &GlassPot::IsFilled);
    f.Field("WateringCan", &GlassPot::WateringCan);
    f.Field("WateringCanSequencePlayer", &GlassPot::WateringCanSequencePlayer);
    f.Field("BowlSequencePlayer", &GlassPot::BowlSequencePlayer);
    f.Field("SoilMesh", &GlassPot::SoilMesh);
    f.Field("BowlSoilMesh", &GlassPot::BowlSoilMesh);
    f.Field("TextGroup", &GlassPot::TextGroup);
    f.Field("ClayAmountText", &GlassPot::ClayAmountText);
    f.Field("SandAmountText", &GlassPot::SandAmountText);
    f.Field("wetSliderValue", &GlassPot::wetSliderValue);
    f.Field("powerValue", &GlassPot::powerValue);
    f.Field("color", &GlassPot::color);
}

void AgriculturalSoilController::Describe(engine::Fields<AgriculturalSoilController>& f) {
    using A = AgriculturalSoilController;
    f.Field("rootSequencePlayer", &A::rootSequencePlayer);
    f.Field("shovelSpinSequencePlayer", &A::shovelSpinSequencePlayer);
    f.Field("sandDropSequence", &A::sandDropSequence);
    f.Field("clayDropSequence", &A::clayDropSequence);
    f.Field("sandBagClickableObject", &A::sandBagClickableObject);
    f.Field("clayBagClickableObject", &A::clayBagClickableObject);
    f.Field("sandBagHighlightObject", &A::sandBagHighlightObject);
    f.Field("clayBagHighlightObject", &A::clayBagHighlightObject);
    f.Field("bowlSoilList", &A::bowlSoilList);
    f.Field("bowlSoilParticels", &A::bowlSoilParticels);
    f.Field("glassPotList", &A::glassPotList);
    f.Field("combinationStateSOs", &A::combinationStateSOs);
    f.Field("bowlMetal", &A::bowlMetal);
    f.Field("waterCircle", &A::waterCircle);
    f.Field("clayPotTopWater", &A::clayPotTopWater);
    f.Field("sandText", &A::sandText);
    f.Field("clayText", &A::clayText);
    f.Field("metalBowlText", &A::metalBowlText);
    f.Field("metalBowlLabelGroup", &A::metalBowlLabelGroup);
    f.Field("wateringButtonInteractableEvent", &A::wateringButtonInteractableEvent);
    f.Operation("SandBagClicked", &A::SandBagClicked);
    f.Operation("ClayBagClicked", &A::ClayBagClicked);
    f.Operation("DoWatering", &A::DoWatering);
}

void AgriculturalSoilController::Start() {
    // BowlSoilRoutine indexes both lists by click number without a bounds check, so they must hold
    // at least maxBagClickCount entries. Single entries may still be empty references, which the
    // helpers skip.
    if (combinationStateSOs.empty() || combinationStateSOs.front() == nullptr ||
        bowlSoilList.size() < static_cast<std::size_t>(maxBagClickCount) ||
        bowlSoilParticels.size() < static_cast<std::size_t>(maxBagClickCount)) {
        engine::Log::Error(
            "AgriculturalSoilController: the scene needs a combination state and 3 entries in bowlSoilList "
            "and "
            "bowlSoilParticels; the soil bench is off.");
        SetEnabled(false);
        return;
    }
    // Watering stays off until MixingRoutine finds no empty pot left.
    experiments::Raise(wateringButtonInteractableEvent, false);
    // States are data assets that outlive the scene: a second run must not find the first run's mark.
    for (const auto& state : combinationStateSOs)
        if (state) state->IsCurrent = false;
    _stateIndex = 0;
    currentSoilCombinationState = combinationStateSOs.front();
    currentSoilCombinationState->IsCurrent = true;
    UpdateUiElements();
    UpdateSoilsLayers();
}

void AgriculturalSoilController::SandBagClicked() {
    Pour(Soil::Sand);
}

void AgriculturalSoilController::ClayBagClicked() {
    Pour(Soil::Clay);
}

// A click is refused when the bowl is full, the combination does not use this soil, or its share
// is already in. With a SandCount of 2, a third sand click returns before anything changes.
void AgriculturalSoilController::Pour(Soil kind) {
    const SoilCombinationStateSO* state = currentSoilCombinationState.get();
    if (state == nullptr || !enabled() || currentBagClickCount >= maxBagClickCount) return;
    const bool sand = kind == Soil::Sand;
    const int needed = sand ? state->SandCount : state->ClayCount;
    // A reference, so the increment below reaches the matching member counter.
    int& poured = sand ? sandClickCount : clayClickCount;
    if (needed == 0 || poured >= needed) return;
    SetBagsClickable(false);
    if (engine::PlayableDirector* root = rootSequencePlayer.Get())
        root->Play(sand ? sandDropSequence : clayDropSequence);
    // Taken before the increment, so the first pour uses slot 0 and the third slot 2. The routine
    // gets its own copy, because the counter moves on while it waits.
    const auto slot = static_cast<std::size_t>(currentBagClickCount);
    ++currentBagClickCount;
    // Both counters must be raised before the routine starts, because it reads ClayShare and this
    // pour has to be part of the mix.
    ++poured;
    StartRoutine(BowlSoilRoutine(slot, kind));
    // After clay the labels change at once; after sand they wait for the end of BowlSoilRoutine,
    // about four seconds later.
    if (!sand) UpdateUiElements();
    if (currentBagClickCount == maxBagClickCount) StartRoutine(MixingRoutine());
}

void AgriculturalSoilController::SetBagsClickable(bool clickable) {
    for (const auto& bag : {sandBagClickableObject, clayBagClickableObject})
        if (framework::ClickableObject* b = bag.Get()) b->isUnclickable = !clickable;
}

// The bag labels show what is left to pour, so a SandCount of 2 with one unit poured writes 1. The
// bowl label puts the total first and begins with 3/1 after one pour.
void AgriculturalSoilController::UpdateUiElements() {
    const SoilCombinationStateSO* state = currentSoilCombinationState.get();
    if (state == nullptr) return;
    experiments::WriteText(sandText, std::to_string(state->SandCount - sandClickCount) + kSandUnits);
    experiments::WriteText(clayText, std::to_string(state->ClayCount - clayClickCount) + kClayUnits);
    experiments::WriteText(metalBowlText, "3/" + std::to_string(currentBagClickCount) + kBowlPoured);
}

void AgriculturalSoilController::UpdateSoilsLayers() {
    const SoilCombinationStateSO* state = currentSoilCombinationState.get();
    if (state == nullptr) return;
    const auto place = [](const engine::Ref<framework::ClickableObject>& bag,
                          const engine::Ref<engine::GameObject>& highlight, int needed, int poured) {
        // A soil the combination does not use has a count of 0, so its bag is locked from the
        // start. Highlights are only turned off here; an open bag's highlight is left as it was.
        const bool open = needed > 0 && poured < needed;
        if (framework::ClickableObject* b = bag.Get())
            b->gameObject().SetLayer(engine::LayerMask::NameToLayer(open ? "Default" : "Locked"));
        if (!open) SetActive(highlight, false);
    };
    place(sandBagClickableObject, sandBagHighlightObject, state->SandCount, sandClickCount);
    place(clayBagClickableObject, clayBagHighlightObject, state->ClayCount, clayClickCount);
}

void AgriculturalSoilController::ChangeCurrentSoilCombinationState() {
    if (currentSoilCombinationState) currentSoilCombinationState->IsCurrent = false;
    // The index stops at the last entry: with three states, index 2 stays, and
    // currentSoilCombinationState keeps pointing at a valid state. A null entry ends the advance
    // in the same way.
    if (_stateIndex + 1 >= combinationStateSOs.size() || combinationStateSOs[_stateIndex + 1] == nullptr)
        return;
    ++_stateIndex;
    currentSoilCombinationState = combinationStateSOs[_stateIndex];
    currentSoilCombinationState->IsCurrent = true;
}

// Pots are filled in list order, and an empty result means that none is left to fill.
std::optional<std::size_t> AgriculturalSoilController::FirstEmptyPot() const {
    for (std::size_t i = 0; i < glassPotList.size(); ++i)
        if (!glassPotList[i].IsFilled) return i;
    return std::nullopt;
}

// The clay part of what is in the bowl, from 0 to 1: two sand and one clay give about 0.33. An
// empty bowl returns 0 instead of dividing by zero.
float AgriculturalSoilController::ClayShare() const {
    const int units = sandClickCount + clayClickCount;
    return units == 0 ? 0.0f : static_cast<float>(clayClickCount) / static_cast<float>(units);
}

// Shows one poured layer. Its _Slider gets the share of the whole bowl so far, not of this pour:
// sand, sand, clay gives the three layers 0, 0 and about 0.33.
engine::Routine AgriculturalSoilController::BowlSoilRoutine(std::size_t slot, Soil kind) {
    const std::shared_ptr<engine::Material> layer = OwnMaterial(bowlSoilList[slot]);
    TweenProperty(layer, "_Slider", ClayShare(), kSliderSeconds);
    TweenProperty(layer, "_DissolveSlider", 1.0f, kDissolveInSeconds);
    // Both tweens above last under a second, so the material has reached its starting look before
    // the layer is switched on.
    co_await engine::WaitForSeconds{1.0f};
    SetActive(bowlSoilList[slot], true);
    if (engine::ParticleSystem* particles = bowlSoilParticels[slot].Get()) {
        // If the colour text does not parse, the particles still play in the colour they already
        // have.
        if (const auto colour =
                engine::ColorUtility::TryParseHtmlString(kind == Soil::Sand ? kSandColor : kClayColor))
            particles->main().startColor = engine::MinMaxGradient(*colour);
        particles->Play();
    }
    TweenProperty(layer, "_DissolveSlider", 0.0f, kDissolveOutSeconds);
    // Equal to kDissolveOutSeconds, so the bags open again once the layer has finished appearing.
    co_await engine::WaitForSeconds{3.0f};
    // After the last pour the bags stay shut. MixingRoutine resets the count about ten seconds
    // after that pour, well past this check at about four, and opens the bags itself.
    if (currentBagClickCount != maxBagClickCount) SetBagsClickable(true);
    UpdateUiElements();
    UpdateSoilsLayers();
}

engine::Routine AgriculturalSoilController::MixingRoutine() {
    // Matches the one and three seconds of BowlSoilRoutine, which started on the same click, so
    // the shovel begins when the last layer is in place.
    co_await engine::WaitForSeconds{4.0f};
    Play(shovelSpinSequencePlayer);
    if (!FirstEmptyPot()) co_return;
    co_await engine::WaitForSeconds{3.0f};
    const std::optional<std::size_t> target = FirstEmptyPot();
    if (!target) co_return;
    // The bowl is switched off only after it has shrunk; the callback holds a Ref because it runs
    // half a second later.
    if (engine::GameObject* bowl = bowlMetal.Get())
        engine::TweenScale(bowl->transform(), engine::Vector3::zero(), kBowlSeconds)
            .OnComplete([bowl = engine::Ref<engine::GameObject>(bowl)] { SetActive(bowl, false); });
    {
        GlassPot& pot = glassPotList[*target];
        // ClayShare reads the click counters, so these tweens must come before the reset below.
        // The bowl's mesh takes the value with no blend time, while the pot's soil blends over
        // half a second.
        TweenProperty(OwnMaterial(pot.BowlSoilMesh.Get()), "_Slider", ClayShare(), 0.0f);
        Play(pot.BowlSequencePlayer);
        TweenProperty(OwnMaterial(pot.SoilMesh.Get()), "_Slider", ClayShare(), kSliderSeconds);
    }
    co_await engine::WaitForSeconds{3.0f};
    // The pot is looked up again by index, because a reference held across the wait could dangle
    // if the list changed meanwhile.
    GlassPot& pot = glassPotList[*target];
    const SoilCombinationStateSO& state = *currentSoilCombinationState;
    experiments::WriteText(pot.SandAmountText, std::to_string(state.SandCount) + kSandUnits);
    experiments::WriteText(pot.ClayAmountText, std::to_string(state.ClayCount) + kPotClayUnits);
    Fade(pot.TextGroup, 1.0f);
    // Pour refuses clicks while the count is at its maximum, so the counters go back to zero
    // before the bags are opened.
    currentBagClickCount = 0;
    sandClickCount = 0;
    clayClickCount = 0;
    // Must be set before the next search, or FirstEmptyPot would return this same pot and watering
    // would never be enabled.
    pot.IsFilled = true;
    framework::QuestEventManager::InvokeDoneTheQuestObjective(state.QuestObjectiveID);
    if (FirstEmptyPot()) {
        SetBagsClickable(true);
        // The bowl was shrunk to zero and switched off above, so it is activated before it grows
        // back. The old layers are hidden because the next mix starts again from slot 0.
        SetActive(bowlMetal, true);
        for (const auto& layer : bowlSoilList) SetActive(layer, false);
        if (engine::GameObject* bowl = bowlMetal.Get())
            engine::TweenScale(bowl->transform(), engine::Vector3::one(), kBowlSeconds);
        // The state changes before the two updates, so the labels and bag locks show the next
        // combination with zero poured.
        ChangeCurrentSoilCombinationState();
        UpdateUiElements();
        UpdateSoilsLayers();
        co_return;
    }
    // With every pot filled the bags are left unclickable, and watering is the only step that
    // remains.
    experiments::Raise(wateringButtonInteractableEvent, true);
    Fade(metalBowlLabelGroup, 0.0f);
}

void AgriculturalSoilController::DoWatering() {
    if (!enabled()) return;
    // Raised before the routine starts, so the button is told to go off at once. Once the pots are
    // full, nothing here turns it on again.
    experiments::Raise(wateringButtonInteractableEvent, false);
    StartRoutine(WateringRoutine());
}

// Waters all pots together. Counted from the start, the top water rises at 1.5 seconds, the cans
// go and the soil starts to get wet at 3.5, and the water circle appears at 8.5. The wetting tween
// runs until 13.5, so it is still going when the circle's fade ends at 12.5.
engine::Routine AgriculturalSoilController::WateringRoutine() {
    for (const GlassPot& pot : glassPotList) {
        SetActive(pot.WateringCan, true);
        Play(pot.WateringCanSequencePlayer);
    }
    co_await engine::WaitForSeconds{1.5f};
    if (engine::Transform* water = clayPotTopWater.Get()) engine::TweenScale(*water, kTopWaterRaised, 1.0f);
    co_await engine::WaitForSeconds{2.0f};
    for (const GlassPot& pot : glassPotList) {
        SetActive(pot.WateringCan, false);
        const std::shared_ptr<engine::Material> soil = OwnMaterial(pot.SoilMesh.Get());
        // The can is hidden before this test, so a pot without a soil material still loses its
        // can.
        if (!soil) continue;
        // Ends tweens still running on this material; it has to come before the wetness tweens,
        // which it would otherwise stop too.
        engine::Tweens::Kill(soil.get());
        engine::TweenFloat(*soil, "_Wet_Slider", pot.wetSliderValue, 10.0f);
        engine::TweenFloat(*soil, "_Wet_Power", pot.powerValue, 0.0f);
        soil->SetColor("_WetColor", pot.color);
    }
    if (engine::Transform* water = clayPotTopWater.Get()) engine::TweenScale(*water, kTopWaterSunk, 1.0f);
    co_await engine::WaitForSeconds{5.0f};
    // The circle is shown even without a renderer; only the fade to 0.8 needs its material.
    if (engine::GameObject* circle = waterCircle.Get()) {
        circle->SetActive(true);
        if (const std::shared_ptr<engine::Material> surface =
                OwnMaterial(circle->GetComponent<engine::Renderer>()))
            engine::TweenFade(*surface, 0.8f, 4.0f);
    }
}

}  // namespace lab::chemistry_biology_earth
