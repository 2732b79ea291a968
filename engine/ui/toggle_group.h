// ToggleGroup: at most one of its toggles on; with allowSwitchOff false, exactly one once any exists
// (the first registered is turned on when none is).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/serial/json_model.h"

namespace engine {

class Toggle;

class ToggleGroup final : public Component {
  public:
    ToggleGroup() = default;
    // A copy starts with no members: its toggles join it as they are enabled.
    ToggleGroup(const ToggleGroup& other) : Component(other), _allowSwitchOff(other._allowSwitchOff) {}

    bool allowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every other member off (raising their events when `sendCallback`).
    void NotifyToggleOn(Toggle& toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // One on when switching off is not allowed; never more than one.
    void EnsureValidState();
    std::vector<Toggle*> toggles() const;

    void Start() override;
    void OnEnable() override;

    static void Describe(Fields<ToggleGroup>& f);

  private:
    std::vector<Ref<Toggle>> Members() const;

    bool _allowSwitchOff = false;
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace engine
