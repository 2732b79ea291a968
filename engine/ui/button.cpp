/*
 * Raises onClick for a left click or a call to Press, which documents can also bind as an
 * operation, behind one shared active-and-interactable check.
 */
#include "engine/ui/button.h"

#include "engine/serial/binding.h"

namespace engine {

bool Button::Press() {
    if (!IsActive() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::Describe(Fields<Button>& f) {
    f.Base<Selectable>();
    f.Field("onClick", &Button::onClick);
    f.Operation("Press", &Button::Press);
}

}  // namespace engine
