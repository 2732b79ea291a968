// What the experiment camera must leave alone: a press that starts on a draggable object moves the
// object, not the camera. The dragging components derive from DraggableMarker; an object tagged
// "Draggable" counts as well, so a scene can mark an object without a dragging component.
#pragma once

namespace engine {
class Collider;
}

namespace lab::framework {

class DraggableMarker {
  public:
    virtual ~DraggableMarker() = default;
};

// True when the collider's object carries a DraggableMarker component or the tag "Draggable".
bool IsDraggableCollider(const engine::Collider& collider);

// True when the main camera's ray through the screen point (unlimited length, default layers) hits
// a draggable collider first.
bool IsPointerOnDraggable(float screenX, float screenY);

}  // namespace lab::framework
