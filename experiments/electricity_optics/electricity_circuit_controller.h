// The battery-and-lamp board: 1.5 V batteries dragged into a holder, lamps dragged into their own
// sockets, and a switch. The ammeter shows I = batteries x 1.5 / lamps while a lamp is placed and the
// switch is closed; every placed lamp glows with clamp01((I - 0.75) / 5.25) while the switch is closed
// and 0 while it is open.
//
// Rules it keeps:
// - The placement objective is reported (unordered) once for each new highest number of batteries
//   and lamps placed: taking items out and putting them back reports nothing. The switch objective
//   is reported (in order) on every close; the quest ignores repeats.
// - With no lamp placed the current is 0, never infinite.
// - Only the dragged lamp's own socket accepts it while it is dragged.
// - Taking out a lamp that is not in its socket changes nothing.
// - A holder with fewer battery models than batteries placed shows what it has and says so once per
//   placement past its end; a reset takes no model it does not have.
// - PlaceLamp keeps its own reference to the socket: the lamp's drop may clear the current socket
//   (through DropLamp) while PlaceLamp still runs.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/light_bulb_place_holder.h"

namespace lab::electricity_optics {

class ElectricityCircuitController : public engine::Component {
  public:
    static constexpr float MIN_CURRENT = 0.75f;
    static constexpr float MAX_CURRENT = 6.0f;
    static constexpr float kBatteryVolts = 1.5f;
    static constexpr float kSwitchSeconds = 0.5f;
    // The lever's local Euler angles with the switch open and closed.
    static constexpr engine::Vector3 kLeverOpen{50, 0, 0};
    static constexpr engine::Vector3 kLeverClosed{0, 0, 0};

    engine::Ref<engine::GameObject> _ammeterCanvas;
    engine::Ref<engine::GameObject> _switchObject;
    engine::Ref<engine::Text> _ammeterText;
    std::vector<engine::Ref<engine::GameObject>> _batteryHolderBatteries;
    std::vector<engine::Ref<engine::GameObject>> _availableBatteries;
    Sockets _lightBulbPlaceHolders;
    std::shared_ptr<framework::ObjectiveID> _placeLampsAndBatteriesObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _enableSwtichObjectiveID;

    engine::Ref<engine::GameObject> _pickedBattery;
    engine::Ref<engine::GameObject> _pickedLamp;
    // Index into _lightBulbPlaceHolders.
    std::optional<std::size_t> _currentPlaceHolder;
    int _placedBatteriesCount = 0;
    int _placedLampCount = 0;
    bool _switchIsOn = false;
    int _batteriesAndLampPlacedCount = 0;
    int _batteryAndLampPlacedDoneQuestCount = 0;

    void Start() override;

    void SetPickedBattery(engine::GameObject* battery);
    void PlaceBattery();
    void ResetBattery();
    void SetLampPlaceParticleActive(engine::GameObject* pickedLamp);
    void DropLamp(engine::GameObject* lampObject);
    void PlaceLamp();
    void RemoveLampFromPlace(engine::GameObject* placedLamp);
    void SwitchClicked();

    float CalculateCurrentValue() const;
    static float CalculateGlowIntensity(float current);

    static void Describe(engine::Fields<ElectricityCircuitController>& f);

  private:
    void UpdateBatteryHolderVisuals(int count) const;
    void UpdateAmmeterText();
    void UpdateLampGlowIntensity() const;
    void UpdateCircuit();
    void ReportPlacement();
};

// Scenes may carry it; it has no settings and does nothing.
class ElectricIgnitionController : public engine::Component {
  public:
    static void Describe(engine::Fields<ElectricIgnitionController>& f) { (void)f; }
};

}  // namespace lab::electricity_optics
