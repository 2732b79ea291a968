/*
 * Fills the closet's grid for the category chosen in the bar, from the items kept by the client
 * or, after a pull, from a new request. PreLoadPage starts the bar, whose callback leads into
 * Fill; the pull listener reaches the same Fill with _currentFilter. Fill opens the loading
 * overlay, awaits the items and then shows either the grid or the message panel. Only after that
 * does it close the overlay, with a short delay while the page is active.
 */
#include "menus/study_closet/study_closet_page.h"

#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

void StudyClosetErrorPresenter::ShowConnectionIsLost() {
    SetText(problemInFetchData);
}

void StudyClosetErrorPresenter::ShowListIsEmptyError() {
    SetText(emptyData);
}

void StudyClosetErrorPresenter::SetText(const std::string& error) {
    if (auto* text = errorMessage.Get()) text->SetText(error);
}

void StudyClosetErrorPresenter::Describe(engine::Fields<StudyClosetErrorPresenter>& f) {
    f.Field("emptyData", &StudyClosetErrorPresenter::emptyData);
    f.Field("problemInFetchData", &StudyClosetErrorPresenter::problemInFetchData);
    f.Field("errorMessage", &StudyClosetErrorPresenter::errorMessage);
}

void StudyClosetPage::Start() {
    // The token is kept because OnDestroy needs it to take this listener off the list again. A
    // pull made before any category was chosen does nothing.
    if (auto* list = refreshScrollView.Get())
        _pull = list->OnPullRefresh.AddListener([page = engine::Ref(this)] {
            auto* me = page.Get();
            if (me && me->_currentFilter) me->RefreshItem(*me->_currentFilter).Forget();
        });
}

void StudyClosetPage::OnDestroy() {
    if (auto* list = refreshScrollView.Get()) list->OnPullRefresh.RemoveListener(_pull);
}

void StudyClosetPage::PreLoadPage() {
    gameObject().SetActive(true);
    // Set before the bar is started, because the bar's callback runs Fill, which reads the grade
    // from here and would otherwise send an empty one.
    _dataManager = ServiceLocator::FindService<IDataManager>();
    auto* bar = categoryPresenter.Get();
    if (!bar) return;
    bar->Setup([page = engine::Ref(this)](StudyClosetFilterModel filter) {
           if (auto* me = page.Get()) me->RefreshItemWithoutGetDataAgain(std::move(filter)).Forget();
       })
        .Forget();
}

void StudyClosetPage::LoadPage() {
    gameObject().SetActive(true);
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(true);
}

void StudyClosetPage::PreExitPage() {
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(false);
}

void StudyClosetPage::ExitPage() {
    gameObject().SetActive(false);
}

engine::Task<> StudyClosetPage::RefreshItem(StudyClosetFilterModel filter) {
    return Fill(std::move(filter), true);
}

engine::Task<> StudyClosetPage::RefreshItemWithoutGetDataAgain(StudyClosetFilterModel filter) {
    return Fill(std::move(filter), false);
}

engine::Task<> StudyClosetPage::Fill(StudyClosetFilterModel filter, bool refresh) {
    auto self = engine::WeakSelf(this);
    // Stored before the await and not undone on failure, so a pull after a failed fill asks for
    // this same category again.
    _currentFilter = filter;
    engine::Ref<Popup_LoadingPopup> loading;
    if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
        auto* opened = popups->OpenPopup<Popup_LoadingPopup>(true);
        opened->Setup(nullptr, kLoadingLimitSeconds);
        loading = opened;
    }
    // A colour the server did not send leaves the page's own.
    if (auto* background = backgroundImage.Get(); background && filter.BackGroundColor.a > 0.0f)
        background->SetColor(filter.BackGroundColor);

    std::shared_ptr<StudyClosetService> service = ServiceLocator::FindService<StudyClosetService>();
    if (!service) co_return;
    // Read before the await, while the page is known to be alive; the request then works with this
    // local copy.
    const std::string grade = _dataManager ? _dataManager->GetValue<Degree>().Text() : "";
    std::vector<StudyClosetItemModel> items;
    try {
        auto fetch = refresh ? service->GetStudyClosetItems(filter, grade)
                             : service->GetStudyClosetItemsWithoutRefresh(filter, grade);
        items = co_await fetch;
    } catch (const std::exception& error) {
        // What shows stays; the overlay goes by its own time limit.
        engine::Log::Warning(std::string("the study closet could not be filled: ") + error.what());
        co_return;
    }
    // The page may have been destroyed during the fetch. From here on its members are reached
    // through me, not through this.
    StudyClosetPage* me = self.Lock();
    if (!me) co_return;
    me->ShowStudyClosetItemState(!items.empty());
    if (items.empty()) {
        if (auto* error = me->errorPresenter.Get()) error->ShowListIsEmptyError();
    } else {
        engine::Log::Info("studyCloset = " + std::to_string(items.size()));
        if (auto* grid = me->studyClosetPresenter.Get()) grid->RefreshItems(items);
    }
    // The delayed close is a routine of this page, so it is started only while the page is active.
    // If the student has moved to another page during the fetch, the overlay is finished at once.
    if (me->gameObject().activeInHierarchy())
        me->StartRoutine(me->StopLoading(loading));
    else if (auto* overlay = loading.Get())
        overlay->FinishLoading();
}

// The popup can go away by itself during the wait, for instance at its time limit, so the
// reference is resolved again afterwards.
engine::Routine StudyClosetPage::StopLoading(engine::Ref<Popup_LoadingPopup> popup) {
    co_await engine::WaitForSeconds{kLoadingCloseSeconds};
    if (auto* loading = popup.Get()) loading->FinishLoading();
}

// Grid and message panel are switched as a pair, so one is shown exactly when the other is hidden.
void StudyClosetPage::ShowStudyClosetItemState(bool state) {
    if (auto* grid = studyClosetPresenter.Get()) grid->gameObject().SetActive(state);
    if (auto* error = errorPresenter.Get()) error->gameObject().SetActive(!state);
}

void StudyClosetPage::Describe(engine::Fields<StudyClosetPage>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &StudyClosetPage::buttonSelectedImage);
    f.Field("backgroundImage", &StudyClosetPage::backgroundImage);
    f.Field("categoryPresenter", &StudyClosetPage::categoryPresenter);
    f.Field("studyClosetPresenter", &StudyClosetPage::studyClosetPresenter);
    f.Field("errorPresenter", &StudyClosetPage::errorPresenter);
    f.Field("refreshScrollView", &StudyClosetPage::refreshScrollView);
}

}  // namespace lab
