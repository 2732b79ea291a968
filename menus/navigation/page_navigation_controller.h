// The menu pager: one horizontal strip of pages, one of them current. A change slides the strip
// so the new page fills the screen and drives both pages through their lifecycle; tab buttons
// show which page is current. Other screens ask for a page over the event bus.
//
// Rules it keeps:
// - Asking for the current page again runs PreLoadPage and LoadPage on it, and slides nothing.
// - A change stops a running slide without completing it, so the page that slide was leaving gets
//   no ExitPage. The slide's callbacks read the current and the left page when they fire.
// - A page number outside the list is ignored; an empty entry in the list is skipped by every
//   lifecycle call (the strip still slides, so the tabs and the slide stay in step).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"
#include "infrastructure/event_manager.h"
#include "menus/event_subscription.h"
#include "menus/navigation/singel_page_controller.h"

namespace lab {

class PageNavigationController;

// One tab of the tab bar.
class NavigationItems : public engine::Component {
  public:
    engine::Ref<engine::GameObject> SeletecObject;
    engine::Ref<engine::GameObject> UnSeleccObject;
    int pageIndex = 0;
    engine::Ref<PageNavigationController> pageNavigationController;

    // Bound to the tab's button.
    void SelectedPage();
    void SetState(bool isSelected);

    static void Describe(engine::Fields<NavigationItems>& f);
};

class PageNavigationController : public engine::Component, public IEventListener {
  public:
    static constexpr float kSlideSeconds = 0.5f;

    std::vector<engine::Ref<SingelPageController>> list;
    std::vector<engine::Ref<NavigationItems>> navigationItems;
    bool useEvent = false;
    int _currentIndex = 0;
    int _prevPage = -1;
    engine::Tweener _tween;

    void ChangePage(int pageIndex);
    void MovePage();
    void OnEvent(const IEvent& e) override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<PageNavigationController>& f);

  private:
    // The page at `index`, or null for an empty entry or an index outside the list.
    SingelPageController* PageAt(int index) const;

    EventSubscription _events;
};

// Picks the menu's first page when the scene starts: the study closet when an item's popup is to
// open again, else the home page. It must start after the pager, whose own start shows page 0.
class ChooseExperimentChecker : public engine::Component {
  public:
    engine::Ref<::lab::PageNavigationController> PageNavigationController;

    void Start() override;

    static void Describe(engine::Fields<ChooseExperimentChecker>& f);
};

// The button of a feature that is not offered yet.
class CommingSoon : public engine::Component {
  public:
    void ShowCommingSoon();

    static void Describe(engine::Fields<CommingSoon>& f);
};

}  // namespace lab
