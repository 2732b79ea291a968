#include "engine/ui/toggle_group.h"

#include <algorithm>
#include "engine/serial/binding.h"

#include "engine/ui/toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& t : _toggles)
        if (Toggle* toggle = t.Get()) out.push_back(toggle);
    return out;
}

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    std::erase_if(_toggles, [](const Ref<Toggle>& t) { return !t; });
    for (const Ref<Toggle>& t : _toggles)
        if (t.Get() == &toggle) return;
    _toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase_if(_toggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    for (Toggle* other : toggles()) {
        if (other == &toggle) continue;
        if (sendCallback)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    const auto active = ActiveToggles();
    return active.empty() ? nullptr : active.front();
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allow = _allowSwitchOff;
    _allowSwitchOff = true;
    for (Toggle* t : toggles()) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = allow;
}

void ToggleGroup::EnsureValidState() {
    const auto members = toggles();
    if (!_allowSwitchOff && !AnyTogglesOn() && !members.empty()) {
        members.front()->SetIsOn(true);
        NotifyToggleOn(*members.front());
    }
    const auto active = ActiveToggles();
    if (active.size() > 1) {
        Toggle* first = active.front();
        for (Toggle* t : active)
            if (t != first) t->SetIsOn(false);
    }
}

void ToggleGroup::Start() {
    EnsureValidState();
}

void ToggleGroup::OnEnable() {
    EnsureValidState();
}

void ToggleGroup::Describe(Fields<ToggleGroup>& f) {
    f.Field("allowSwitchOff", &ToggleGroup::_allowSwitchOff);
    f.Operation("SetAllTogglesOff", static_cast<void (ToggleGroup::*)(bool)>(&ToggleGroup::SetAllTogglesOff));
}

}  // namespace engine
