// The popup layer's manager: builds popups from their templates under the popup layer and keeps
// them, in opening order, so they can be closed by class or all at once.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace engine {
template <class T>
class Fields;
}

namespace lab {

// A scene component on the persistent root. It registers itself as IPopupManager when it starts
// and withdraws the registration when it is destroyed (only when it is the registered one), so the
// registry never points at a destroyed manager.
//
// Popups are tracked by weak handle: one that closed itself (a button, the back key, its timer)
// stays in the list until the next RemovePopup or RemoveAllPopups, which pass over it untouched.
class PopupManager : public engine::Component, public IPopupManager {
  public:
    // Popup templates are the built-in assets "templates/<popup class name>".
    static constexpr std::string_view kTemplateFolder = "templates/";

    // The popup layer, under which every popup is built (this object when unset).
    engine::Ref<engine::Transform> popupParent;
    std::vector<engine::Ref<BasePopup>> _popups;

    void Awake() override;
    void OnDestroy() override;

    void RemoveAllPopups() override;
    // The template is the built-in asset kTemplateFolder + `templateName`. A missing or
    // malformed template, or one whose root lacks the popup's component, throws PopupOpenError and
    // leaves nothing behind.
    BasePopup* OpenPopupNamed(std::string_view templateName, PopupComponentFinder find,
                              bool withAnimation) override;
    void RemovePopupsWhere(const std::function<bool(const BasePopup&)>& matches) override;

    static void Describe(engine::Fields<PopupManager>& f);
};

}  // namespace lab
