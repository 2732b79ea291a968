/*
 * Starts the frog's animation from two sources that meet in Activate: the target-found events,
 * subscribed in Awake, and the 3D mode event, subscribed in Start. OnDestroy undoes both
 * subscriptions.
 */
#include "experiments/chemistry_biology_earth/frog_controller.h"

#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::chemistry_biology_earth {

using framework::EventManager;

void FrogController::Describe(engine::Fields<FrogController>& f) {
    f.Field("animator", &FrogController::animator);
}

void FrogController::Awake() {
    if (!animator) animator = GetComponent<engine::Animator>();
    observers.clear();
    for (engine::ImageTargetObserver* observer :
         engine::FindObjectsOfType<engine::ImageTargetObserver>(true)) {
        observers.emplace_back(observer);
        // The handler holds a reference instead of a bare pointer, so a call that comes after the
        // frog is gone finds null and does nothing.
        const engine::Ref<FrogController> self(this);
        _found.emplace_back(observer, observer->OnTargetFound.AddListener([self] {
            if (auto* frog = self.Get()) frog->Activate();
        }));
    }
}

void FrogController::Start() {
    EventManager::is3DMode.Add(this, &FrogController::On3DMode);
    _listening = true;
}

void FrogController::OnDestroy() {
    // A frog destroyed before its Start never subscribed, so there is nothing to remove.
    if (_listening) EventManager::is3DMode.Remove(this, &FrogController::On3DMode);
    _listening = false;
    // An observer may have been destroyed before the frog, so each one is looked up first.
    for (auto& [observer, token] : _found)
        if (auto* o = observer.Get()) o->OnTargetFound.RemoveListener(token);
    _found.clear();
}

void FrogController::On3DMode(bool is3D) {
    if (is3D) Activate();
}

void FrogController::Activate() {
    if (auto* frog = animator.Get()) frog->SetBool("isActive", true);
}

}  // namespace lab::chemistry_biology_earth
