/*
 * Holds the member toggles and enforces the group's rule on them. Toggles register when they join
 * and call NotifyToggleOn from their own Set; the group then switches the others off through their
 * setters, which lead back into Set. Listeners can run in the middle of these walks, so they go
 * over a copied list of handles. Registration order decides which toggle wins when the state is
 * repaired.
 */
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

// Registering twice has no effect, and handles to destroyed toggles are dropped on the way.
void ToggleGroup::RegisterToggle(Toggle& toggle) {
    std::erase_if(_toggles, [](const Ref<Toggle>& t) { return !t; });
    for (const Ref<Toggle>& t : _toggles)
        if (t.Get() == &toggle) return;
    _toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    std::erase_if(_toggles, [&](const Ref<Toggle>& t) { return !t || t.Get() == &toggle; });
}

// A member's change listener may destroy another member at once, so walks that raise events hold
// handles and test each before use.
std::vector<Ref<Toggle>> ToggleGroup::Members() const {
    std::vector<Ref<Toggle>> out;
    for (const Ref<Toggle>& t : _toggles)
        if (t) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    for (const Ref<Toggle>& member : Members()) {
        Toggle* other = member.Get();
        // `toggle` is compared by address without being read, so the walk can go on even if a
        // listener destroys it.
        if (!other || other == &toggle) continue;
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
    // Without this, each Set would refuse to turn off the last toggle on. The former setting is
    // restored after the walk.
    _allowSwitchOff = true;
    for (const Ref<Toggle>& member : Members()) {
        Toggle* t = member.Get();
        if (!t) continue;
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = allow;
}

// Repairs both ways of breaking the rule: none on, or several. With A off and B and C on,
// registered in that order, B stays on and C is turned off.
void ToggleGroup::EnsureValidState() {
    const auto members = Members();
    if (!_allowSwitchOff && !AnyTogglesOn() && !members.empty()) {
        if (Toggle* first = members.front().Get()) {
            first->SetIsOn(true);
            // Set skips the group while it or the toggle is inactive, so the others are told here
            // as well. The handle is tested again because a listener may have destroyed the
            // toggle.
            if (members.front()) NotifyToggleOn(*first);
        }
    }
    // Collected afresh, as the events above may have changed which toggles are on.
    std::vector<Ref<Toggle>> active;
    for (Toggle* t : ActiveToggles()) active.emplace_back(*t);
    for (std::size_t i = 1; i < active.size(); ++i)
        if (Toggle* t = active[i].Get()) t->SetIsOn(false);
}

void ToggleGroup::Start() {
    EnsureValidState();
}

void ToggleGroup::OnEnable() {
    // A group with no members yet is left as it is; Start repeats the check.
    EnsureValidState();
}

// Members are not listed, since toggles register themselves.
void ToggleGroup::Describe(Fields<ToggleGroup>& f) {
    f.Field("allowSwitchOff", &ToggleGroup::_allowSwitchOff);
    f.Operation("SetAllTogglesOff", static_cast<void (ToggleGroup::*)(bool)>(&ToggleGroup::SetAllTogglesOff));
}

}  // namespace engine
