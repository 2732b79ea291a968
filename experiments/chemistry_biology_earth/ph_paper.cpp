/*
 * Measures a solution with a copy of the paper strip: the detector finds the strip in its zone and
 * passes on the solution's colour, travel and objective. The strip leaves an animated copy in the
 * beaker and returns to its resting place itself, with dragging switched off during the dip. When
 * the dip ends, a callback starts the colouring and the lift, shows the flag and reports the
 * objective.
 */
#include "experiments/chemistry_biology_earth/ph_paper.h"

#include <utility>

#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth {

namespace {

// The dip takes the first second. Colouring then runs from 1 s to 2 s and the lift, after its
// delay, from 1.5 s to 2.5 s, so the two overlap.
constexpr float kDipSeconds = 1.0f;
constexpr float kColourSeconds = 1.0f;
constexpr float kSliderShown = 0.7f;
constexpr float kLiftDelay = 0.5f;
constexpr float kLiftSeconds = 1.0f;

// Picks one of four reports from order and delay. A delay of zero or less reports at once, and a
// null objective reports nothing: unordered with a delay of 2 takes the first branch, ordered with
// 0 the last line.
void Report(const std::shared_ptr<framework::ObjectiveID>& objective, bool withoutOrder, float delay) {
    using framework::QuestEventManager;
    if (!objective) return;
    if (withoutOrder && delay > 0)
        return QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(objective, delay);
    if (withoutOrder) return QuestEventManager::InvokeDoneObjectiveWithoutOrder(objective);
    if (delay > 0) return QuestEventManager::InvokeDoneTheObjectiveWithDelay(objective, delay);
    QuestEventManager::InvokeDoneTheQuestObjective(objective);
}

}  // namespace

void PhPaper::Describe(engine::Fields<PhPaper>& f) {
    f.Field("paperMesh", &PhPaper::paperMesh);
    f.Field("initialTransform", &PhPaper::initialTransform);
    f.Field("draggable", &PhPaper::draggable);
    f.Field("parent", &PhPaper::parent);
    f.Field("_collider", &PhPaper::_collider);
    f.Field("_totalNumberOfUse", &PhPaper::_totalNumberOfUse);
}

// Each listener added here is removed in OnDisable by the same object and method, so the two lists
// have to be kept in step.
void PhPaper::OnEnable() {
    framework::EventManager::isARMode.Add(this, &PhPaper::OnARMode);
    framework::EventManager::isCubeARMode.Add(this, &PhPaper::OnCubeMode);
}

void PhPaper::OnDisable() {
    framework::EventManager::isARMode.Remove(this, &PhPaper::OnARMode);
    framework::EventManager::isCubeARMode.Remove(this, &PhPaper::OnCubeMode);
}

void PhPaper::MeasurePh(engine::Transform* startTransform, engine::Color color, float downwardValue,
                        float upWardValue, engine::GameObject* phFlag,
                        std::shared_ptr<framework::ObjectiveID> questObjective, bool doneQuestWithoutOrder,
                        float questDelay) {
    engine::GameObject* dipped = nullptr;
    if (const engine::GameObject* mesh = paperMesh.Get()) {
        dipped = &engine::Instantiate(*mesh, startTransform);
        // The strip's current scale is copied now, because the strip takes on its resting scale
        // further down.
        dipped->transform().SetLocalScale(transform().localScale());
    }
    if (framework::Draggable* drag = draggable.Get()) {
        // A drag in progress is ended before the component is switched off.
        drag->OnMouseUp();
        drag->SetEnabled(false);
    }
    // The parent is changed first because the local scale set below is relative to it, and a later
    // change that keeps local values would shift the world position and rotation just set.
    transform().SetParent(parent.Get(), false);
    if (const engine::Transform* rest = initialTransform.Get()) {
        transform().SetRotation(rest->rotation());
        transform().SetPosition(rest->position());
        transform().SetLocalScale(rest->localScale());
    }
    if (_currentNumberOfUse >= _totalNumberOfUse)
        if (engine::Collider* strip = _collider.Get()) strip->SetEnabled(false);
    ++_currentNumberOfUse;
    if (dipped == nullptr) return;
    // An upward value of zero falls back on the negated downward one: -0.2 down gives 0.2.
    const float lift = upWardValue != 0 ? upWardValue : -downwardValue;
    // The dip is an offset from where the copy starts. The tween is linked to the strip because
    // its callback uses the strip's members, while the copy and the flag are held as references
    // and looked up again, as either may be gone a second later.
    engine::TweenLocalMoveY(dipped->transform(), downwardValue, kDipSeconds)
        .SetRelative()
        .SetLink(gameObject())
        .OnComplete([this, copy = engine::Ref<engine::GameObject>(dipped), color, lift,
                     flag = engine::Ref<engine::GameObject>(phFlag), objective = std::move(questObjective),
                     doneQuestWithoutOrder, questDelay] {
            if (engine::GameObject* paper = copy.Get()) {
                if (auto* look = paper->GetComponentInChildren<engine::Renderer>()) {
                    const std::shared_ptr<engine::Material> material = look->material();
                    // The colour is set at once, and the slider then brings it in over a second.
                    material->SetColor("_PHColor", color);
                    engine::TweenFloat(*material, "_Slider", kSliderShown, kColourSeconds);
                }
                engine::TweenLocalMoveY(paper->transform(), lift, kLiftSeconds).SetDelay(kLiftDelay);
            }
            // Dragging comes back only outside both AR modes, judged when the dip ends and not
            // when it began.
            if (!_isARMode && !_isCubeMode)
                if (framework::Draggable* drag = draggable.Get()) drag->SetEnabled(true);
            // The flag and the report do not wait for the colouring or the lift, and they happen
            // even if the copy is gone.
            if (engine::GameObject* label = flag.Get()) label->SetActive(true);
            Report(objective, doneQuestWithoutOrder, questDelay);
        });
}

void PhPaperDetector::Describe(engine::Fields<PhPaperDetector>& f) {
    using D = PhPaperDetector;
    f.Field("phFinalColor", &D::phFinalColor);
    f.Field("animationStartTransform", &D::animationStartTransform);
    f.Field("phPaperDownwardMoveValue", &D::phPaperDownwardMoveValue);
    f.Field("phPaperUpWardMoveValue", &D::phPaperUpWardMoveValue);
    f.Field("phFlag", &D::phFlag);
    f.Field("questObjective", &D::questObjective);
    f.Field("doneQuestWithoutOrder", &D::doneQuestWithoutOrder);
    f.Field("questDelay", &D::questDelay);
    f.Field("cooldown", &D::cooldown);
    f.Operation("OnPhPaperDetected", &D::OnPhPaperDetected);
}

// A detector measures its solution once. The strip is looked up step by step, through the zone and
// the object inside it, and a missing link ends the search with null.
void PhPaperDetector::OnPhPaperDetected() {
    if (phAlreadyDetected) return;
    const framework::Cooldown* zone = cooldown.Get();
    const engine::GameObject* inside = zone != nullptr ? zone->GetTriggeredObject() : nullptr;
    PhPaper* strip = inside != nullptr ? inside->GetComponent<PhPaper>() : nullptr;
    // A completion with no strip in the zone leaves the solution to be measured later.
    if (strip == nullptr) return;
    strip->MeasurePh(animationStartTransform.Get(), phFinalColor, phPaperDownwardMoveValue,
                     phPaperUpWardMoveValue, phFlag.Get(), questObjective, doneQuestWithoutOrder, questDelay);
    // Set only after a strip has been handed the measurement, so an attempt without one does not
    // use up the solution.
    phAlreadyDetected = true;
}

}  // namespace lab::chemistry_biology_earth
