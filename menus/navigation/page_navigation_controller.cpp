/*
 * Shows one page of a strip at a time by sliding the whole strip sideways, and tells the leaving
 * and arriving pages when to prepare, load and exit. Tab presses, bus requests and the start-up
 * check all end in ChangePage, which updates the tabs and the indexes and then calls MovePage. The
 * tween's callbacks read _currentIndex and _prevPage when they fire, so both must be set before
 * the slide starts. The pager's Start has to run before the first page change, because it resets
 * the index to 0.
 */
#include "menus/navigation/page_navigation_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"
#include "menus/navigation/menu_events.h"

namespace lab {

void SingelPageController::Describe(engine::Fields<SingelPageController>& f) {
    f.Field("index", &SingelPageController::index);
    f.Operation("PreLoadPage", &SingelPageController::PreLoadPage);
    f.Operation("LoadPage", &SingelPageController::LoadPage);
    f.Operation("PreExitPage", &SingelPageController::PreExitPage);
    f.Operation("ExitPage", &SingelPageController::ExitPage);
}

// The tab does not mark itself as selected: ChangePage sets the state of all tabs. Pressing the
// current tab therefore reloads its page and leaves the tabs as they are.
void NavigationItems::SelectedPage() {
    if (auto* pager = pageNavigationController.Get()) pager->ChangePage(pageIndex);
}

void NavigationItems::SetState(bool isSelected) {
    if (auto* selected = SeletecObject.Get()) selected->SetActive(isSelected);
    if (auto* unselected = UnSeleccObject.Get()) unselected->SetActive(!isSelected);
}

// The strings are separate from the C++ names, so renaming a member does not rename its entry
// here.
void NavigationItems::Describe(engine::Fields<NavigationItems>& f) {
    f.Field("SeletecObject", &NavigationItems::SeletecObject);
    f.Field("UnSeleccObject", &NavigationItems::UnSeleccObject);
    f.Field("pageIndex", &NavigationItems::pageIndex);
    f.Field("pageNavigationController", &NavigationItems::pageNavigationController);
    f.Operation("SelectedPage", &NavigationItems::SelectedPage);
    f.Operation("SetState", &NavigationItems::SetState);
}

// Null stands for both an index out of range and an empty slot, so a caller that must tell them
// apart checks the range itself, as ChangePage does. The test for negatives comes before the cast,
// which would turn -1 into a huge index.
SingelPageController* PageNavigationController::PageAt(int index) const {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}

// No page is loaded here. The first page gets its load when someone calls ChangePage(0).
void PageNavigationController::Start() {
    _currentIndex = 0;
}

void PageNavigationController::ChangePage(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= static_cast<int>(list.size())) {
        engine::Log::Warning("page " + std::to_string(pageIndex) + " is not a page of this pager");
        return;
    }
    // Asking for the current page reloads it in place, without exit calls, tab changes or a tween.
    if (pageIndex == _currentIndex) {
        if (auto* page = PageAt(pageIndex)) {
            page->PreLoadPage();
            page->LoadPage();
        }
        return;
    }
    // The running slide is stopped without its completion, so the page it was leaving gets no
    // ExitPage. This comes before the indexes change: a slide left running would pull the strip to
    // its old target and exit whichever page _prevPage then names.
    _tween.Kill(false);
    _prevPage = _currentIndex;
    engine::Log::Info("_prevPage" + std::to_string(_prevPage));
    engine::Log::Info("_currentIndex" + std::to_string(_currentIndex));
    engine::Log::Info("_currentIndexType" + std::string("int"));
    engine::Log::Info("ListSize" + std::to_string(list.size()));
    if (auto* left = PageAt(_prevPage)) left->PreExitPage();
    for (const auto& tab : navigationItems)
        if (auto* item = tab.Get()) item->SetState(item->pageIndex == pageIndex);
    _currentIndex = pageIndex;
    if (auto* page = PageAt(_currentIndex)) page->PreLoadPage();
    MovePage();
}

// Moves the strip by the opposite of the page's own offset: a page at x 2000 needs the strip at
// -2000. Called on its own it loads the current page and exits the previous one again, and it does
// not stop a running slide, which ChangePage does beforehand.
void PageNavigationController::MovePage() {
    // An empty slot has no place on the strip: the strip stays where it is for it.
    float target = transform().localPosition().x;
    if (auto* page = PageAt(_currentIndex)) target = -page->transform().localPosition().x;
    // The callbacks hold a reference that turns null when the pager is destroyed, so a tween that
    // outlives it does nothing.
    engine::Ref<PageNavigationController> self(*this);
    _tween = engine::TweenLocalMoveX(transform(), target, kSlideSeconds)
                 .OnPlay([self] {
                     if (auto* me = self.Get())
                         if (auto* page = me->PageAt(me->_currentIndex)) page->LoadPage();
                 })
                 .OnComplete([self] {
                     if (auto* me = self.Get())
                         if (auto* page = me->PageAt(me->_prevPage)) page->ExitPage();
                 });
}

void PageNavigationController::OnEvent(const IEvent& e) {
    const auto* request = dynamic_cast<const PageChangeEvent*>(&e);
    if (request == nullptr || request->PageBase != 0) return;
    const int page = static_cast<int>(request->pageType);
    // Courses (5) and Update (6) stop here, before any popup is closed. A type up to Karname that
    // a shorter list lacks, such as 3 with two pages, still closes the popups and then ends in
    // ChangePage's warning.
    if (page < 0 || page > static_cast<int>(PageType::Karname)) return;
    if (auto popups = ServiceLocator::FindService<IPopupManager>()) popups->RemoveAllPopups();
    ChangePage(page);
}

void PageNavigationController::OnEnable() {
    if (!useEvent) return;
    _events.Take(*this);
}

// This runs whatever useEvent says, so a flag cleared while the pager is enabled does not keep the
// subscription alive.
void PageNavigationController::OnDisable() {
    _events.Release(*this);
}

void PageNavigationController::Describe(engine::Fields<PageNavigationController>& f) {
    f.Field("list", &PageNavigationController::list);
    f.Field("navigationItems", &PageNavigationController::navigationItems);
    f.Field("useEvent", &PageNavigationController::useEvent);
    f.Operation("ChangePage", &PageNavigationController::ChangePage);
    f.Operation("MovePage", &PageNavigationController::MovePage);
}

// A missing data manager counts as nothing remembered. Page 0 is requested even though the pager
// already stands there, since that request is what loads it.
void ChooseExperimentChecker::Start() {
    auto* pager = PageNavigationController.Get();
    auto data = ServiceLocator::FindService<IDataManager>();
    const bool ganjeh = data && !data->GetValue<SelectedGanjehID>().Text().empty();
    engine::Log::Info(ganjeh ? "ShowGanjeh" : "ShowExperiment");
    if (pager != nullptr) pager->ChangePage(ganjeh ? static_cast<int>(PageType::Ganje) : 0);
}

void ChooseExperimentChecker::Describe(engine::Fields<ChooseExperimentChecker>& f) {
    f.Field("PageNavigationController", &ChooseExperimentChecker::PageNavigationController);
}

void CommingSoon::ShowCommingSoon() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    // The null second callback and the empty second label leave the dialog with one button, whose
    // own callback has nothing to do.
    popups->OpenPopup<Popup_Message>(true)->Setup(
        "به زودی", "این بخش در نسخه های اتی اضافه خواهد شد", [] {}, nullptr, "متوجه شدم", "");
}

void CommingSoon::Describe(engine::Fields<CommingSoon>& f) {
    f.Operation("ShowCommingSoon", &CommingSoon::ShowCommingSoon);
}

}  // namespace lab
