// The base of every menu page: the pager drives each page through four steps as it becomes
// current and is left again.
#pragma once

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"

namespace lab {

class SingelPageController : public engine::Component {
  public:
    // The page's own number; the pager addresses pages by their place in its list, not by this.
    int index = 0;

    // The page becomes current, before the slide starts.
    virtual void PreLoadPage() = 0;
    // The slide towards this page starts.
    virtual void LoadPage() = 0;
    // This page is being left, before the slide starts.
    virtual void PreExitPage() = 0;
    // The slide away from this page has finished.
    virtual void ExitPage() = 0;

    static void Describe(engine::Fields<SingelPageController>& f);
};

}  // namespace lab
