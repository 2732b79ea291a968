/*
 * Keeps an on/off value in step with its check mark, its listeners and its group. Clicks and
 * setters meet in Set, which stores the value, lets an active group react, then updates the
 * graphic and raises the event. The group answers by calling Set on the other members, so the
 * calls nest and listeners may run before the outer call ends.
 */
#include "engine/ui/toggle.h"

#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle_group.h"

namespace engine {

void Toggle::Set(bool on, bool sendCallback) {
    if (_isOn == on) return;
    const bool before = _isOn;
    // Stored before the group is asked, so that AnyTogglesOn sees the new state.
    _isOn = on;
    ToggleGroup* g = group();
    if (g && g->isActiveAndEnabled() && IsActive()) {
        if (_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            // Puts back a refused switch-off; the value then equals `before` and no event follows.
            // It must be on before the notification, or the others could not switch off in their
            // own Set.
            _isOn = true;
            // Another member's change listener may destroy this toggle at once.
            const Ref<Toggle> self(this);
            g->NotifyToggleOn(*this, sendCallback);
            // Once destroyed, none of this object's members may be touched.
            if (!self) return;
        }
    }
    PlayEffect();
    if (sendCallback && _isOn != before) onValueChanged.Invoke(_isOn);
}

bool Toggle::InternalToggle() {
    if (!IsActive() || !IsInteractable()) return false;
    const bool before = _isOn;
    SetIsOn(!_isOn);
    // Compares values because the group may have refused the switch-off.
    return _isOn != before;
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) old->UnregisterToggle(*this);
    _group = group;
    // An inactive toggle does not register here; OnEnable joins it to the stored group later.
    JoinGroup(group);
}

void Toggle::JoinGroup(ToggleGroup* group) {
    if (!group || !IsActive()) return;
    group->RegisterToggle(*this);
    if (_isOn) group->NotifyToggleOn(*this);
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = graphic;
    PlayEffect();
}

void Toggle::PlayEffect() {
    if (Graphic* g = _graphic.Get()) g->SetRendererAlpha(_isOn ? 1.0f : 0.0f);
}

void Toggle::Awake() {
    Selectable::Awake();
    // Loaded fields bypass Set, so the check mark is matched to the value here.
    PlayEffect();
}

void Toggle::OnEnable() {
    JoinGroup(_group.Get());
    PlayEffect();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    // Leaves the member list but keeps _group, so enabling again rejoins.
    if (ToggleGroup* g = _group.Get()) g->UnregisterToggle(*this);
}

void Toggle::Describe(Fields<Toggle>& f) {
    f.Base<Selectable>();
    f.Field("isOn", &Toggle::_isOn);
    f.Field("group", &Toggle::_group);
    f.Field("graphic", &Toggle::_graphic);
    f.Field("onValueChanged", &Toggle::onValueChanged);
    f.Operation("SetIsOn", &Toggle::SetIsOn);
    f.Operation("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
}

void Toggle::OnAfterInstantiate(const CloneMap& map) {
    Selectable::OnAfterInstantiate(map);
    map.Remap(_group);
    map.Remap(_graphic);
}

}  // namespace engine
