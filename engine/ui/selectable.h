// Selectable: the base of the widgets a person operates (buttons, toggles, sliders, inputs,
// drop-downs).
//
// Rules it keeps:
// - IsInteractable: its own interactable flag and every enclosing canvas group's (canvas_group.h).
// - A press on an interactable selectable selects it (EventSystem::SetSelectedGameObject).
#pragma once

#include "engine/core/object.h"
#include "engine/serial/json_model.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    Selectable() = default;
    Selectable(const Selectable&) = default;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    Graphic* targetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic) { _targetGraphic = graphic; }

    bool IsInteractable() const;
    bool IsActive() const { return isActiveAndEnabled(); }
    bool isPointerInside() const { return _pointerInside; }
    bool isPointerDown() const { return _pointerDown; }
    bool hasSelection() const { return _hasSelection; }

    // Makes this the event system's selection.
    virtual void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Awake() override;
    void OnDisable() override;
    void OnAfterInstantiate(const CloneMap& map) override;

    static void Describe(Fields<Selectable>& f);

  protected:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;

  private:
    bool _pointerInside = false;
    bool _pointerDown = false;
    bool _hasSelection = false;
};

}  // namespace engine
