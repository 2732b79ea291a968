// Timed zones: a trigger volume that fills the scene's shared radial ring while a matching object
// stays inside, and fires its events, channel, per-object events and objectives when the ring is
// full. Camera zones (the camera-held pick-up's) also wait for the scene bus to let them go on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/triggers/triggers.h"

namespace lab::framework {

// Marks the ring image zones use when the scene has no experiment canvas.
class CooldownImage : public engine::Component {
  public:
    static void Describe(engine::Fields<CooldownImage>&) {}
};

class Cooldown : public engine::Component {
  public:
    float speed = 1;
    std::string triggerTag;
    engine::Ref<engine::GameObject> targetObject;
    engine::SceneEvent<> onGrab;
    std::shared_ptr<ScriptableEvent> onGrabScriptableEvent;
    std::vector<ObjectEventPair> objectEventPairList;
    std::vector<std::shared_ptr<ObjectiveID>> onCooldownDoneObjectiveIDs;
    bool doneQuestsForOnce = false;
    bool isCameraCooldown = false;
    bool resetCameraCanDragOnFinish = true;
    engine::Ref<engine::GameObject> dropZoneObject;
    engine::Vector3 cooldownImageOffset;

    engine::Ref<engine::Image> cooldownImg;
    engine::Ref<engine::GameObject> triggeredObject;
    bool isCoolingDown = false;
    bool cameraCanDrag = true;
    int doneQuestInvokationCount = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void TriggerExit();
    engine::GameObject* GetTriggeredObject() const { return triggeredObject.Get(); }
    engine::GameObject* GetDropZoneObject() const { return dropZoneObject.Get(); }

    static void Describe(engine::Fields<Cooldown>& f);

  private:
    void OnCameraCanDrag(bool state);
    void Fill();
    void PlaceRing() const;
};

}  // namespace lab::framework
