/*
 * Plays out what follows when a drop zone is filled: the container dropped there is hidden, a
 * separate model is tilted, and the results appear after a delay. Control runs from
 * OnFillierCompleted through PlayAnimation to the tween's completion callback, which starts the
 * ShowResult routine. Picking up containers is switched off at the start of this chain and on
 * again near its end. Scene objects are reached through references that are tested before use.
 */
#include "experiments/electricity_optics/besher.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/draggable.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;

// An unset reference is passed over, so ShowResult carries on when an optional scene object is
// missing.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void Besher::Describe(engine::Fields<Besher>& f) {
    f.Field("solubleName", &Besher::solubleName);
    f.Field("lightObject", &Besher::lightObject);
    f.Field("particleSystemObject", &Besher::particleSystemObject);
    f.Field("fillerImage", &Besher::fillerImage);
    f.Field("formulaBackground", &Besher::formulaBackground);
    f.Field("formulaText", &Besher::formulaText);
    f.Field("animatedContainer", &Besher::animatedContainer);
    f.Field("timelineAsset", &Besher::timelineAsset);
    f.Field("objectiveID", &Besher::objectiveID);
    f.Field("HighlightedContainer", &Besher::HighlightedContainer);
    f.Operation("OnFillierCompleted", &Besher::OnFillierCompleted);
    f.Operation("PlayAnimation", &Besher::PlayAnimation);
    f.Operation("ShowFormula", &Besher::ShowFormula);
    f.Operation("ActivateParticles", &Besher::ActivateParticles);
    f.Operation("ActivateLights", &Besher::ActivateLights);
}

void Besher::Awake() {
    cooldownScript = GetComponent<framework::Cooldown>();
}

void Besher::OnDestroy() {
    engine::Tweens::KillAll();
}

void Besher::OnFillierCompleted() {
    const framework::Cooldown* zone = cooldownScript.Get();
    engine::GameObject* container = zone != nullptr ? zone->GetTriggeredObject() : nullptr;
    // A missing zone and an empty one both leave here, before pickup is switched off or anything
    // is hidden.
    if (container == nullptr) {
        engine::Log::Warning("Besher: the drop zone of " + gameObject().name() +
                             " filled with no container in it; nothing is poured");
        return;
    }
    EventManager::InvokeCanPickupContainers(false);
    // The release handler is called directly while the container is still active, so the drag is
    // ended in code before the collider and the object are switched off.
    if (auto* drag = container->GetComponent<framework::Draggable>()) drag->OnMouseUp();
    if (auto* collider = container->GetComponent<engine::Collider>()) collider->SetEnabled(false);
    container->SetActive(false);
    // A fade to 0 over 0 seconds clears the filler without a gradual transition.
    if (engine::Image* filler = fillerImage.Get()) engine::TweenFade(*filler, 0, 0);
    PlayAnimation();
}

void Besher::PlayAnimation() {
    engine::GameObject* model = animatedContainer.Get();
    if (model == nullptr) return;
    model->SetActive(true);
    // The tween is linked to this object rather than to the model, because the completion callback
    // uses this and must not run once the component is gone.
    engine::TweenRotate(model->transform(), {kTiltDegrees, 0, 0}, kTiltSeconds,
                        engine::RotateMode::AddLocalAxes)
        .SetLink(gameObject())
        .OnComplete([this] {
            EventManager::InvokePlayTimelineAsset(timelineAsset);
            // Started from the callback, so the result delay counts from the end of the tilt and
            // not from the moment the zone was filled.
            StartRoutine(ShowResult());
        });
}

engine::Routine Besher::ShowResult() {
    co_await engine::WaitForSeconds{kResultDelaySeconds};
    Show(animatedContainer, false);
    Show(HighlightedContainer, false);
    ActivateParticles();
    ActivateLights();
    ShowFormula();
    // Lifts the pickup lock set in OnFillierCompleted, after the results have been switched on.
    EventManager::InvokeCanPickupContainers(true);
    EventManager::InvokeCameraCanDrag(true);
    // Reported last, so whatever reacts to the objective finds the result objects shown and pickup
    // allowed again.
    framework::QuestEventManager::InvokeDoneTheQuestObjective(objectiveID);
}

void Besher::ShowFormula() const {
    // Both fades start together and last equally long, so background and text appear as one;
    // either may be unset.
    if (engine::Image* background = formulaBackground.Get())
        engine::TweenFade(*background, 1, kFormulaFadeSeconds);
    if (engine::Text* text = formulaText.Get()) engine::TweenFade(*text, 1, kFormulaFadeSeconds);
}

void Besher::ActivateParticles() const {
    Show(particleSystemObject, true);
}

void Besher::ActivateLights() const {
    Show(lightObject, true);
}

}  // namespace lab::electricity_optics
