// Tapping scene objects: a clickable object answers a set number of taps, and one picker per scene
// turns presses of the primary pointer into taps on the object under it. Between the end of the quest
// and the mission-complete panel nothing can be tapped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

class ClickableObject : public engine::Component {
  public:
    engine::SceneEvent<> OnClick;
    // 0 until the scene sets how many taps the object answers.
    int maximumClickCount = 0;
    bool isUnclickable = false;
    int currentClickCount = 0;

    void Click();
    void SetUnclickable(bool value) { isUnclickable = value; }

    static void Describe(engine::Fields<ClickableObject>& f);
};

class ClickOnObjectInScene : public engine::Component {
  public:
    float maxDistance = 20;
    int layerMask = 0;
    bool canDetect = true;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(engine::Fields<ClickOnObjectInScene>& f);

  private:
    void OnQuestIsComplete(QuestModeEnum, int, float, QuestEventManager::ClipRef);
    void OnShowQuestCompletePanel();
};

}  // namespace lab::framework
