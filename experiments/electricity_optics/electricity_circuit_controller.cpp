/*
 * Drag, drop and click calls change a few counts and a switch flag here, and the board is then
 * redrawn from those values. Placing or removing an item changes its own count and the shared
 * total together before UpdateCircuit recomputes the ammeter, the glow and the light groups. A
 * drag is remembered between calls, so SetPickedBattery has to come before PlaceBattery, and
 * SetLampPlaceParticleActive before PlaceLamp. Both placing methods end by offering the new total
 * to the quest, while the removing ones do not.
 */
#include "experiments/electricity_optics/electricity_circuit_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

using framework::QuestEventManager;

}  // namespace

// Only the scene references, the objective IDs and the callable operations are registered. The
// counts, the switch flag and the drag state are left out and begin at their in-class defaults.
void ElectricityCircuitController::Describe(engine::Fields<ElectricityCircuitController>& f) {
    using C = ElectricityCircuitController;
    f.Field("_ammeterCanvas", &C::_ammeterCanvas);
    f.Field("_switchObject", &C::_switchObject);
    f.Field("_ammeterText", &C::_ammeterText);
    f.Field("_batteryHolderBatteries", &C::_batteryHolderBatteries);
    f.Field("_availableBatteries", &C::_availableBatteries);
    f.Field("_lightBulbPlaceHolders", &C::_lightBulbPlaceHolders);
    f.Field("_placeLampsAndBatteriesObjectiveID", &C::_placeLampsAndBatteriesObjectiveID);
    f.Field("_enableSwtichObjectiveID", &C::_enableSwtichObjectiveID);
    f.Operation("SetPickedBattery", &C::SetPickedBattery);
    f.Operation("PlaceBattery", &C::PlaceBattery);
    f.Operation("ResetBattery", &C::ResetBattery);
    f.Operation("SetLampPlaceParticleActive", &C::SetLampPlaceParticleActive);
    f.Operation("DropLamp", &C::DropLamp);
    f.Operation("PlaceLamp", &C::PlaceLamp);
    f.Operation("RemoveLampFromPlace", &C::RemoveLampFromPlace);
    f.Operation("SwitchClicked", &C::SwitchClicked);
}

void ElectricityCircuitController::Start() {
    SetShown(_ammeterCanvas, false);
}

float ElectricityCircuitController::CalculateCurrentValue() const {
    if (_placedLampCount <= 0) return 0;
    return static_cast<float>(_placedBatteriesCount) * kBatteryVolts / static_cast<float>(_placedLampCount);
}

float ElectricityCircuitController::CalculateGlowIntensity(float current) {
    // Linear between the two limits: 1.5 A gives 0.75 / 5.25 = 0.142857. One battery across two
    // lamps gives exactly 0.75 A, so the ammeter reads a current while the lamps stay at 0.
    return engine::Mathf::Clamp01((current - MIN_CURRENT) / (MAX_CURRENT - MIN_CURRENT));
}

// Only switches models on, from index 0 upwards. Hiding one again is left to ResetBattery.
void ElectricityCircuitController::UpdateBatteryHolderVisuals(int count) const {
    const int models = static_cast<int>(_batteryHolderBatteries.size());
    if (count > models)
        engine::Log::Warning("ElectricityCircuitController: " + std::to_string(count) +
                             " batteries placed but the holder shows " + std::to_string(models));
    for (int i = 0; i < std::min(count, models); ++i) SetShown(_batteryHolderBatteries[i], true);
}

void ElectricityCircuitController::UpdateAmmeterText() {
    if (_placedLampCount <= 0 || !_switchIsOn) {
        SetShown(_ammeterCanvas, false);
        return;
    }
    SetShown(_ammeterCanvas, true);
    if (engine::Text* text = _ammeterText.Get()) text->SetText(engine::ToString(CalculateCurrentValue()));
}

void ElectricityCircuitController::UpdateLampGlowIntensity() const {
    // CalculateCurrentValue ignores the switch, so the open case has to be forced to 0 here.
    const float target = _switchIsOn ? CalculateGlowIntensity(CalculateCurrentValue()) : 0.0f;
    TweenPlacedGlows(_lightBulbPlaceHolders, target, 0);
}

// Call it after the counts have changed, since all three steps depend on them. The light groups
// follow the lamp count and not the switch, which is why SwitchClicked skips that last step.
void ElectricityCircuitController::UpdateCircuit() {
    UpdateAmmeterText();
    UpdateLampGlowIntensity();
    UpdateLampLightsState(_lightBulbPlaceHolders, _placedLampCount);
}

// If the total goes 3, 2, 3, the second 3 is no new peak, and the next report comes at 4.
void ElectricityCircuitController::ReportPlacement() {
    if (IsNewHighestCount(_batteriesAndLampPlacedCount, _batteryAndLampPlacedDoneQuestCount))
        QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(_placeLampsAndBatteriesObjectiveID, 0);
}

void ElectricityCircuitController::SetPickedBattery(engine::GameObject* battery) {
    _pickedBattery = battery;
}

void ElectricityCircuitController::PlaceBattery() {
    engine::GameObject* battery = _pickedBattery.Get();
    if (battery == nullptr) return;
    ++_placedBatteriesCount;
    ++_batteriesAndLampPlacedCount;
    DropDrag(battery);
    // The loose battery is hidden rather than destroyed, because ResetBattery looks for an
    // inactive one to give back.
    battery->SetActive(false);
    UpdateBatteryHolderVisuals(_placedBatteriesCount);
    // Forgetting the pick makes a repeated call return early, so one pick cannot be counted twice.
    _pickedBattery = nullptr;
    UpdateCircuit();
    ReleaseDropZones();
    ReportPlacement();
}

void ElectricityCircuitController::ResetBattery() {
    if (_placedBatteriesCount <= 0) return;
    const auto last = static_cast<std::size_t>(_placedBatteriesCount - 1);
    // With six placed and five models, last is 5 and no model is hidden. The next reset has last =
    // 4 and hides the fifth model.
    if (last < _batteryHolderBatteries.size()) SetShown(_batteryHolderBatteries[last], false);
    --_placedBatteriesCount;
    --_batteriesAndLampPlacedCount;
    // Gives back the first inactive battery in list order, which need not be the one placed last.
    for (const engine::Ref<engine::GameObject>& battery : _availableBatteries) {
        engine::GameObject* b = battery.Get();
        if (b == nullptr || b->activeSelf()) continue;
        b->SetActive(true);
        break;
    }
    UpdateCircuit();
}

void ElectricityCircuitController::SetLampPlaceParticleActive(engine::GameObject* pickedLamp) {
    // This runs before the checks below, so a drag refused because another is current still leaves
    // every socket collider off until DropLamp ends the current one.
    SetSocketCollidersEnabled(_lightBulbPlaceHolders, false);
    if (_currentPlaceHolder || _pickedLamp) return;
    const std::optional<std::size_t> socket = FindSocketOfDraggableLamp(_lightBulbPlaceHolders, pickedLamp);
    if (!socket) {
        // Remembering a lamp with no socket would refuse every later lamp drag.
        engine::Log::Warning("ElectricityCircuitController: the dragged lamp has no socket");
        return;
    }
    _pickedLamp = pickedLamp;
    _currentPlaceHolder = socket;
    const LightBulbPlaceHolder& current = _lightBulbPlaceHolders[*socket];
    current.ShowParticle(true);
    current.SetColliderEnabled(true);
}

// The remembered socket decides which drag ends, so the argument has no influence.
void ElectricityCircuitController::DropLamp(engine::GameObject* lampObject) {
    (void)lampObject;
    if (!_currentPlaceHolder) return;
    if (*_currentPlaceHolder < _lightBulbPlaceHolders.size())
        _lightBulbPlaceHolders[*_currentPlaceHolder].ShowParticle(false);
    _pickedLamp = nullptr;
    _currentPlaceHolder.reset();
    SetSocketCollidersEnabled(_lightBulbPlaceHolders, true);
}

void ElectricityCircuitController::PlaceLamp() {
    if (!_currentPlaceHolder || *_currentPlaceHolder >= _lightBulbPlaceHolders.size()) return;
    LightBulbPlaceHolder& socket = _lightBulbPlaceHolders[*_currentPlaceHolder];
    // A filled socket returns before any count changes, so a lamp is counted once.
    if (socket.LightBulbIsPlaced) return;
    socket.SetPlaced(true);
    socket.SetColliderEnabled(false);
    DropDrag(socket.DraggableLampObject.Get());
    ++_placedLampCount;
    ++_batteriesAndLampPlacedCount;
    UpdateCircuit();
    ReleaseDropZones();
    ReportPlacement();
}

void ElectricityCircuitController::RemoveLampFromPlace(engine::GameObject* placedLamp) {
    const std::optional<std::size_t> socket = FindSocketOfPlacedLamp(_lightBulbPlaceHolders, placedLamp);
    // A socket already empty gives nothing back: counting it again would leave the counts below 0.
    if (!socket || !_lightBulbPlaceHolders[*socket].LightBulbIsPlaced) return;
    _lightBulbPlaceHolders[*socket].SetPlaced(false);
    --_placedLampCount;
    --_batteriesAndLampPlacedCount;
    // The total has only gone down, so there is no new peak to report.
    UpdateCircuit();
}

void ElectricityCircuitController::SwitchClicked() {
    _switchIsOn = !_switchIsOn;
    if (engine::GameObject* lever = _switchObject.Get())
        engine::TweenLocalRotate(lever->transform(), _switchIsOn ? kLeverClosed : kLeverOpen, kSwitchSeconds);
    UpdateAmmeterText();
    UpdateLampGlowIntensity();
    if (_switchIsOn) QuestEventManager::InvokeDoneTheObjectiveWithDelay(_enableSwtichObjectiveID, 0);
}

}  // namespace lab::electricity_optics
