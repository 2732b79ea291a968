/*
 * Runs the lesson from pick-up, drop, rub, hang and remove calls, which look up a rod in
 * _cylindersData and then switch colliders, highlights, cloth movers and the string. A rub
 * continues in a routine that ends by marking the rod charged, and that flag decides what the next
 * pick-up does. A charged pick-up can give the string a target to react to; Update measures the
 * distance to it and reports, and a drop takes the target away. _standIsFilled, _hangedCylinder
 * and the rod's IsHangedFromStand describe one state, so HangCylinder and ClearHanging change them
 * together.
 */
#include "experiments/electricity_optics/electric_charge_effect_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;

void Warn(const std::string& what) {
    engine::Log::Warning("ElectricChargeEffectController: " + what);
}

void Report(const std::shared_ptr<framework::ObjectiveID>& objective) {
    framework::QuestEventManager::InvokeDoneTheQuestObjective(objective);
}

}  // namespace

// Run-time state such as _standIsFilled, _targetAR and _hangedCylinder is not listed here; it
// starts from the defaults in the class.
void ElectricChargeEffectController::Describe(engine::Fields<ElectricChargeEffectController>& f) {
    using C = ElectricChargeEffectController;
    f.Field("_newDragWithCamera", &C::_newDragWithCamera);
    f.Field("_woolenClothHighlight", &C::_woolenClothHighlight);
    f.Field("_plasticClothHighlight", &C::_plasticClothHighlight);
    f.Field("_woolenClothMover", &C::_woolenClothMover);
    f.Field("_plasticClothMover", &C::_plasticClothMover);
    f.Field("_cylindersData", &C::_cylindersData);
    f.Field("_clothColliders", &C::_clothColliders);
    f.Field("_mainParent", &C::_mainParent);
    f.Field("_standHighlight", &C::_standHighlight);
    f.Field("_standCollider", &C::_standCollider);
    f.Field("_stringController", &C::_stringController);
    f.Field("_standCooldowns", &C::_standCooldowns);
    f.Field("_hangCylinderObjectiveID", &C::_hangCylinderObjectiveID);
    f.Field("_chargeCylindersObjectiveID", &C::_chargeCylindersObjectiveID);
    f.Field("_moveCylindersToHangedCylinderObjectiveID", &C::_moveCylindersToHangedCylinderObjectiveID);
    f.Operation("OnGlassCylinderPickup", &C::OnGlassCylinderPickup);
    f.Operation("OnPlasticCylinderPickup", &C::OnPlasticCylinderPickup);
    f.Operation("OnGlassCylinderDrop", &C::OnGlassCylinderDrop);
    f.Operation("OnPlasticCylinderDrop", &C::OnPlasticCylinderDrop);
    f.Operation("RubToWoolenCloth", &C::RubToWoolenCloth);
    f.Operation("RubToPlasticCloth", &C::RubToPlasticCloth);
    f.Operation("HangCylinder", &C::HangCylinder);
    f.Operation("RemoveCylinderFromStand", &C::RemoveCylinderFromStand);
}

// Each Add here needs its Remove in OnDisable. The handlers just store values: the carried object,
// which Rub reads, and the two view flags behind Taps().
void ElectricChargeEffectController::OnEnable() {
    using C = ElectricChargeEffectController;
    EventManager::DragWithCameraTargetChanged.Add(this, &C::OnDragWithCameraTargetChanged);
    EventManager::isARMode.Add(this, &C::OnIsARMode);
    EventManager::isCubeARMode.Add(this, &C::OnIsCubeMode);
}

void ElectricChargeEffectController::OnDisable() {
    using C = ElectricChargeEffectController;
    EventManager::DragWithCameraTargetChanged.Remove(this, &C::OnDragWithCameraTargetChanged);
    EventManager::isARMode.Remove(this, &C::OnIsARMode);
    EventManager::isCubeARMode.Remove(this, &C::OnIsCubeMode);
}

CylinderData* ElectricChargeEffectController::HangedCylinderData() {
    // Checked on each call, so that -1 (none hangs) and an index past the end of a shortened
    // vector both give null.
    if (_hangedCylinder < 0 || _hangedCylinder >= static_cast<int>(_cylindersData.size())) return nullptr;
    return &_cylindersData[static_cast<std::size_t>(_hangedCylinder)];
}

bool ElectricChargeEffectController::CheckCylinderIsCharged(const framework::Draggable* draggable) {
    const CylinderData* rod = FindRodDraggedBy(_cylindersData, draggable);
    return rod != nullptr && rod->IsCharged;
}

// Switches the colliders of all listed cloths, not just of the one that suits the rod in hand.
void ElectricChargeEffectController::SetClothCollidersEnable(bool state) const {
    for (const engine::Ref<engine::BoxCollider>& collider : _clothColliders)
        if (engine::BoxCollider* c = collider.Get()) c->SetEnabled(state);
}

void ElectricChargeEffectController::SetAllCylindersDraggable(bool state) {
    // In the AR and cube views this changes nothing, whichever state is asked for.
    if (Taps()) return;
    for (const CylinderData& rod : _cylindersData)
        if (framework::Draggable* drag = rod.CylinderDraggable.Get();
            drag != nullptr && !rod.IsHangedFromStand)
            drag->SetEnabled(state);
}

void ElectricChargeEffectController::OnGlassCylinderPickup(framework::Draggable* pickedUpCylinder) {
    Pickup(pickedUpCylinder, true);
}

void ElectricChargeEffectController::OnPlasticCylinderPickup(framework::Draggable* pickedUpCylinder) {
    Pickup(pickedUpCylinder, false);
}

// Prepares the scene for the rod in hand: an uncharged rod is shown its cloth, a charged one
// either the empty stand or, when something hangs, the string as its partner. `glass` comes from
// the operation called, and it is this value, not rod->IsGlass, that is compared with the hanging
// rod's material.
void ElectricChargeEffectController::Pickup(framework::Draggable* picked, bool glass) {
    CylinderData* rod = FindRodDraggedBy(_cylindersData, picked);
    if (rod == nullptr) {
        Warn("the picked-up object is none of the lesson's rods");
        return;
    }
    if (glass && Taps()) rod->SetClickable(true);
    if (rod->IsCharged) {
        SetClothCollidersEnable(false);
        StringController* string = _stringController.Get();
        // The string's attachTarget, not _standIsFilled, decides here: after a removal the string
        // may hold the carried rod while the stand already counts as empty.
        if (string == nullptr || !string->attachTarget) {
            SwitchCollider(_standCollider, true);
            Highlight(_standHighlight, true);
            return;
        }
        SwitchCollider(_standCollider, false);
        // The hanging rod: the one hung from the stand, or the one the string was handed on removal.
        const CylinderData* hanging = HangedCylinderData();
        if (hanging == nullptr) hanging = FindRodOf(_cylindersData, &string->attachTarget->gameObject());
        string->target = &picked->transform();
        // Glass near glass or plastic near plastic gives StayAway, glass near plastic GoToTarget.
        // If the string holds something that is none of the rods, the result is GoToTarget too.
        string->targetReactionMode = hanging != nullptr && hanging->IsGlass == glass
                                         ? TargetReactionMode::StayAway
                                         : TargetReactionMode::GoToTarget;
        string->enableTargetReaction = true;
    } else {
        SwitchCollider(_standCollider, false);
        Highlight(glass ? _plasticClothHighlight : _woolenClothHighlight, true);
        SetClothCollidersEnable(true);
    }
    if (!glass && Taps()) rod->SetClickable(true);
    EventManager::InvokeCameraCanDrag(false);
}

void ElectricChargeEffectController::OnGlassCylinderDrop() {
    Drop(_plasticClothHighlight);
}

void ElectricChargeEffectController::OnPlasticCylinderDrop() {
    Drop(_woolenClothHighlight);
}

void ElectricChargeEffectController::Drop(const engine::Ref<framework::Object3DHighlighter>& clothHighlight) {
    Highlight(clothHighlight, false);
    SwitchCollider(_standCollider, false);
    Highlight(_standHighlight, false);
    if (StringController* string = _stringController.Get()) {
        // Turning the reaction off also stops the distance check in Update, so a rod left lying
        // near the string is not reported.
        string->enableTargetReaction = false;
        string->target = nullptr;
    }
}

void ElectricChargeEffectController::RubToWoolenCloth() {
    Rub(_woolenClothHighlight, _woolenClothMover, "woolen");
}

void ElectricChargeEffectController::RubToPlasticCloth() {
    Rub(_plasticClothHighlight, _plasticClothMover, "plastic");
}

void ElectricChargeEffectController::Rub(const engine::Ref<framework::Object3DHighlighter>& clothHighlight,
                                         const engine::Ref<MoveBetweenLocalPoints>& clothMover,
                                         const char* cloth) {
    CylinderData* rod = FindRodBeingWorkedOn(_cylindersData, _targetAR.Get());
    if (rod == nullptr || rod->Rod() == nullptr) {
        Warn(std::string("no rod is being dragged or carried; the rub on the ") + cloth +
             " cloth does nothing");
        return;
    }
    MoveBetweenLocalPoints* mover = clothMover.Get();
    if (mover == nullptr) {
        Warn(std::string("the ") + cloth + " cloth has no mover; the rub does nothing");
        return;
    }
    Highlight(clothHighlight, false);
    mover->attachTarget = &rod->Rod()->transform();
    mover->enableAttachOnReach = true;
    SetAllCylindersDraggable(false);
    // The rod travels as its index, 2 for the third entry, and is looked up again after the wait;
    // a pointer would dangle if the vector were reallocated meanwhile.
    StartRoutine(
        RemoveChargedCylinderFromCloth(static_cast<std::size_t>(rod - _cylindersData.data()), clothMover));
}

// The second half of a rub, run once the wait is over. `mover` is taken by value so that the
// coroutine's frame keeps its own copy across the suspension; a reference parameter could outlive
// what it refers to.
engine::Routine ElectricChargeEffectController::RemoveChargedCylinderFromCloth(
    std::size_t rodIndex, engine::Ref<MoveBetweenLocalPoints> mover) {
    co_await engine::WaitForSeconds{kRubSeconds};
    // The cloth is released before the rod is checked, so it does not stay set to attach when the
    // rod has gone.
    if (MoveBetweenLocalPoints* m = mover.Get()) {
        m->enableAttachOnReach = false;
        m->attachTarget = nullptr;
    }
    if (rodIndex >= _cylindersData.size() || _cylindersData[rodIndex].Rod() == nullptr) co_return;
    CylinderData& rod = _cylindersData[rodIndex];
    engine::Transform& rodTransform = rod.Rod()->transform();
    // While on the cloth the rod can be a child of the mover's object, so it goes back under
    // _mainParent before it is dropped.
    rodTransform.SetParent(_mainParent.Get(), true);
    rodTransform.SetRotation(engine::Quaternion::identity());
    if (framework::Draggable* drag = rod.CylinderDraggable.Get()) {
        if (!Taps()) drag->SetEnabled(true);
        drag->Drop();
    }
    rod.PlayChargeParticle();
    SetAllCylindersDraggable(true);
    rod.IsCharged = true;
    Report(_chargeCylindersObjectiveID);
    if (!_standIsFilled) SwitchCollider(_standCollider, true);
    ReleaseCarrier();
}

void ElectricChargeEffectController::HangCylinder() {
    if (_standIsFilled) return;
    engine::GameObject* inZone = nullptr;
    // The first zone that holds an object wins, even if that object turns out to be no rod; later
    // zones are then not tried.
    for (const engine::Ref<framework::Cooldown>& zone : _standCooldowns) {
        if (const framework::Cooldown* z = zone.Get(); z != nullptr && z->GetTriggeredObject() != nullptr) {
            inZone = z->GetTriggeredObject();
            break;
        }
    }
    if (inZone == nullptr) return;
    CylinderData* rod = FindRodOf(_cylindersData, inZone);
    if (rod == nullptr) {
        Warn("the stand's zone holds " + inZone->name() + ", none of the lesson's rods");
        return;
    }
    StringController* string = _stringController.Get();
    if (string == nullptr) {
        Warn("there is no string to hang " + inZone->name() + " from");
        return;
    }
    // Not null here: FindRodOf matched the object through Rod(), which takes it from this same
    // component.
    framework::Draggable* drag = rod->CylinderDraggable.Get();
    // The flag is cleared without calling Drop(), because a dropped rod returns to its start and
    // this one has to stay for the string to take.
    drag->SetIsDragging(false);
    string->attachTarget = &inZone->transform();
    string->enableAttachOnReach = true;
    drag->SetEnabled(false);

    _standIsFilled = true;
    rod->IsHangedFromStand = true;
    rod->SetClickable(true);
    _hangedCylinder = static_cast<int>(rod - _cylindersData.data());
    SwitchCollider(_standCollider, false);
    inZone->transform().SetParent(_mainParent.Get(), true);

    if (framework::NewDragWithCamera* carrier = _newDragWithCamera.Get()) carrier->SetTargetNull();
    EventManager::InvokeCameraCanDrag(true);
    Report(_hangCylinderObjectiveID);
}

void ElectricChargeEffectController::Update() {
    if (HangedCylinderData() == nullptr) return;
    const StringController* string = _stringController.Get();
    if (string == nullptr || !string->enableTargetReaction) return;
    const engine::Transform* target = string->target.Get();
    const engine::Transform* end = string->endPoint.Get();
    if (target == nullptr || end == nullptr) return;
    // The comparison is strict, so a rod at exactly triggerDistance is not reported. The mode
    // chosen in Pickup doubles as the record of like or unlike charges.
    if (engine::Vector3::Distance(end->position(), target->position()) < string->triggerDistance)
        RegisterChargeProximity(string->targetReactionMode == TargetReactionMode::StayAway);
}

// Update calls this on each frame the rod is close, so a flag per kind of charge keeps it from
// reporting again. Both kinds report the same objective: like charges and then unlike charges make
// two reports in all.
void ElectricChargeEffectController::RegisterChargeProximity(bool isSameCharge) {
    const CylinderData* hanging = HangedCylinderData();
    if (hanging == nullptr || !hanging->IsCharged) return;
    bool& observed = isSameCharge ? _likeChargeProximityObserved : _oppositeChargeProximityObserved;
    if (observed) return;
    observed = true;
    Report(_moveCylindersToHangedCylinderObjectiveID);
}

// Expects a rod whose Rod() is not null; the calls in RemoveCylinderFromStand pass one found by
// FindRodOf, which matches on that object.
void ElectricChargeEffectController::PutBack(CylinderData& rod) const {
    engine::Transform& rodTransform = rod.Rod()->transform();
    rodTransform.SetParent(_mainParent.Get(), true);
    if (framework::Draggable* drag = rod.CylinderDraggable.Get()) drag->BackToStartPos();
    rodTransform.SetRotation(engine::Quaternion::identity());
    rod.SetClickable(false);
}

void ElectricChargeEffectController::ClearHanging(CylinderData& rod) {
    _standIsFilled = false;
    rod.IsHangedFromStand = false;
    _hangedCylinder = -1;
    SwitchCollider(_standCollider, true);
}

// Handles two cases. With the stand filled and the string holding something, the hanging rod goes
// back to the table and the string takes over the carried object, if there is one. Otherwise the
// carried rod itself is put back, and only then is the drop event raised.
void ElectricChargeEffectController::RemoveCylinderFromStand() {
    StringController* string = _stringController.Get();
    engine::GameObject* carried = nullptr;
    if (const framework::NewDragWithCamera* carrier = _newDragWithCamera.Get())
        carried = carrier->GetTarget();

    if (_standIsFilled && string != nullptr && string->attachTarget) {
        // Has to come before attachTarget is overwritten below, since the rod to take off is found
        // through it.
        CylinderData* rod = FindRodOf(_cylindersData, &string->attachTarget->gameObject());
        if (rod == nullptr) {
            Warn("the string holds none of the lesson's rods; nothing is taken off the stand");
            return;
        }
        // The string takes over what the carrier brings, or is left empty.
        string->enableAttachOnReach = carried != nullptr;
        string->attachTarget = carried != nullptr ? &carried->transform() : nullptr;
        if (framework::Draggable* drag = rod->CylinderDraggable.Get(); drag != nullptr && !Taps())
            drag->SetEnabled(true);
        PutBack(*rod);
        // The stand counts as empty from here even if the string was just handed the carried rod.
        // A further call while the carrier still holds that rod therefore takes the second case
        // and puts it back.
        ClearHanging(*rod);
        return;
    }

    CylinderData* rod = FindRodOf(_cylindersData, carried);
    if (rod == nullptr) {
        Warn("nothing hangs and the carrier holds none of the lesson's rods");
        return;
    }
    PutBack(*rod);
    ClearHanging(*rod);
    EventManager::InvokeDropDragWithCamera();
}

}  // namespace lab::electricity_optics
