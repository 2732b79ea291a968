/*
 * Turns pick-up, drop, rub and charge events into changes of rods, cloths, colliders and
 * visualiser. What ties the handlers together is each rod's IsCharged: a rub sets it, the pick-ups
 * branch on it, and OnElectroscopeCharged clears it. A rub hides the rod at once and leaves the
 * rest to a routine that brings it back after the wait. The hub's events keep _isARMode and
 * _targetAR current while the component is enabled, and _targetAR helps to find the rod in hand.
 */
#include "experiments/electricity_optics/electroscope_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;

// The box collider on the cloth's object, which lets the rod's zone fill.
void SetClothCollider(const engine::Animator* cloth, bool enabled) {
    if (cloth == nullptr) return;
    if (auto* box = cloth->GetComponent<engine::BoxCollider>()) box->SetEnabled(enabled);
}

}  // namespace

// Within this class the operations go uncalled, except that each pick-up calls the other rod's
// drop; they are registered for callers outside. The running state, _targetAR, _isARMode and
// _electroscopeIsCharged, is not registered.
void ElectroscopeController::Describe(engine::Fields<ElectroscopeController>& f) {
    using C = ElectroscopeController;
    f.Field("_isChargedElectroscopeType", &C::_isChargedElectroscopeType);
    f.Field("_cylindersData", &C::_cylindersData);
    f.Field("_woolClothAnimator", &C::_woolClothAnimator);
    f.Field("_plasticClothAnimator", &C::_plasticClothAnimator);
    f.Field("_heightCollider", &C::_heightCollider);
    f.Field("_woolenClothHighlight", &C::_woolenClothHighlight);
    f.Field("_plasticClothHighlight", &C::_plasticClothHighlight);
    f.Field("_electroscopeNeutral", &C::_electroscopeNeutral);
    f.Field("_electroscopeCharged", &C::_electroscopeCharged);
    f.Field("_hitColliderOnChargedElectroscope", &C::_hitColliderOnChargedElectroscope);
    f.Field("_chargeElectroscopeObjectiveID", &C::_chargeElectroscopeObjectiveID);
    f.Operation("OnPlasticBarPickUp", &C::OnPlasticBarPickUp);
    f.Operation("OnPlasticBarDrop", &C::OnPlasticBarDrop);
    f.Operation("OnGlassBarPickUp", &C::OnGlassBarPickUp);
    f.Operation("OnGlassBarDrop", &C::OnGlassBarDrop);
    f.Operation("RubToWoolenCloth", &C::RubToWoolenCloth);
    f.Operation("RubToPlasticCloth", &C::RubToPlasticCloth);
    f.Operation("OnElectroscopeCharged", &C::OnElectroscopeCharged);
}

void ElectroscopeController::OnEnable() {
    EventManager::is3DMode.Add(this, &ElectroscopeController::OnIs3dMode);
    EventManager::DragWithCameraTargetChanged.Add(this,
                                                  &ElectroscopeController::OnDragWithCameraTargetChanged);
}

// Each Add needs its Remove with the same object and method, or the hub would go on calling a
// disabled component.
void ElectroscopeController::OnDisable() {
    EventManager::is3DMode.Remove(this, &ElectroscopeController::OnIs3dMode);
    EventManager::DragWithCameraTargetChanged.Remove(this,
                                                     &ElectroscopeController::OnDragWithCameraTargetChanged);
}

// Switches the visualiser of the current version and leaves the other as it is. The casts bring
// both pointers to one type for the conditional.
void ElectroscopeController::SetEnableProperElectroscopeScript(bool state) const {
    engine::Component* visualiser = _isChargedElectroscopeType
                                        ? static_cast<engine::Component*>(_electroscopeCharged.Get())
                                        : static_cast<engine::Component*>(_electroscopeNeutral.Get());
    if (visualiser != nullptr) visualiser->SetEnabled(state);
}

// The first match wins; further rods of the same material are not reached. The pointer goes into
// _cylindersData and holds until that vector is resized.
CylinderData* ElectroscopeController::FirstRod(bool glass) {
    for (CylinderData& rod : _cylindersData)
        if (rod.IsGlass == glass) return &rod;
    return nullptr;
}

void ElectroscopeController::OnPlasticBarPickUp() {
    OnGlassBarDrop();
    const CylinderData* rod = FirstRod(false);
    if (rod == nullptr) return;
    if (_isARMode) rod->SetClickable(true);
    if (!rod->IsCharged) {
        Highlight(_woolenClothHighlight, true);
        // An uncharged rod gets no further: visualiser and contact collider keep their state.
        SwitchCollider(_heightCollider, false);
        return;
    }
    SetEnableProperElectroscopeScript(true);
    // Stays on for the neutral version and for an electroscope already charged; the case not yet
    // charged turns it off again below.
    SwitchCollider(_heightCollider, true);
    if (!_isChargedElectroscopeType) return;
    if (_electroscopeIsCharged) {
        SwitchCollider(_hitColliderOnChargedElectroscope, false);
        return;
    }
    // Not charged yet: the rod must be able to touch the disk.
    SwitchCollider(_hitColliderOnChargedElectroscope, true);
    SwitchCollider(_heightCollider, false);
}

void ElectroscopeController::OnGlassBarPickUp() {
    OnPlasticBarDrop();
    const CylinderData* rod = FirstRod(true);
    if (rod == nullptr) return;
    if (_isARMode) rod->SetClickable(true);
    if (rod->IsCharged) {
        SwitchCollider(_heightCollider, true);
        SetEnableProperElectroscopeScript(true);
    } else {
        SwitchCollider(_heightCollider, false);
        Highlight(_plasticClothHighlight, true);
    }
    // Undoes what a charged plastic rod may have switched on, whether the glass is charged or not.
    if (_isChargedElectroscopeType) SwitchCollider(_hitColliderOnChargedElectroscope, false);
}

// Leaves visualiser and colliders as they were, so putting down a charged rod does not switch the
// display off. Light and carrier are dealt with even when no rod of that material exists.
void ElectroscopeController::DropRod(bool glass,
                                     const engine::Ref<framework::Object3DHighlighter>& highlight) {
    if (const CylinderData* rod = FirstRod(glass); rod != nullptr && _isARMode) rod->SetClickable(false);
    Highlight(highlight, false);
    ReleaseCarrier();
}

void ElectroscopeController::OnPlasticBarDrop() {
    DropRod(false, _woolenClothHighlight);
}

void ElectroscopeController::OnGlassBarDrop() {
    DropRod(true, _plasticClothHighlight);
}

void ElectroscopeController::RubToWoolenCloth() {
    Rub(_woolenClothHighlight, _woolClothAnimator, "Wool");
}

void ElectroscopeController::RubToPlasticCloth() {
    Rub(_plasticClothHighlight, _plasticClothAnimator, "Plastic-Glass");
}

void ElectroscopeController::Rub(const engine::Ref<framework::Object3DHighlighter>& highlight,
                                 const engine::Ref<engine::Animator>& cloth, const char* state) {
    // Found before the drop, which may change what the search goes by.
    CylinderData* rod = FindRodBeingWorkedOn(_cylindersData, _targetAR.Get());
    if (rod == nullptr) {
        engine::Log::Warning(
            std::string("ElectroscopeController: no rod is being dragged or carried; the rub on \"") + state +
            "\" does nothing");
        return;
    }
    Highlight(highlight, false);
    if (framework::Draggable* drag = rod->CylinderDraggable.Get()) drag->Drop();
    if (engine::GameObject* object = rod->Rod()) object->SetActive(false);
    // Counts as charged from now on, though its effect shows after the wait.
    rod->IsCharged = true;
    if (engine::Animator* animator = cloth.Get()) {
        animator->SetEnabled(true);
        animator->Play(state, 0, 0.0f);
    }
    // Hands over an index, 1 for the second rod, because the vector could change during the wait
    // and leave a pointer dangling; the routine checks the index against the size.
    StartRoutine(
        RemoveChargedCylinderFromCloth(static_cast<std::size_t>(rod - _cylindersData.data()), cloth));
}

// cloth is taken by value: the coroutine keeps its own copy across the wait, where a reference
// could outlive its object.
engine::Routine ElectroscopeController::RemoveChargedCylinderFromCloth(std::size_t rodIndex,
                                                                       engine::Ref<engine::Animator> cloth) {
    SetEnableProperElectroscopeScript(false);
    co_await engine::WaitForSeconds{kRubSeconds};
    if (rodIndex < _cylindersData.size()) {
        const CylinderData& rod = _cylindersData[rodIndex];
        if (engine::GameObject* object = rod.Rod()) object->SetActive(true);
        rod.ShowChargeParticle(true);
    }
    if (engine::Animator* animator = cloth.Get()) {
        // The rubbed cloth's collider stays off from here; OnElectroscopeCharged gives the wool
        // its own back.
        SetClothCollider(animator, false);
        animator->SetEnabled(false);
    }
    ReleaseCarrier();
}

void ElectroscopeController::OnElectroscopeCharged() {
    if (!_isChargedElectroscopeType) return;
    CylinderData* rod = FindRodBeingWorkedOn(_cylindersData, _targetAR.Get());
    if (rod == nullptr) {
        engine::Log::Warning(
            "ElectroscopeController: the electroscope was charged with no rod dragged or carried");
        return;
    }
    // Set once a rod was found. From then on, picking up a charged plastic rod switches the
    // contact collider off, not on.
    _electroscopeIsCharged = true;
    if (framework::Draggable* drag = rod->CylinderDraggable.Get()) drag->Drop();
    // Back to uncharged, so that the next pick-up of a plastic rod lights the wool again.
    rod->IsCharged = false;
    rod->ShowChargeParticle(false);
    // The rub left this collider off; without it the zone could not fill for another rub.
    SetClothCollider(_woolClothAnimator.Get(), true);
    if (_chargeElectroscopeObjectiveID)
        framework::QuestEventManager::InvokeDoneTheQuestObjective(_chargeElectroscopeObjectiveID);
}

}  // namespace lab::electricity_optics
