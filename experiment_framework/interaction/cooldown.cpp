/*
 * Times how long a matching object stays in a trigger volume and fires the zone's events once the
 * ring is full. An entry stores the object and starts the count, Update adds to the ring each
 * frame, and Fill or TriggerExit ends it. The progress lives only in the shared image, so whatever
 * empties that image also loses the progress. Update goes on only while cameraCanDrag is set,
 * which camera zones take from the scene bus.
 */
#include "experiment_framework/interaction/cooldown.h"

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/controller_panel.h"
#include "experiment_framework/hud/new_experiment_canvas.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void Cooldown::Describe(engine::Fields<Cooldown>& f) {
    f.Field("speed", &Cooldown::speed);
    f.Field("triggerTag", &Cooldown::triggerTag);
    f.Field("targetObject", &Cooldown::targetObject);
    f.Field("onGrab", &Cooldown::onGrab);
    f.Field("onGrabScriptableEvent", &Cooldown::onGrabScriptableEvent);
    f.Field("objectEventPairList", &Cooldown::objectEventPairList);
    f.Field("onCooldownDoneObjectiveIDs", &Cooldown::onCooldownDoneObjectiveIDs);
    f.Field("doneQuestsForOnce", &Cooldown::doneQuestsForOnce);
    f.Field("isCameraCooldown", &Cooldown::isCameraCooldown);
    f.Field("resetCameraCanDragOnFinish", &Cooldown::resetCameraCanDragOnFinish);
    f.Field("dropZoneObject", &Cooldown::dropZoneObject);
    f.Field("cooldownImageOffset", &Cooldown::cooldownImageOffset);
    f.Operation("TriggerExit", &Cooldown::TriggerExit);
}

void Cooldown::OnEnable() {
    EventManager::cameraCanDrag.Add(this, &Cooldown::OnCameraCanDrag);
    EventManager::CooldownTriggerExit.Add(this, &Cooldown::TriggerExit);
}

void Cooldown::OnDisable() {
    EventManager::cameraCanDrag.Remove(this, &Cooldown::OnCameraCanDrag);
    EventManager::CooldownTriggerExit.Remove(this, &Cooldown::TriggerExit);
}

// A false in the middle of a count freezes the ring where it is, and true lets it go on from
// there; zones without isCameraCooldown ignore the bus.
void Cooldown::OnCameraCanDrag(bool state) {
    if (isCameraCooldown) cameraCanDrag = state;
}

void Cooldown::Start() {
    // Every zone of a scene shares one ring.
    if (auto* canvas = ExperimentCanvas::instance.Get()) {
        cooldownImg = canvas->cooldownImg;
    } else if (auto* canvas = engine::FindObjectOfType<NewExperimentCanvas>()) {
        cooldownImg = canvas->CooldownImg();
    } else if (auto* marker = engine::FindObjectOfType<CooldownImage>()) {
        cooldownImg = marker->GetComponent<engine::Image>();
    }
}

void Cooldown::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    // An empty tag or an unset target rules nothing out; when both are set, both must match.
    if (!triggerTag.empty() && !entering.CompareTag(triggerTag)) return;
    if (targetObject && targetObject.Get() != &entering) return;
    if (isCoolingDown || (!cameraCanDrag && isCameraCooldown)) return;
    triggeredObject = &entering;
    isCoolingDown = true;
    // Update needs this flag too. Fill may have cleared it, and a zone that ignores the bus relies
    // on this line to get it back.
    cameraCanDrag = true;
}

void Cooldown::OnTriggerExit(engine::Collider& other) {
    // A re-entry within the delay does not cancel it: the zone starts over on the next entry.
    if (triggeredObject.Get() == &other.gameObject()) Invoke(&Cooldown::TriggerExit, 0.1f);
}

void Cooldown::TriggerExit() {
    if (auto* image = cooldownImg.Get()) image->SetFillAmount(0);
    triggeredObject = nullptr;
    isCoolingDown = false;
}

void Cooldown::Update() {
    if (!cameraCanDrag || !isCoolingDown) return;
    // A destroyed object sends no exit: the zone lets it go as if it had left.
    if (!triggeredObject) {
        TriggerExit();
        return;
    }
    auto* image = cooldownImg.Get();
    // Without a ring there is nowhere to keep the progress, so the zone never fires.
    if (image == nullptr) return;
    // speed is in rings per second: at 2, a frame of 0.02 seconds adds 0.04, and 25 such frames
    // fill the ring in half a second.
    image->SetFillAmount(image->fillAmount() + speed * engine::Time::deltaTime());
    if (image->fillAmount() == 1.0f) {
        Fill();
        return;
    }
    PlaceRing();
}

// triggeredObject is kept after a full ring, so onGrab's listeners and later callers can still
// read it; the object's exit clears it.
void Cooldown::Fill() {
    onGrab.Invoke();
    if (onGrabScriptableEvent) onGrabScriptableEvent->Raise();
    engine::GameObject* triggered = triggeredObject.Get();
    for (const ObjectEventPair& pair : objectEventPairList)
        if (triggered != nullptr && pair.targetObject.Get() == triggered) pair.onActiveEvent.Invoke();
    if (auto* image = cooldownImg.Get()) image->SetFillAmount(0);
    isCoolingDown = false;
    if (resetCameraCanDragOnFinish) {
        // Cleared here as well as on the bus, because a zone that is no camera zone ignores its
        // own announcement.
        cameraCanDrag = false;
        EventManager::InvokeCameraCanDrag(false);
    }
    if (onCooldownDoneObjectiveIDs.empty()) return;
    if (doneQuestsForOnce && doneQuestInvokationCount > 0) return;
    for (const auto& objective : onCooldownDoneObjectiveIDs)
        QuestEventManager::InvokeDoneTheQuestObjective(objective);
    // Counts the fills that reported, not the objectives: two objectives in one fill raise it by
    // 1.
    ++doneQuestInvokationCount;
}

void Cooldown::PlaceRing() const {
    // In AR the heads-up display keeps the ring where it put it.
    if (ChangeViewMode::viewMode != 0) return;
    auto* image = cooldownImg.Get();
    auto* camera = engine::Camera::main();
    if (image == nullptr || camera == nullptr) return;
    const engine::Vector3 screen = camera->WorldToScreenPoint(transform().position() + cooldownImageOffset);
    image->transform().SetPosition({screen.x, screen.y, image->transform().position().z});
}

}  // namespace lab::framework
