/*
 * Fits scene objects to the view mode, and turns a UI toggle into particle playback and bus
 * events. The two mode components read ChangeViewMode::viewMode once, in Start, so a later change
 * of mode does not reach them.
 */
#include "experiment_framework/view_mode/mode_objects.h"

#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

// Both flags default to false, so an object with neither set goes off in modes 0 to 3; other
// values leave it alone.
void ActiveOnSpecificMode::Start() {
    const int mode = ChangeViewMode::viewMode;
    if (mode == 0 && !activeOn3DMode) gameObject().SetActive(false);
    if (mode >= 1 && mode <= 3 && !activeOnARMode) gameObject().SetActive(false);
}

void ARModeItemRemover::Start() {
    const int mode = ChangeViewMode::viewMode;
    if (mode == 0) gameObject().SetActive(true);
    if (mode >= 1 && mode <= 3) gameObject().SetActive(false);
}

void ParticleToggle::Start() {
    toggle = GetComponent<engine::Toggle>();
    if (auto* t = toggle.Get()) {
        // Clears the existing listeners first, so the handler is attached once.
        t->onValueChanged.RemoveAllListeners();
        t->onValueChanged.AddListener(this, &ParticleToggle::OnToggleValueChanged);
    }
}

void ParticleToggle::OnToggleValueChanged(bool value) {
    toggleValue = value;
    EventManager::InvokeParticleToggleClicked(value);
    // An empty list ends the call after the bus event, so the objective below is not reported.
    if (particleSystemList.empty()) return;
    for (const auto& ref : particleSystemList) {
        auto* system = ref.Get();
        if (system == nullptr) continue;
        if (value)
            system->Play();
        else
            system->Stop();
        if (setActivateParticleObject) system->gameObject().SetActive(value);
    }
    if (objectiveID) QuestEventManager::InvokeDoneObjectiveWithoutOrder(objectiveID);
}

}  // namespace lab::framework
