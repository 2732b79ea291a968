/*
 * Turns a press of the primary pointer into a call of Click on the object under it, found by a ray
 * from the main camera. The picker keeps a canDetect flag that the quest hub's events switch off
 * and on, while each clickable object decides by its own count and flag whether it answers.
 */
#include "experiment_framework/interaction/clickable_object.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

void ClickableObject::Describe(engine::Fields<ClickableObject>& f) {
    f.Field("OnClick", &ClickableObject::OnClick);
    f.Field("maximumClickCount", &ClickableObject::maximumClickCount);
    f.Field("isUnclickable", &ClickableObject::isUnclickable);
    f.Operation("Click", &ClickableObject::Click);
    f.Operation("SetUnclickable", &ClickableObject::SetUnclickable);
}

// With a maximum of 2, the counts 0 and 1 let the tap through, and the third tap meets 2 >= 2 and
// is dropped. The count rises after the listeners have run, so they see the number of earlier
// taps.
void ClickableObject::Click() {
    if (isUnclickable || currentClickCount >= maximumClickCount) return;
    engine::Log::Info("OnClickInvoke");
    OnClick.Invoke();
    ++currentClickCount;
}

void ClickOnObjectInScene::Describe(engine::Fields<ClickOnObjectInScene>& f) {
    f.Field("maxDistance", &ClickOnObjectInScene::maxDistance);
    f.Field("layerMask", &ClickOnObjectInScene::layerMask);
    f.Field("canDetect", &ClickOnObjectInScene::canDetect);
}

void ClickOnObjectInScene::OnEnable() {
    QuestEventManager::QuestIsComplete.Add(this, &ClickOnObjectInScene::OnQuestIsComplete);
    QuestEventManager::ShowQuestCompeltePanel.Add(this, &ClickOnObjectInScene::OnShowQuestCompletePanel);
}

void ClickOnObjectInScene::OnDisable() {
    QuestEventManager::QuestIsComplete.Remove(this, &ClickOnObjectInScene::OnQuestIsComplete);
    QuestEventManager::ShowQuestCompeltePanel.Remove(this, &ClickOnObjectInScene::OnShowQuestCompletePanel);
}

void ClickOnObjectInScene::OnQuestIsComplete(QuestModeEnum, int, float, QuestEventManager::ClipRef) {
    canDetect = false;
}

void ClickOnObjectInScene::OnShowQuestCompletePanel() {
    canDetect = true;
}

void ClickOnObjectInScene::Update() {
    const engine::PointerState pointer = engine::Input::PrimaryPointer();
    // A press that arrives while detection is off is lost, not kept for later.
    if (!pointer.pressedThisFrame || !canDetect) return;
    auto* camera = engine::Camera::main();
    if (camera == nullptr) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay({pointer.position.x, pointer.position.y, 0}), hit,
                                  maxDistance, layerMask))
        return;
    // The component is looked up on the object of the collider that was hit; without one the press
    // has no effect.
    if (auto* clickable = hit.collider()->gameObject().GetComponent<ClickableObject>()) clickable->Click();
}

}  // namespace lab::framework
