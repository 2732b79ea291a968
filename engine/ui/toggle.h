// Toggle: an on/off switch, optionally one of a ToggleGroup.
//
// Rules it keeps:
// - onValueChanged is raised only on a real change of isOn, whether a click or code made it; setting
//   the current value raises nothing. SetIsOnWithoutNotify changes without raising.
// - In a group that does not allow switching off, the last toggle on cannot be turned off (the value
//   stays on and nothing is raised); turning one on turns the others off, raising their events.
// - The check-mark `graphic` shows only while on (its renderer alpha, not its colour).
#pragma once

#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle final : public Selectable, public IPointerClickHandler {
  public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    ToggleGroup* group() const { return _group.Get(); }
    void SetGroup(ToggleGroup* group);
    Graphic* graphic() const { return _graphic.Get(); }
    void SetGraphic(Graphic* graphic);

    SceneEvent<bool> onValueChanged;

    // What a click does: flips isOn when active and interactable; false when it did nothing.
    bool InternalToggle();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;
    void Awake() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<Toggle>& f);

  private:
    friend class ToggleGroup;
    void Set(bool on, bool sendCallback);
    void PlayEffect();
    void JoinGroup(ToggleGroup* group);

    bool _isOn = true;
    Ref<ToggleGroup> _group;
    Ref<Graphic> _graphic;
};

}  // namespace engine
