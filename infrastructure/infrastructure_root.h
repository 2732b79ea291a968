// The root object that outlives every scene: the popup layer (a canvas drawn above every screen)
// with its PopupManager, and the picture downloader. The app's first scene calls
// InfrastructureRoot::Create(); a scene loaded again later (after logout) gets the same root back.
#pragma once

#include <string_view>

#include "engine/core/object.h"

namespace engine {
class TypeRegistry;
}

namespace lab {

class InfrastructureRoot {
  public:
    static constexpr std::string_view kRootName = "InfrastructureRoot";
    static constexpr std::string_view kPopupLayerName = "PopupLayer";
    // Above every screen canvas, so an open popup covers whatever screen shows.
    static constexpr int kPopupLayerSortingOrder = 1000;

    // Builds the root in the scene kept across loads, or returns the one already built. Its
    // components register their services when they start (the next frame).
    static engine::GameObject& Create();
    // The root, or null before Create (or once it was destroyed).
    static engine::GameObject* Find();
};

// The component types of the popup layer, the common dialogs and the picture downloader (and the
// interface and serial types their templates use), for documents.
void RegisterInfrastructureRootTypes(engine::TypeRegistry& registry);

}  // namespace lab
