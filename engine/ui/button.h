// Button: raises onClick when clicked while active and interactable.
//
// onClick is a SceneEvent: operations a document bound and listeners code added are kept apart, and
// RemoveAllListeners removes only the code-added ones.
#pragma once

#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button final : public Selectable, public IPointerClickHandler {
  public:
    Button() = default;
    Button(const Button&) = default;

    SceneEvent<> onClick;

    // What a click does: raises onClick when active and interactable; false when it did nothing.
    bool Press();

    void OnPointerClick(PointerEventData& eventData) override;

    static void Describe(Fields<Button>& f);
};

}  // namespace engine
