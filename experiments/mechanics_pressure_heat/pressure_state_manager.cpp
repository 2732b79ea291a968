/*
 * Passes a changed preset on to up to three systems and times the compressor's stop. SetPreset
 * stores the preset before it calls the systems, then cancels or starts the delayed stop.
 * StopVibrationLater waits and checks the stored preset again before it acts. ForceRefresh clears
 * the stored preset so that the same one can go through SetPreset again.
 */
#include "experiments/mechanics_pressure_heat/pressure_state_manager.h"

#include <algorithm>

namespace lab::mechanics_pressure_heat {

namespace {

template <class T>
T* Running(const engine::Ref<T>& system) {
    T* s = system.Get();
    return s != nullptr && s->isActiveAndEnabled() ? s : nullptr;
}

}  // namespace

void PressureStateManager::Describe(engine::Fields<PressureStateManager>& f) {
    f.Field("bubbleSystem", &PressureStateManager::bubbleSystem);
    f.Field("henrySystem", &PressureStateManager::henrySystem);
    f.Field("vibrationSystem", &PressureStateManager::vibrationSystem);
    f.Field("vibrationOffPreset", &PressureStateManager::vibrationOffPreset);
    f.Field("vibrationOffDelay", &PressureStateManager::vibrationOffDelay);
    f.Field("currentPreset", &PressureStateManager::currentPreset);
    f.Operation("SetPreset", &PressureStateManager::SetPreset);
    f.Operation("ForceRefresh", &PressureStateManager::ForceRefresh);
    f.Operation("GetCurrentPreset", &PressureStateManager::GetCurrentPreset);
}

void PressureStateManager::SetPreset(int presetIndex) {
    if (!isActiveAndEnabled()) return;
    // Clamped before the comparison, so 7 counts as 3 and is a repeat when 3 is current.
    const int p = std::clamp(presetIndex, 0, 3);
    if (p == currentPreset) return;
    currentPreset = p;
    if (HenryLawSimulator* henry = Running(henrySystem)) henry->SetPreset(p);
    if (BubblePressureBubbles* bubbles = Running(bubbleSystem)) bubbles->OnPresetChanged(p);

    ObjectVibration* compressor = Running(vibrationSystem);
    if (compressor == nullptr) return;
    // The old countdown must go first. With presets 0, 1, 0 chosen within the delay, it would
    // otherwise stop the compressor before the full delay had passed since the second 0.
    StopRoutine(vibrationOffRoutine);
    vibrationOffRoutine = {};
    if (p == vibrationOffPreset) {
        vibrationOffRoutine = StartRoutine(StopVibrationLater());
        return;
    }
    compressor->isWorking = true;
}

engine::Routine PressureStateManager::StopVibrationLater() {
    co_await engine::WaitForSeconds{vibrationOffDelay};
    // Uses Get() and not Running(), so the flag is cleared even if the compressor was disabled
    // during the wait.
    if (currentPreset == vibrationOffPreset)
        if (ObjectVibration* compressor = vibrationSystem.Get()) compressor->isWorking = false;
    vibrationOffRoutine = {};
}

void PressureStateManager::ForceRefresh() {
    const int remembered = currentPreset;
    // A clamped preset is never -1, so the repeat check in SetPreset cannot drop the remembered
    // one.
    currentPreset = -1;
    SetPreset(remembered);
}

}  // namespace lab::mechanics_pressure_heat
