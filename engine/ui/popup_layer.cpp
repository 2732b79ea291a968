/*
 * Works out a layer's open popups from its direct children on each call, so no separate list has
 * to be kept in step with the object tree.
 */
#include "engine/ui/popup_layer.h"

namespace engine {

std::vector<GameObject*> PopupLayer::OpenPopups() const {
    std::vector<GameObject*> open;
    if (!isActiveAndEnabled()) return open;
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        // A popup queued for destruction may still be an active child, so it is left out
        // explicitly.
        GameObject& child = t.GetChild(i)->gameObject();
        if (child.activeInHierarchy() && !child.destroyQueued()) open.push_back(&child);
    }
    return open;
}

GameObject* PopupLayer::TopPopup() const {
    const auto open = OpenPopups();
    return open.empty() ? nullptr : open.back();
}

std::vector<PopupLayer*> PopupLayer::All() {
    return FindObjectsOfType<PopupLayer>();
}

void PopupLayer::Describe(Fields<PopupLayer>&) {}

}  // namespace engine
