// The popup layer as the rest of the app sees it: open a popup by its class, close popups by class
// or all at once. The typed operations are thin templates over a by-name core, so a fake manager in
// a test only implements the three virtual operations.
#pragma once

#include <concepts>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "infrastructure/popups/base_popup.h"
// OpenPopup's one-dialog rule names the connection dialog, so every user of the interface sees it.
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/service_locator.h"
#include "infrastructure/type_name.h"

namespace lab {

// OpenPopup could not build the popup: its template is missing or malformed, or its root lacks the
// popup's component. Nothing was added to the manager's list.
class PopupOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

template <class T>
concept PopupType = std::derived_from<T, BasePopup>;

class IPopupManager : public Service {
  public:
    // Picks the popup component of type T off a freshly built template root; null when absent.
    using PopupComponentFinder = BasePopup* (*)(engine::GameObject& root);

    // Builds the template named after T's simple class name under the popup layer, opens it (with
    // the slide when `withAnimation`) and returns it for the caller's Setup. Opening
    // Popup_NoInternet first closes the one already open. Throws PopupOpenError.
    template <PopupType T>
    T* OpenPopup(bool withAnimation) {
        if constexpr (std::is_same_v<T, Popup_NoInternet>) RemovePopup<Popup_NoInternet>();
        BasePopup* popup = OpenPopupNamed(SimpleTypeName<T>(), &FindPopupComponent<T>, withAnimation);
        return static_cast<T*>(popup);
    }

    // Closes every tracked popup that is a T (subclasses included) and forgets them all.
    template <PopupType T>
    void RemovePopup() {
        RemovePopupsWhere([](const BasePopup& popup) { return dynamic_cast<const T*>(&popup) != nullptr; });
    }

    // Closes every tracked popup and empties the list.
    virtual void RemoveAllPopups() = 0;

    // The by-name core of OpenPopup: `find` must return a component of the popup's type, which is
    // what OpenPopup casts the result back to. Never returns null; throws PopupOpenError.
    virtual BasePopup* OpenPopupNamed(std::string_view templateName, PopupComponentFinder find,
                                      bool withAnimation) = 0;
    // The core of RemovePopup: closes the tracked, still living popups `matches` selects, in opening
    // order, and drops them (and every tracked popup that is already gone) from the list.
    virtual void RemovePopupsWhere(const std::function<bool(const BasePopup&)>& matches) = 0;

  private:
    template <PopupType T>
    static BasePopup* FindPopupComponent(engine::GameObject& root) {
        return root.GetComponent<T>();
    }
};

}  // namespace lab
