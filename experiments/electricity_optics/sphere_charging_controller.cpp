/*
 * Drives the lesson as a chain of operations called from outside: pick-up, rub, mounting, then the
 * two sliders. Two routines carry the timed parts, the return from the cloth and the delayed
 * opening of the second slider. The steps are linked by what they switch on: the return enables
 * the mount that Start closed, mounting raises the first slider's channel, and a near stand leads
 * to the second one. The order is therefore kept by the scene's enabled parts, while the
 * operations themselves check just their references.
 */
#include "experiments/electricity_optics/sphere_charging_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/cylinder_data.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;

void Report(const std::shared_ptr<framework::ObjectiveID>& objective) {
    framework::QuestEventManager::InvokeDoneTheQuestObjective(objective);
}

// The local position keeps x and y; z goes `offset` past the base along the rail.
void SlideAlongZ(engine::Transform& rail, float base, float offset) {
    engine::Vector3 position = rail.localPosition();
    // The offset is added to a fixed base and not to the current z, so repeated slider calls do
    // not add up.
    position.z = base + offset;
    rail.SetLocalPosition(position);
}

}  // namespace

void SphereChargingController::Describe(engine::Fields<SphereChargingController>& f) {
    using C = SphereChargingController;
    f.Field("_mainCtlinderRoot", &C::_mainCtlinderRoot);
    f.Field("_3dObjectRoot", &C::_3dObjectRoot);
    f.Field("_cilinderInitialTransform", &C::_cilinderInitialTransform);
    f.Field("_mainCtlinderRootcollider", &C::_mainCtlinderRootcollider);
    f.Field("_mainCylinder", &C::_mainCylinder);
    f.Field("_mainCylinderDraggable", &C::_mainCylinderDraggable);
    f.Field("_clothHighlight", &C::_clothHighlight);
    f.Field("_setSlider1ActiveEvent", &C::_setSlider1ActiveEvent);
    f.Field("_setSlider2ActiveEvent", &C::_setSlider2ActiveEvent);
    f.Field("_clothCooldown", &C::_clothCooldown);
    f.Field("_mainCtlinderRail", &C::_mainCtlinderRail);
    f.Field("_sphereRail", &C::_sphereRail);
    f.Field("_maxMainCtlinder", &C::_maxMainCtlinder);
    f.Field("_minMainCtlinder", &C::_minMainCtlinder);
    f.Field("_maxSphere", &C::_maxSphere);
    f.Field("_minSphere", &C::_minSphere);
    f.Field("_clothMover", &C::_clothMover);
    f.Field("_standHighlighter", &C::_standHighlighter);
    f.Field("_attachCylinderToStandObjectiveID", &C::_attachCylinderToStandObjectiveID);
    f.Field("_moveStandObjectiveID", &C::_moveStandObjectiveID);
    f.Field("_moveSphereObjectiveID", &C::_moveSphereObjectiveID);
    f.Field("mainCtlinderNearEvent", &C::mainCtlinderNearEvent);
    f.Field("sphereFarEvent", &C::sphereFarEvent);
    f.Operation("OnCylinderPickedUp", &C::OnCylinderPickedUp);
    f.Operation("OnCylinderDrop", &C::OnCylinderDrop);
    f.Operation("RubCylinderToCloth", &C::RubCylinderToCloth);
    f.Operation("AttachCylinderToStand", &C::AttachCylinderToStand);
    f.Operation("Main_Ctlinder_Movemet", &C::Main_Ctlinder_Movemet);
    f.Operation("SphereAMovement", &C::SphereAMovement);
}

// The pairs are tested in the order written and the search stops at the first unset one, so a call
// logs at most one warning even if several references are missing.
bool SphereChargingController::Has(const char* operation,
                                   std::initializer_list<std::pair<const char*, bool>> references) const {
    for (const auto& [field, set] : references) {
        if (set) continue;
        engine::Log::Warning(std::string("SphereChargingController: ") + operation + " needs " + field +
                             "; nothing is done");
        return false;
    }
    return true;
}

void SphereChargingController::Start() {
    if (!Has("the start", {{"_mainCtlinderRoot", bool(_mainCtlinderRoot)},
                           {"_mainCtlinderRootcollider", bool(_mainCtlinderRootcollider)},
                           {"_sphereRail", bool(_sphereRail)}}))
        return;
    // The mount stays closed until ReturnChargedCylinder enables both parts, so an uncharged rod
    // finds it switched off.
    _mainCtlinderRoot->SetEnabled(false);
    _mainCtlinderRootcollider->SetEnabled(false);
    // Taken once, before a slider has moved the sphere; SphereAMovement measures its offsets from
    // here.
    _basePositionSphere = _sphereRail->localPosition();
}

void SphereChargingController::OnCylinderPickedUp() {
    // The charge is tested first, so picking up a charged rod neither lights the cloth nor warns
    // about a missing highlight.
    if (_cylinderIsCharged || !Has("the pick-up", {{"_clothHighlight", bool(_clothHighlight)}})) return;
    _clothHighlight->DoHighlight();
}

void SphereChargingController::OnCylinderDrop() {
    if (!Has("the drop", {{"_clothHighlight", bool(_clothHighlight)}})) return;
    _clothHighlight->UndoHighlight();
    ReleaseCarrier();
}

// Shared by the rub and the return, so that the rub does not start with a reference missing that
// its second half will need.
bool SphereChargingController::HasRubbedReferences(const char* operation) const {
    return Has(operation, {{"_mainCylinder", bool(_mainCylinder)},
                           {"_mainCylinderDraggable", bool(_mainCylinderDraggable)},
                           {"_clothMover", bool(_clothMover)},
                           {"_clothCooldown", bool(_clothCooldown)},
                           {"_mainCtlinderRoot", bool(_mainCtlinderRoot)},
                           {"_mainCtlinderRootcollider", bool(_mainCtlinderRootcollider)},
                           {"_3dObjectRoot", bool(_3dObjectRoot)},
                           {"_cilinderInitialTransform", bool(_cilinderInitialTransform)},
                           {"_clothHighlight", bool(_clothHighlight)},
                           {"_standHighlighter", bool(_standHighlighter)}});
}

void SphereChargingController::RubCylinderToCloth() {
    // The return after the rub needs its references as much as the rub does.
    if (!HasRubbedReferences("the rub")) return;
    _clothHighlight->UndoHighlight();
    // The rod cannot be dragged while the cloth has it; ReturnChargedCylinder enables dragging
    // again.
    _mainCylinderDraggable->SetEnabled(false);
    MoveBetweenLocalPoints& mover = *_clothMover;
    // This only prepares the mover. The rod becomes its child later, in the mover's own update,
    // and not during this call.
    mover.enableAttachOnReach = true;
    mover.attachTarget = _mainCylinder;
    mover.isAttached = true;
    EventManager::InvokeDropDragWithCamera();
    // The camera stays held for the whole rub and is given back as the last step of the return.
    EventManager::InvokeCameraCanDrag(false);
    StartRoutine(ReturnChargedCylinder());
}

engine::Routine SphereChargingController::ReturnChargedCylinder() {
    co_await engine::WaitForSeconds{kRubSeconds};
    // Checked again because scene objects can be destroyed during the wait; the references found
    // at the start of the rub may be gone by now.
    if (!HasRubbedReferences("the return from the cloth")) co_return;
    _mainCtlinderRoot->SetEnabled(true);
    _mainCtlinderRootcollider->SetEnabled(true);
    _mainCylinderDraggable->SetEnabled(true);
    _clothCooldown->SetEnabled(false);
    MoveBetweenLocalPoints& mover = *_clothMover;
    // The mover gives up its target before the rod gets its new parent, so it no longer holds a
    // claim on the rod when the pose is set.
    mover.isAttached = false;
    mover.enableAttachOnReach = false;
    mover.attachTarget = nullptr;
    _mainCylinder->SetParent(_3dObjectRoot.Get(), true);
    // Position and rotation are world values, so the rod lands on the start pose wherever
    // _3dObjectRoot stands.
    _mainCylinder->SetPositionAndRotation(_cilinderInitialTransform->position(),
                                          _cilinderInitialTransform->rotation());
    // From here on OnCylinderPickedUp leaves the cloth's light off.
    _cylinderIsCharged = true;
    _standHighlighter->DoHighlight();
    EventManager::InvokeCameraCanDrag(true);
}

void SphereChargingController::AttachCylinderToStand() {
    if (!Has("the mounting", {{"_mainCylinder", bool(_mainCylinder)},
                              {"_mainCylinderDraggable", bool(_mainCylinderDraggable)},
                              {"_mainCtlinderRoot", bool(_mainCtlinderRoot)},
                              {"_setSlider1ActiveEvent", bool(_setSlider1ActiveEvent)},
                              {"_standHighlighter", bool(_standHighlighter)}}))
        return;
    // Drop comes before the disable so that a drag still in progress is ended and not left open on
    // a disabled component.
    _mainCylinderDraggable->Drop();
    _mainCylinderDraggable->SetEnabled(false);
    _mainCylinder->SetParent(&_mainCtlinderRoot->transform(), true);
    _mainCylinder->SetLocalPosition(engine::Vector3::zero());
    // Read right after the rod was zeroed on the mount, so this base is zero and the stand's z is
    // the slider's interpolated value itself.
    _basePositionMainCtlinder = _mainCylinder->localPosition();
    _setSlider1ActiveEvent->Raise(true);
    _standHighlighter->UndoHighlight();
    Report(_attachCylinderToStandObjectiveID);
    EventManager::InvokeDropDragWithCamera();
    EventManager::InvokeCameraCanDrag(false);
}

void SphereChargingController::Main_Ctlinder_Movemet(float sliderValue) {
    if (!Has("the stand's slider", {{"_mainCtlinderRail", bool(_mainCtlinderRail)}})) return;
    // With limits 0.2 and 1.2, a slider at 0.95 puts the stand at z = 0.2 + 0.95 * 1.0 = 1.15.
    SlideAlongZ(
        *_mainCtlinderRail, _basePositionMainCtlinder.z,
        _minMainCtlinder + engine::Mathf::Clamp01(sliderValue) * (_maxMainCtlinder - _minMainCtlinder));
    if (sliderValue <= kNear) return;
    mainCtlinderNearEvent.Invoke();
    // No earlier wait is cancelled or looked for, so two near calls one second apart raise the
    // second slider's channel twice, one second apart.
    StartRoutine(OpenSecondSlider());
    Report(_moveStandObjectiveID);
}

engine::Routine SphereChargingController::OpenSecondSlider() {
    co_await engine::WaitForSeconds{kSecondSliderDelay};
    // The channel is checked after the wait, when it is needed; without it the near event and the
    // objective have still gone out.
    if (Has("switching the sphere's slider on", {{"_setSlider2ActiveEvent", bool(_setSlider2ActiveEvent)}}))
        _setSlider2ActiveEvent->Raise(true);
}

void SphereChargingController::SphereAMovement(float sliderValue) {
    if (!Has("the sphere's slider", {{"_sphereRail", bool(_sphereRail)}})) return;
    // For a sphere that started at z = 1 with limits 0 and 2, a slider at 0.2 gives 1 + 0.4 = 1.4.
    SlideAlongZ(*_sphereRail, _basePositionSphere.z,
                _minSphere + engine::Mathf::Clamp01(sliderValue) * (_maxSphere - _minSphere));
    // A slider at exactly 0.1 moves the sphere but does not count as far.
    if (sliderValue <= kFar) return;
    sphereFarEvent.Invoke();
    Report(_moveSphereObjectiveID);
}

}  // namespace lab::electricity_optics
