/*
 * Turns control changes, collider taps, quest events and direct calls into SceneEvents or direct
 * changes to scene objects. Handlers for UI controls are attached in Awake, while those for the
 * static QuestEventManager events are added in OnEnable and removed in OnDisable. A handler checks
 * its condition and then invokes its event; a click count, a flag or a set of object ids decides
 * whether a repeat gets through. The range detector, the object-based raiser and the tag changer
 * subscribe to nothing and act when called.
 */
#include "experiment_framework/triggers/triggers.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void ButtonClickTrigger::Describe(engine::Fields<ButtonClickTrigger>& f) {
    f.Field("targetButton", &ButtonClickTrigger::targetButton);
    f.Field("clickThreshold", &ButtonClickTrigger::clickThreshold);
    f.Field("eventToRaise", &ButtonClickTrigger::eventToRaise);
    f.Field("currentClickCount", &ButtonClickTrigger::currentClickCount);
}

void ButtonClickTrigger::Awake() {
    // The button is looked up only here, so targetButton must be set before the component wakes.
    if (auto* button = targetButton.Get()) button->onClick.AddListener(this, &ButtonClickTrigger::OnClicked);
}

void ButtonClickTrigger::OnClicked() {
    // The count goes up only when the event fires, so it stops at the threshold. With a threshold
    // of 2, clicks at counts 0 and 1 fire and later ones are ignored. Nothing here resets it.
    if (currentClickCount >= clickThreshold) return;
    eventToRaise.Invoke();
    ++currentClickCount;
}

void SliderValueTrigger::Describe(engine::Fields<SliderValueTrigger>& f) {
    f.Field("targetValue", &SliderValueTrigger::targetValue);
    f.Field("triggerOnce", &SliderValueTrigger::triggerOnce);
    f.Field("onThresholdReached", &SliderValueTrigger::onThresholdReached);
    f.Operation("OnSliderValueChanged", &SliderValueTrigger::OnSliderValueChanged);
}

void SliderValueTrigger::Awake() {
    // The slider must sit on the same object as this component. Without one, nothing is attached
    // and OnSliderValueChanged has to be called directly.
    slider = GetComponent<engine::Slider>();
    if (auto* s = slider.Get())
        s->onValueChanged.AddListener(this, &SliderValueTrigger::OnSliderValueChanged);
}

// Fires at or above the target, not only on crossing it: with triggerOnce off and a target of 1.0,
// each change that arrives with 1.0 or more fires again.
void SliderValueTrigger::OnSliderValueChanged(float value) {
    if (hasTriggered || value < targetValue) return;
    onThresholdReached.Invoke();
    // The flag is set only under triggerOnce, and clearing hasTriggered arms the trigger again.
    if (triggerOnce) hasTriggered = true;
}

void ToggleValueTrigger::Describe(engine::Fields<ToggleValueTrigger>& f) {
    f.Field("targetValue", &ToggleValueTrigger::targetValue);
    f.Field("triggerOnce", &ToggleValueTrigger::triggerOnce);
    f.Field("onTargetValueReached", &ToggleValueTrigger::onTargetValueReached);
    f.Operation("OnToggleValueChanged", &ToggleValueTrigger::OnToggleValueChanged);
}

void ToggleValueTrigger::Awake() {
    toggle = GetComponent<engine::Toggle>();
    if (auto* t = toggle.Get())
        t->onValueChanged.AddListener(this, &ToggleValueTrigger::OnToggleValueChanged);
}

// Unlike the slider's threshold this needs an exact match, so a targetValue of false fires when
// the toggle is switched off.
void ToggleValueTrigger::OnToggleValueChanged(bool value) {
    if (hasTriggered || value != targetValue) return;
    onTargetValueReached.Invoke();
    if (triggerOnce) hasTriggered = true;
}

void RangeDetector::Describe(engine::Fields<RangeDetector>& f) {
    f.Field("ranges", &RangeDetector::ranges);
    f.Operation("FindValueRange", &RangeDetector::FindValueRange);
}

// Needs ranges sorted by rising threshold. For thresholds 10, 20 and 30, value 5 picks index 0, 10
// and 15 pick 1, and 25, 30 and 100 pick 2: a value equal to a threshold belongs to the next
// range, except at the last. No earlier result is remembered, so repeating a value fires its event
// again.
void RangeDetector::FindValueRange(float value) {
    // front() and back() below are undefined on an empty vector, so this check has to come first.
    if (ranges.empty()) {
        engine::Log::Warning("Thresholds list is empty!");
        return;
    }
    std::size_t index = 0;
    if (value < ranges.front().thresholds) {
        index = 0;
    } else if (value >= ranges.back().thresholds) {
        index = ranges.size() - 1;
    } else {
        // The value is below the last threshold here, so in a sorted list the search always finds
        // an entry.
        for (std::size_t i = 1; i < ranges.size(); ++i) {
            if (ranges[i].thresholds > value) {
                index = i;
                break;
            }
        }
    }
    ranges[index].onRangeChanged.Invoke();
}

void RaiseEventBasedOnObject::Describe(engine::Fields<RaiseEventBasedOnObject>& f) {
    f.Field("objectEvents", &RaiseEventBasedOnObject::objectEvents);
    f.Operation("TryRaiseEvent", &RaiseEventBasedOnObject::TryRaiseEvent);
}

// Only the first active object counts. Once it has fired, further calls do nothing while it stays
// active, even if later objects are active too; they get their turn when it is switched off.
void RaiseEventBasedOnObject::TryRaiseEvent() {
    for (auto& pair : objectEvents) {
        auto* object = pair.targetObject.Get();
        if (object == nullptr || !object->activeSelf()) continue;
        // The id is recorded before the event is invoked, so a listener that calls back into this
        // method cannot fire the same entry twice.
        if (!_triggeredObjects.insert(object->id()).second) return;
        pair.onActiveEvent.Invoke();
        return;
    }
}

void RaiseEventBaseOnQuest::Describe(engine::Fields<RaiseEventBaseOnQuest>& f) {
    f.Field("questObjectiveID", &RaiseEventBaseOnQuest::questObjectiveID);
    f.Field("EventToRaise", &RaiseEventBaseOnQuest::EventToRaise);
}

void RaiseEventBaseOnQuest::OnEnable() {
    QuestEventManager::CurrentObjectiveChanged.Add(this, &RaiseEventBaseOnQuest::OnCurrentObjectiveChanged);
}
void RaiseEventBaseOnQuest::OnDisable() {
    QuestEventManager::CurrentObjectiveChanged.Remove(this,
                                                      &RaiseEventBaseOnQuest::OnCurrentObjectiveChanged);
}
void RaiseEventBaseOnQuest::OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective) {
    // Checking questObjectiveID for null keeps an unset id from matching an objective whose own id
    // is unset.
    if (objective && questObjectiveID && objective->ObjectiveId == questObjectiveID) EventToRaise.Invoke();
}

void ListenerQuestEvent::Describe(engine::Fields<ListenerQuestEvent>& f) {
    f.Field("event3d", &ListenerQuestEvent::event3d);
    f.Field("eventARMode", &ListenerQuestEvent::eventARMode);
}

void ListenerQuestEvent::OnEnable() {
    QuestEventManager::GoalPanelStart.Add(this, &ListenerQuestEvent::QuestEventManagerOnGoalPanelStart);
}
void ListenerQuestEvent::OnDisable() {
    QuestEventManager::GoalPanelStart.Remove(this, &ListenerQuestEvent::QuestEventManagerOnGoalPanelStart);
}
void ListenerQuestEvent::QuestEventManagerOnGoalPanelStart() {
    // The mode is read when the panel opens, so a change made after OnEnable is respected. Zero
    // selects event3d and every other value eventARMode.
    if (ChangeViewMode::viewMode != 0)
        eventARMode.Invoke();
    else
        event3d.Invoke();
}

void ObjectActivatorCollider::Describe(engine::Fields<ObjectActivatorCollider>& f) {
    f.Field("OnColliderClick", &ObjectActivatorCollider::OnColliderClick);
    f.Field("Objects", &ObjectActivatorCollider::Objects);
    f.Field("objectsAreEnabled", &ObjectActivatorCollider::objectsAreEnabled);
    f.Field("enableWithAnimation", &ObjectActivatorCollider::enableWithAnimation);
    f.Field("animationDuration", &ObjectActivatorCollider::animationDuration);
    f.Field("questObjectiveID", &ObjectActivatorCollider::questObjectiveID);
    f.Operation("EnableObjects", &ObjectActivatorCollider::EnableObjects);
    f.Operation("DisableObjects", &ObjectActivatorCollider::DisableObjects);
}

void ObjectActivatorCollider::Awake() {
    // Scales are recorded before any shrinking, because DisableObjects leaves animated objects at
    // scale zero and EnableObjects needs a size to grow back to.
    if (!enableWithAnimation) return;
    for (const auto& ref : Objects)
        if (auto* object = ref.Get()) _objectsScales[object->id()] = object->transform().localScale();
}

// objectsAreEnabled alone decides the direction, so its starting value should match the scene. The
// objective is reported only on a tap that shows the objects; calling EnableObjects directly does
// not report it. OnColliderClick follows in both cases.
void ObjectActivatorCollider::OnMouseDown() {
    if (objectsAreEnabled) {
        DisableObjects();
    } else {
        EnableObjects();
        if (questObjectiveID) QuestEventManager::InvokeDoneTheQuestObjective(questObjectiveID);
    }
    OnColliderClick.Invoke();
}

void ObjectActivatorCollider::EnableObjects() {
    for (const auto& ref : Objects) {
        auto* object = ref.Get();
        if (object == nullptr) continue;
        object->SetActive(true);
        if (!enableWithAnimation) continue;
        const auto found = _objectsScales.find(object->id());
        // An object missing from the map, such as one added after Awake, falls back to its current
        // scale. That must be read before the scale is set to zero below, or the tween would end
        // at zero.
        const engine::Vector3 scale =
            found != _objectsScales.end() ? found->second : object->transform().localScale();
        object->transform().SetLocalScale(engine::Vector3(0, 0, 0));
        engine::TweenScale(object->transform(), scale, animationDuration);
    }
    objectsAreEnabled = true;
}

void ObjectActivatorCollider::DisableObjects() {
    for (const auto& ref : Objects) {
        auto* object = ref.Get();
        if (object == nullptr) continue;
        if (!enableWithAnimation) {
            object->SetActive(false);
            continue;
        }
        // The object stays active until the tween completes, so the shrinking can be seen.
        // objectsAreEnabled turns false at once, without waiting for it.
        engine::TweenScale(object->transform(), engine::Vector3(0, 0, 0), animationDuration)
            .OnComplete([target = engine::Ref<engine::GameObject>(object)] {
                if (auto* o = target.Get()) o->SetActive(false);
            });
    }
    objectsAreEnabled = false;
}

void TagChanger::Describe(engine::Fields<TagChanger>& f) {
    f.Field("tagName", &TagChanger::tagName);
    f.Field("targetObject", &TagChanger::targetObject);
    f.Operation("ChangeTag", &TagChanger::ChangeTag);
}

void TagChanger::ChangeTag() {
    // An unset target leaves every tag as it is.
    if (auto* object = targetObject.Get()) object->SetTag(tagName);
}

}  // namespace lab::framework
