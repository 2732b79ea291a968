/*
 * Carries signals from sliders, toggles, buttons and trigger volumes to event channels, where the
 * registered listeners answer. Slider and toggle subscriptions last from enable to disable, while
 * button subscriptions are added in Start and are not tied to enabling. A missing control or
 * channel turns the step into a no-op. For a selectable button the raise comes before its own
 * marking, and that order is what makes the group exclusive.
 */
#include "experiment_framework/channels/channel_raisers.h"

#include <cstdint>

#include "engine/core/object.h"

namespace lab::framework {

void SliderFloatEventRaiser::OnEnable() {
    // The slider is looked up at enable time, so assign it while disabled; OnDisable must find the
    // same slider to remove the subscription.
    if (auto* s = slider.Get()) s->onValueChanged.AddListener(this, &SliderFloatEventRaiser::OnValueChanged);
}
void SliderFloatEventRaiser::OnDisable() {
    if (auto* s = slider.Get())
        s->onValueChanged.RemoveListener(this, &SliderFloatEventRaiser::OnValueChanged);
}
void SliderFloatEventRaiser::OnValueChanged(float value) {
    if (scriptableEvent) scriptableEvent->Raise(value);
}

void SliderIntEventRaiser::OnEnable() {
    if (auto* s = slider.Get()) s->onValueChanged.AddListener(this, &SliderIntEventRaiser::OnValueChanged);
}
void SliderIntEventRaiser::OnDisable() {
    if (auto* s = slider.Get()) s->onValueChanged.RemoveListener(this, &SliderIntEventRaiser::OnValueChanged);
}
void SliderIntEventRaiser::OnValueChanged(float value) {
    // The cast is defined only while the truncated value fits an int, so the slider's range has to
    // stay inside that.
    if (scriptableEvent) scriptableEvent->Raise(static_cast<int>(value));
}

void ToggleBoolEventRaiser::OnEnable() {
    if (auto* t = toggle.Get()) t->onValueChanged.AddListener(this, &ToggleBoolEventRaiser::OnValueChanged);
}
void ToggleBoolEventRaiser::OnDisable() {
    if (auto* t = toggle.Get())
        t->onValueChanged.RemoveListener(this, &ToggleBoolEventRaiser::OnValueChanged);
}
void ToggleBoolEventRaiser::OnValueChanged(bool value) {
    if (boolScriptableEvent) boolScriptableEvent->Raise(value);
}

void ButtonStringEventRaiser::Start() {
    if (auto* b = button.Get()) b->onClick.AddListener(this, &ButtonStringEventRaiser::OnClicked);
}

void SelectableButton::Start() {
    if (auto* b = button.Get()) b->onClick.AddListener(this, &SelectableButton::ButtonClicked);
}
void SelectableButton::OnEnable() {
    if (auto* listener = scriptableEventListener.Get(); listener && selectableButtonEvent)
        selectableButtonEvent->RegisterListener(*listener);
}
void SelectableButton::OnDisable() {
    if (auto* listener = scriptableEventListener.Get(); listener && selectableButtonEvent)
        selectableButtonEvent->UnregisterListener(*listener);
}
void SelectableButton::ButtonClicked() {
    // The raise must come first: this button's own listener is on the channel too, so its Deselect
    // runs inside the raise. Marking before it would leave the clicked button deselected.
    if (selectableButtonEvent) selectableButtonEvent->Raise();
    if (auto* image = selectedImage.Get()) image->gameObject().SetActive(true);
    isSelected = true;
}
void SelectableButton::Deselect() {
    if (!isSelected) return;
    isSelected = false;
    if (auto* image = selectedImage.Get()) image->gameObject().SetActive(false);
}

void CollisionDetector::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    // The target object skips the tag and layer tests, and the return keeps it from raising twice
    // when it passes those as well.
    if (&entering == targetObject.Get()) {
        if (onTriggerEnterScriptableEvent) onTriggerEnterScriptableEvent->Raise();
        return;
    }
    if (entering.tag() == targetTag && IsInLayerMask(entering) && onTriggerEnterScriptableEvent)
        onTriggerEnterScriptableEvent->Raise();
}

bool CollisionDetector::IsInLayerMask(const engine::GameObject& obj) const {
    // The modulo keeps the shift below 32, where it is defined. Mask 8 with layer 3 gives 8 & 8 =
    // 8, which passes.
    const auto bit = static_cast<std::uint32_t>(1) << (static_cast<unsigned>(obj.layer()) % 32u);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(layerMask) & bit) > 0;
}

}  // namespace lab::framework
