/*
 * Keeps lemons, lamps and the lamp's glow in step with what the user drags. A drag first chooses a
 * place with one of the ParticleActive operations, a Place operation then fills the chosen place,
 * and a Drop operation ends the drag and clears the choice; placing after the drop does nothing.
 * Placing and removing change the counts first and call UpdateCircuit afterwards, because current
 * and glow are worked out from those counts. Several lemons can be in at once, but a new lamp
 * sends back the one already placed. _lemonsAndLampPlacedCount rises and falls with both kinds and
 * feeds the placement objective.
 */
#include "experiments/electricity_optics/lemon_circuit_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;
using framework::QuestEventManager;

}  // namespace

void LemonBatteryPlaceHolder::Describe(engine::Fields<LemonBatteryPlaceHolder>& f) {
    using L = LemonBatteryPlaceHolder;
    f.Field("LemonBatteryModel", &L::LemonBatteryModel);
    f.Field("Cable", &L::Cable);
    f.Field("LemonIsPlaced", &L::LemonIsPlaced);
    f.Field("DraggableLemonObject", &L::DraggableLemonObject);
    f.Field("PlaceholderParticleObject", &L::PlaceholderParticleObject);
    f.Field("PlaceCollider", &L::PlaceCollider);
    f.Field("ClickableColliderForReset", &L::ClickableColliderForReset);
}

// The battery model and its reset collider are shown while the place is filled, the cable and the
// draggable lemon while it is empty. The counts are not touched here, so a caller that changes the
// state must adjust them too.
void LemonBatteryPlaceHolder::SetPlaced(bool placed) {
    SetShown(LemonBatteryModel, placed);
    SetShown(Cable, !placed);
    LemonIsPlaced = placed;
    SetShown(DraggableLemonObject, !placed);
    SetShown(ClickableColliderForReset, placed);
}

void LemonBatteryPlaceHolder::SetColliderEnabled(bool enabled) const {
    if (engine::SphereCollider* collider = PlaceCollider.Get()) collider->SetEnabled(enabled);
}

void LemonCircuitController::Describe(engine::Fields<LemonCircuitController>& f) {
    using C = LemonCircuitController;
    f.Field("_placeLemonAndLampsObjectiveID", &C::_placeLemonAndLampsObjectiveID);
    f.Field("_changeLampObjectiveID", &C::_changeLampObjectiveID);
    f.Field("_lemonBatteryPlaceHolders", &C::_lemonBatteryPlaceHolders);
    f.Field("_lightBulbPlaceHolders", &C::_lightBulbPlaceHolders);
    f.Operation("SetLemonPlaceParticleActive", &C::SetLemonPlaceParticleActive);
    f.Operation("DropLemon", &C::DropLemon);
    f.Operation("PlaceLemon", &C::PlaceLemon);
    f.Operation("RemoveLemonFromPlace", &C::RemoveLemonFromPlace);
    f.Operation("SetLampPlaceParticleActive", &C::SetLampPlaceParticleActive);
    f.Operation("DropLamp", &C::DropLamp);
    f.Operation("PlaceLamp", &C::PlaceLamp);
    f.Operation("RemoveLampFromPlace", &C::RemoveLampFromPlace);
}

// The lemons act like cells in series: their voltages add up, so twice as many lemons drive twice
// the current through the same lamp. Only the first filled socket supplies the resistance, which
// fits the rule of one lamp at a time.
float LemonCircuitController::CalculateCurrentValue() const {
    if (_placedLampCount <= 0) return 0;
    const std::optional<std::size_t> socket = FindFirstPlacedSocket(_lightBulbPlaceHolders);
    if (!socket) return 0;
    const float ohms = _lightBulbPlaceHolders[*socket].LampResistence;
    // This guards the division below; a resistance of 0 would otherwise give an infinite current
    // and a negative one a current below 0.
    if (ohms <= 0) {
        engine::Log::Warning(
            "LemonCircuitController: the placed lamp's resistance is not above 0; no current");
        return 0;
    }
    return static_cast<float>(_placedLemonCount) * LEMON_VOLTAGE / ohms;
}

float LemonCircuitController::CalculateGlowIntensity(float current, float gamma) const {
    if (_placedLampCount <= 0 || _placedLemonCount <= 0) return 0;
    // The current is mapped to 0..1 between MIN_CURRENT and MAX_CURRENT, and values outside are
    // held at the ends. The power then bends the curve: halfway, 0.5 with a gamma of 2 gives 0.25.
    // Clamping first also keeps a negative base out of pow, which would return NaN for a
    // fractional gamma.
    const float c = engine::Mathf::Clamp01((current - MIN_CURRENT) / (MAX_CURRENT - MIN_CURRENT));
    return std::pow(c, gamma);
}

void LemonCircuitController::SetPlaceHoldersCollider(bool enabled) const {
    for (const LemonBatteryPlaceHolder& place : _lemonBatteryPlaceHolders) place.SetColliderEnabled(enabled);
}

void LemonCircuitController::UpdateLampGlowIntensity() const {
    if (_placedLampCount <= 0) return;
    TweenPlacedGlows(_lightBulbPlaceHolders, CalculateGlowIntensity(CalculateCurrentValue(), kGlowGamma),
                     kGlowSeconds);
}

// The glow update returns early when no lamp is placed, but the light states are still refreshed
// with a count of 0, so taking out the last lamp reaches them.
void LemonCircuitController::UpdateCircuit() const {
    UpdateLampGlowIntensity();
    UpdateLampLightsState(_lightBulbPlaceHolders, _placedLampCount);
}

// Called after a placement has raised the total, and not after a removal.
void LemonCircuitController::ReportPlacement() {
    if (IsNewHighestCount(_lemonsAndLampPlacedCount, _lemonsAndLampPlacedDoneQuestCount))
        QuestEventManager::InvokeDoneTheObjectiveWithDelay(_placeLemonAndLampsObjectiveID, 0);
}

void LemonCircuitController::SetLemonPlaceParticleActive(engine::GameObject* pickedLemon) {
    // All place colliders go off here and only the one belonging to the picked lemon comes back on
    // below, so a lemon can be dropped only at its own place.
    SetPlaceHoldersCollider(false);
    // One lemon drag at a time: a second pick is refused until DropLemon has cleared both fields.
    if (_currentLemonPlaceHolder || _pickedLemon) return;
    std::optional<std::size_t> place;
    // The null test keeps a null lemon from matching a place whose DraggableLemonObject is empty.
    for (std::size_t i = 0; i < _lemonBatteryPlaceHolders.size() && pickedLemon != nullptr; ++i)
        if (_lemonBatteryPlaceHolders[i].DraggableLemonObject.Get() == pickedLemon) {
            place = i;
            break;
        }
    if (!place) {
        // Remembering a lemon with no place would refuse every later lemon drag.
        engine::Log::Warning("LemonCircuitController: the dragged lemon has no place");
        return;
    }
    _pickedLemon = pickedLemon;
    _currentLemonPlaceHolder = place;
    const LemonBatteryPlaceHolder& current = _lemonBatteryPlaceHolders[*place];
    SetShown(current.PlaceholderParticleObject, true);
    current.SetColliderEnabled(true);
}

void LemonCircuitController::DropLemon() {
    // Raised before the check below, so it is sent even when no lemon drag is under way.
    EventManager::InvokeCooldownTriggerExit();
    if (!_currentLemonPlaceHolder) return;
    if (*_currentLemonPlaceHolder < _lemonBatteryPlaceHolders.size())
        SetShown(_lemonBatteryPlaceHolders[*_currentLemonPlaceHolder].PlaceholderParticleObject, false);
    _pickedLemon = nullptr;
    _currentLemonPlaceHolder.reset();
    // Undoes the narrowing to one collider made when the lemon was picked, ready for the next
    // drag.
    SetPlaceHoldersCollider(true);
}

void LemonCircuitController::PlaceLemon() {
    if (!_currentLemonPlaceHolder || *_currentLemonPlaceHolder >= _lemonBatteryPlaceHolders.size()) return;
    LemonBatteryPlaceHolder& place = _lemonBatteryPlaceHolders[*_currentLemonPlaceHolder];
    // A filled place is left alone; filling it twice would count one lemon as two and raise the
    // current.
    if (place.LemonIsPlaced) return;
    place.SetPlaced(true);
    DropDrag(place.DraggableLemonObject.Get());
    ++_placedLemonCount;
    ++_lemonsAndLampPlacedCount;
    UpdateCircuit();
    ReleaseDropZones();
    ReportPlacement();
}

void LemonCircuitController::RemoveLemonFromPlace(engine::GameObject* placedLemon) {
    if (placedLemon == nullptr) return;
    for (LemonBatteryPlaceHolder& place : _lemonBatteryPlaceHolders) {
        // The search goes by the battery model, the object shown while a lemon is in place; the
        // draggable lemon is hidden then.
        if (place.LemonBatteryModel.Get() != placedLemon) continue;
        // A place already empty gives nothing back: counting it again would leave the counts below 0.
        if (!place.LemonIsPlaced) return;
        place.SetPlaced(false);
        --_placedLemonCount;
        --_lemonsAndLampPlacedCount;
        UpdateCircuit();
        return;
    }
}

// Works like the lemon version, except that no colliders are switched: the lamp's socket is
// remembered and its particle shown.
void LemonCircuitController::SetLampPlaceParticleActive(engine::GameObject* pickedLamp) {
    if (_currentLampPlaceHolder || _pickedLamp) return;
    const std::optional<std::size_t> socket = FindSocketOfDraggableLamp(_lightBulbPlaceHolders, pickedLamp);
    if (!socket) {
        engine::Log::Warning("LemonCircuitController: the dragged lamp has no socket");
        return;
    }
    _pickedLamp = pickedLamp;
    _currentLampPlaceHolder = socket;
    _lightBulbPlaceHolders[*socket].ShowParticle(true);
}

void LemonCircuitController::DropLamp() {
    EventManager::InvokeCooldownTriggerExit();
    if (!_currentLampPlaceHolder) return;
    if (*_currentLampPlaceHolder < _lightBulbPlaceHolders.size())
        _lightBulbPlaceHolders[*_currentLampPlaceHolder].ShowParticle(false);
    _pickedLamp = nullptr;
    _currentLampPlaceHolder.reset();
}

// Empties the first filled socket and takes it off both counts, or returns false and changes
// nothing when none is filled. The circuit is not updated here, so callers must do it; a swap in
// PlaceLamp thus updates it once, with the new lamp in.
bool LemonCircuitController::ReturnPlacedLamp() {
    const std::optional<std::size_t> placed = FindFirstPlacedSocket(_lightBulbPlaceHolders);
    if (!placed) return false;
    _lightBulbPlaceHolders[*placed].SetPlaced(false);
    --_placedLampCount;
    --_lemonsAndLampPlacedCount;
    return true;
}

void LemonCircuitController::PlaceLamp() {
    if (!_currentLampPlaceHolder || *_currentLampPlaceHolder >= _lightBulbPlaceHolders.size()) return;
    // The old lamp goes back before the new one is counted, so a swap leaves the total level: two
    // lemons and a lamp go from 3 to 2 and back to 3.
    if (_placedLampCount > 0) ReturnPlacedLamp();
    LightBulbPlaceHolder& socket = _lightBulbPlaceHolders[*_currentLampPlaceHolder];
    socket.SetPlaced(true);
    DropDrag(socket.DraggableLampObject.Get());
    ++_placedLampCount;
    ++_lemonsAndLampPlacedCount;
    UpdateCircuit();
    ReleaseDropZones();
    ReportPlacement();
    // Sent for each lamp placed, the first one included, whereas ReportPlacement depends on the
    // total.
    QuestEventManager::InvokeDoneTheObjectiveWithDelay(_changeLampObjectiveID, 0);
}

void LemonCircuitController::RemoveLampFromPlace() {
    // The count is tested first, so with no lamp counted ReturnPlacedLamp is not called and
    // nothing changes.
    if (_placedLampCount <= 0 || !ReturnPlacedLamp()) return;
    UpdateCircuit();
}

}  // namespace lab::electricity_optics
