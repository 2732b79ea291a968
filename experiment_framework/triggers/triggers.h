// Triggers that turn an input into a scene event: a button a limited number of times, a slider or
// toggle reaching a value, a value falling into a range, the first active object of a list, an
// objective becoming current, the goal panel opening, a tap on a collider, and a tag change.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class ButtonClickTrigger : public engine::Component {
  public:
    engine::Ref<engine::Button> targetButton;
    // With the default 0 the event never fires.
    int clickThreshold = 0;
    engine::SceneEvent<> eventToRaise;
    int currentClickCount = 0;

    void Awake() override;

    static void Describe(engine::Fields<ButtonClickTrigger>& f);

  private:
    void OnClicked();
};

class SliderValueTrigger : public engine::Component {
  public:
    float targetValue = 1.0f;
    bool triggerOnce = true;
    engine::SceneEvent<> onThresholdReached;
    engine::Ref<engine::Slider> slider;
    bool hasTriggered = false;

    void Awake() override;
    void OnSliderValueChanged(float value);

    static void Describe(engine::Fields<SliderValueTrigger>& f);
};

class ToggleValueTrigger : public engine::Component {
  public:
    bool targetValue = true;
    bool triggerOnce = true;
    engine::SceneEvent<> onTargetValueReached;
    engine::Ref<engine::Toggle> toggle;
    bool hasTriggered = false;

    void Awake() override;
    void OnToggleValueChanged(bool value);

    static void Describe(engine::Fields<ToggleValueTrigger>& f);
};

struct RangItem {
    // The upper bound of this range.
    float thresholds = 0.0f;
    engine::SceneEvent<> onRangeChanged;

    static void Describe(engine::Fields<RangItem>& f) {
        f.Field("thresholds", &RangItem::thresholds);
        f.Field("onRangeChanged", &RangItem::onRangeChanged);
    }
};

// Ranges ordered by rising threshold; the last covers everything from the one before it upward.
class RangeDetector : public engine::Component {
  public:
    std::vector<RangItem> ranges;

    void FindValueRange(float value);

    static void Describe(engine::Fields<RangeDetector>& f);
};

struct ObjectEventPair {
    engine::Ref<engine::GameObject> targetObject;
    engine::SceneEvent<> onActiveEvent;

    static void Describe(engine::Fields<ObjectEventPair>& f) {
        f.Field("targetObject", &ObjectEventPair::targetObject);
        f.Field("onActiveEvent", &ObjectEventPair::onActiveEvent);
    }
};

// Fires the event of the first active object of its list, once per object for the scene.
class RaiseEventBasedOnObject : public engine::Component {
  public:
    std::vector<ObjectEventPair> objectEvents;

    void Start() override { _triggeredObjects.clear(); }
    void TryRaiseEvent();

    static void Describe(engine::Fields<RaiseEventBasedOnObject>& f);

  private:
    // By id, never by address: a destroyed object's address may be reused.
    std::set<std::uint64_t> _triggeredObjects;
};

class RaiseEventBaseOnQuest : public engine::Component {
  public:
    std::shared_ptr<ObjectiveID> questObjectiveID;
    engine::SceneEvent<> EventToRaise;

    void OnEnable() override;
    void OnDisable() override;
    void OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);

    static void Describe(engine::Fields<RaiseEventBaseOnQuest>& f);
};

class ListenerQuestEvent : public engine::Component {
  public:
    engine::SceneEvent<> event3d;
    engine::SceneEvent<> eventARMode;

    void OnEnable() override;
    void OnDisable() override;
    void QuestEventManagerOnGoalPanelStart();

    static void Describe(engine::Fields<ListenerQuestEvent>& f);
};

// A tap on its collider shows or hides a set of objects, optionally scaling them in and out.
class ObjectActivatorCollider : public engine::Component {
  public:
    engine::SceneEvent<> OnColliderClick;
    std::vector<engine::Ref<engine::GameObject>> Objects;
    bool objectsAreEnabled = false;
    bool enableWithAnimation = false;
    float animationDuration = 0.0f;
    std::shared_ptr<ObjectiveID> questObjectiveID;

    void Awake() override;
    void OnMouseDown() override;
    void EnableObjects();
    void DisableObjects();

    static void Describe(engine::Fields<ObjectActivatorCollider>& f);

  private:
    std::map<std::uint64_t, engine::Vector3> _objectsScales;
};

class TagChanger : public engine::Component {
  public:
    std::string tagName;
    engine::Ref<engine::GameObject> targetObject;

    void ChangeTag();

    static void Describe(engine::Fields<TagChanger>& f);
};

}  // namespace lab::framework
