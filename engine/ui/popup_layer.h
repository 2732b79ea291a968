// PopupLayer: marks the object whose children are the open popups (the popup manager puts it on its
// persistent root). The UI driver and the snapshot know it:
// - the open popups are its active children, in sibling order, the top-most last;
// - while a popup is open, only what lies inside the top-most open popup, or draws above it, can be
//   tapped: everything else is covered.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/serial/json_model.h"

namespace engine {

class PopupLayer final : public Component {
  public:
    std::vector<GameObject*> OpenPopups() const;
    // The top-most open popup, or null.
    GameObject* TopPopup() const;

    // Every active popup layer of the loaded scenes.
    static std::vector<PopupLayer*> All();

    static void Describe(Fields<PopupLayer>& f);
};

}  // namespace engine
