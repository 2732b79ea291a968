/*
 * Tracks pointer and selection state for a widget and hands selection to the event system. A left
 * press on an interactable widget calls Select, which only makes the request; _hasSelection
 * changes when OnSelect or OnDeselect arrives. Disabling clears the pointer flags and gives up a
 * selection the widget holds.
 */
#include "engine/ui/selectable.h"

#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return _interactable && CanvasGroup::GroupsAllowInteraction(gameObject());
}

void Selectable::Select() {
    EventSystem& system = EventSystem::current();
    // A selection change is already under way, so a request made from inside it is dropped and not
    // nested.
    if (system.alreadySelecting()) return;
    system.SetSelectedGameObject(&gameObject());
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    // Set even when the widget is not interactable: the flag records the press, not whether it had
    // an effect.
    _pointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    _pointerDown = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    _pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
    _pointerInside = false;
}

void Selectable::OnSelect(BaseEventData&) {
    _hasSelection = true;
}

void Selectable::OnDeselect(BaseEventData&) {
    _hasSelection = false;
}

void Selectable::Awake() {
    RectTransform::Ensure(gameObject());
    // A graphic assigned beforehand is kept; the lookup only fills an empty reference.
    if (!_targetGraphic) _targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    _pointerInside = false;
    _pointerDown = false;
    // A hidden widget cannot keep the selection; the check keeps scene teardown from making an event
    // system.
    if (gameObject().destroyQueued()) return;
    if (EventSystem* system = EventSystem::existing();
        system && system->currentSelectedGameObject() == &gameObject())
        system->SetSelectedGameObject(nullptr);
}

void Selectable::Describe(Fields<Selectable>& f) {
    f.Field("interactable", &Selectable::_interactable);
    f.Field("targetGraphic", &Selectable::_targetGraphic);
    f.Operation("SetInteractable", &Selectable::SetInteractable);
    f.Operation("Select", &Selectable::Select);
}

void Selectable::OnAfterInstantiate(const CloneMap& map) {
    map.Remap(_targetGraphic);
}

}  // namespace engine
