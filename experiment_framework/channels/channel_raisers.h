// Small components that feed event channels from interface controls and trigger volumes, and the
// mutually exclusive selectable buttons built on a shared channel.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::framework {

// Passes a slider's value on unchanged while the component is enabled. Moves made while it is
// disabled are not raised later; the next change after enabling is the first one sent.
class SliderFloatEventRaiser : public engine::Component {
  public:
    engine::Ref<engine::Slider> slider;
    // May be empty: the slider is still listened to, but its changes go nowhere. It is read at
    // each change, so a channel assigned later takes effect without re-enabling.
    std::shared_ptr<FloatScriptableEvent> scriptableEvent;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<SliderFloatEventRaiser>& f) {
        f.Field("slider", &SliderFloatEventRaiser::slider);
        f.Field("scriptableEvent", &SliderFloatEventRaiser::scriptableEvent);
    }

  private:
    void OnValueChanged(float value);
};

// Raises the slider's value truncated toward zero.
class SliderIntEventRaiser : public engine::Component {
  public:
    engine::Ref<engine::Slider> slider;
    std::shared_ptr<IntScriptableEvent> scriptableEvent;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<SliderIntEventRaiser>& f) {
        f.Field("slider", &SliderIntEventRaiser::slider);
        f.Field("scriptableEvent", &SliderIntEventRaiser::scriptableEvent);
    }

  private:
    void OnValueChanged(float value);
};

// Both directions of the toggle raise the same channel, with the reported state as the value, so a
// listener has to look at the value to tell on from off.
class ToggleBoolEventRaiser : public engine::Component {
  public:
    std::shared_ptr<BoolScriptableEvent> boolScriptableEvent;
    engine::Ref<engine::Toggle> toggle;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ToggleBoolEventRaiser>& f) {
        f.Field("boolScriptableEvent", &ToggleBoolEventRaiser::boolScriptableEvent);
        f.Field("toggle", &ToggleBoolEventRaiser::toggle);
    }

  private:
    void OnValueChanged(bool value);
};

// Has no control of its own: nothing in the class calls RaiseEvent, which is offered as an
// operation for others to invoke.
class TextStringEventRaiser : public engine::Component {
  public:
    std::shared_ptr<StringScriptableEvent> stringEvent;
    // Read at each raise, so a changed text is what the next call sends. An empty text is still
    // raised.
    std::string text;

    void RaiseEvent() {
        if (stringEvent) stringEvent->Raise(text);
    }

    static void Describe(engine::Fields<TextStringEventRaiser>& f) {
        f.Field("stringEvent", &TextStringEventRaiser::stringEvent);
        f.Field("text", &TextStringEventRaiser::text);
        f.Operation("RaiseEvent", &TextStringEventRaiser::RaiseEvent);
    }
};

// Sends a fixed string on each click of its button. The button has to be assigned before Start,
// because the subscription is attempted there once and not again on enabling.
class ButtonStringEventRaiser : public engine::Component {
  public:
    // Read when the click arrives, not when the listener is added, so it can be changed between
    // clicks.
    std::string eventValue;
    std::shared_ptr<StringScriptableEvent> stringEvent;
    engine::Ref<engine::Button> button;

    void Start() override;

    static void Describe(engine::Fields<ButtonStringEventRaiser>& f) {
        f.Field("eventValue", &ButtonStringEventRaiser::eventValue);
        f.Field("stringEvent", &ButtonStringEventRaiser::stringEvent);
        f.Field("button", &ButtonStringEventRaiser::button);
    }

  private:
    void OnClicked() {
        if (stringEvent) stringEvent->Raise(eventValue);
    }
};

// One selected button in a group: the group shares one channel, and each button's listener has
// Deselect bound into its response.
class SelectableButton : public engine::Component {
  public:
    // Buttons that exclude each other must hold the same channel; with separate channels a click
    // would not reach the other buttons' Deselect.
    std::shared_ptr<ScriptableEvent> selectableButtonEvent;
    // OnEnable registers this listener with selectableButtonEvent, whatever channel the listener
    // itself holds. If both are the same channel, it still gets one entry, because registration
    // skips a listener already in the list.
    engine::Ref<ScriptableEventListener> scriptableEventListener;
    // Its whole game object is switched on and off, so it belongs on an object other than the
    // button's own; otherwise deselecting would switch the button off too.
    engine::Ref<engine::Image> selectedImage;
    engine::Ref<engine::Button> button;
    // Runtime state that Describe leaves out. Deselect returns early while it is false, so an
    // image that starts active stays visible until the button has been selected and deselected
    // once.
    bool isSelected = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // Can be called directly as well as by the button's click; the effect is the same, and it
    // works with no button assigned.
    void ButtonClicked();
    void Deselect();

    static void Describe(engine::Fields<SelectableButton>& f) {
        f.Field("selectableButtonEvent", &SelectableButton::selectableButtonEvent);
        f.Field("scriptableEventListener", &SelectableButton::scriptableEventListener);
        f.Field("selectedImage", &SelectableButton::selectedImage);
        f.Field("button", &SelectableButton::button);
        f.Operation("ButtonClicked", &SelectableButton::ButtonClicked);
        f.Operation("Deselect", &SelectableButton::Deselect);
    }
};

// Raises its channel when the target object, or an object of the target tag on a layer in the
// mask, enters its trigger volume.
class CollisionDetector : public engine::Component {
  public:
    std::shared_ptr<ScriptableEvent> onTriggerEnterScriptableEvent;
    // Compared for exact equality, and used together with the mask: an object with the right tag
    // on a layer outside the mask raises nothing.
    std::string targetTag;
    // One bit per layer: 8 admits layer 3, and 24 admits layers 3 and 4. The default 0 admits
    // none, which leaves targetObject as the sole way to raise.
    int layerMask = 0;
    // Optional. It is compared by identity with the object the entering collider belongs to, so a
    // different object with the same name or tag does not count.
    engine::Ref<engine::GameObject> targetObject;

    void OnTriggerEnter(engine::Collider& other) override;
    // As a signed 32-bit test, so an object on layer 31 never passes.
    bool IsInLayerMask(const engine::GameObject& obj) const;

    static void Describe(engine::Fields<CollisionDetector>& f) {
        f.Field("onTriggerEnterScriptableEvent", &CollisionDetector::onTriggerEnterScriptableEvent);
        f.Field("targetTag", &CollisionDetector::targetTag);
        f.Field("layerMask", &CollisionDetector::layerMask);
        f.Field("targetObject", &CollisionDetector::targetObject);
    }
};

}  // namespace lab::framework
