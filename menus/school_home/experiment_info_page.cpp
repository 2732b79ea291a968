/*
 * Builds and rebuilds the tabs and lesson pages of the road map from server data. A rebuild goes
 * through SetupExperimentPage, which hands BuildRoadMap to the loading overlay as a callback; that
 * task fetches the data, clears the old items and starts two routines, one making pages and tabs
 * over several frames, the other selecting the first tab and closing the overlay. _tabs and the
 * nested pager's list are filled in step, so a tab's index is also its page's index. Callbacks and
 * both fetching tasks look the page up again before using it, because it may have been destroyed
 * meanwhile.
 */
#include "menus/school_home/experiment_info_page.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/service_locator.h"
#include "menus/menu_popups.h"
#include "menus/navigation/menu_events.h"

namespace lab {

using meta::ChooseExperiment::CategoryButton;

void ExperimentInfoPage::Awake() {
    _popupManager = ServiceLocator::FindService<IPopupManager>();
    _retrieveRoadmap = ServiceLocator::FindService<IRetrieveRoadmap>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
    // Subscribed last, so the service handles are already set when an event leads to OnEvent.
    _events.Take(*this);
}

void ExperimentInfoPage::OnDestroy() {
    _events.Release(*this);
}

void ExperimentInfoPage::Start() {
    StartPage().Forget();
}

// Starts the first build, then looks up the stored choice with a fetch of its own, independent of
// the one in BuildRoadMap. Without a stored choice it ends before that fetch, and no awards are
// shown either.
engine::Task<void> ExperimentInfoPage::StartPage() {
    auto self = engine::WeakSelf(this);
    SetupExperimentPage();
    if (!_dataManager || !_retrieveRoadmap) co_return;
    const std::string selected = _dataManager->GetValue<SelectedExperiment>().Text();
    if (selected.empty()) co_return;
    const std::string degree = _dataManager->GetValue<Degree>().Text();
    engine::Task<std::vector<RoadmapModel>> fetch =
        _retrieveRoadmap->GetAllRoadmapForEducationalBackGround(degree);
    std::vector<RoadmapModel> entries;
    try {
        entries = co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the experiment chosen last could not be looked up: ") + e.what());
        co_return;
    }
    // The page can be destroyed during the await, so from here on members are reached only through
    // me.
    auto* me = self.Lock();
    if (!me) co_return;
    auto match = std::find_if(entries.begin(), entries.end(),
                              [&](const RoadmapModel& entry) { return entry.id == selected; });
    // An id that matches no entry skips the panel, but the stored awards are still shown.
    if (match != entries.end()) me->OpenExperimentInfoPanel(*match);
    me->ShowAchievemtn();
}

void ExperimentInfoPage::PreLoadPage() {
    gameObject().SetActive(true);
}

void ExperimentInfoPage::LoadPage() {
    gameObject().SetActive(true);
    if (auto* selected = buttonSelectedImage.Get()) selected->SetActive(true);
}

// The selected image goes off here already, while the page object itself stays active until
// ExitPage.
void ExperimentInfoPage::PreExitPage() {
    if (auto* selected = buttonSelectedImage.Get()) selected->SetActive(false);
}

void ExperimentInfoPage::ExitPage() {
    gameObject().SetActive(false);
}

// Shared entry for the first build, a pull on a lesson page and the return from the panel. The
// fetch starts only from the overlay's callback, so without a popup manager nothing is rebuilt.
void ExperimentInfoPage::SetupExperimentPage() {
    if (!_popupManager) return;
    engine::Ref<ExperimentInfoPage> self(*this);
    _popupManager->OpenPopup<Popup_LoadingPopup>(true)->Setup(
        [self] {
            if (auto* me = self.Get()) me->BuildRoadMap().Forget();
        },
        kLoadingTimeout);
}

engine::Task<void> ExperimentInfoPage::BuildRoadMap() {
    auto self = engine::WeakSelf(this);
    if (!_dataManager || !_retrieveRoadmap) co_return;
    // This local handle serves the second request, which is made after an await, when this may no
    // longer exist. The degree is read up front for the same reason.
    auto roadmap = _retrieveRoadmap;
    const std::string degree = _dataManager->GetValue<Degree>().Text();
    std::vector<RoadmapModel> experiments;
    std::vector<LessonModel> lessons;
    try {
        engine::Task<std::vector<RoadmapModel>> entries =
            roadmap->GetAllRoadmapForEducationalBackGround(degree);
        experiments = co_await entries;
        engine::Task<std::vector<LessonModel>> lessonFetch =
            roadmap->GetAllLessonModelsForEducationalBackGround(degree);
        lessons = co_await lessonFetch;
    } catch (const std::exception& e) {
        // What is shown stays; the overlay goes by itself.
        engine::Log::Warning(std::string("the road map could not be fetched: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    if (!me) co_return;
    // A page that is not shown builds nothing (its routines could not run); it keeps what it has.
    if (!me->gameObject().activeInHierarchy()) co_return;
    // Clearing must come before GenerateItems starts: new tabs and pages are appended, and their
    // indexes match only if both lists begin empty.
    me->DestroyAllButtons();
    me->StartRoutine(me->GenerateItems(std::move(lessons), std::move(experiments)));
    // Runs beside GenerateItems rather than after it; its initial delay gives the first tabs time
    // to appear.
    me->StartRoutine(me->SetSliderPlace());
}

void ExperimentInfoPage::DestroyAllButtons() {
    for (const auto& tab : _tabs)
        if (auto* t = tab.Get()) engine::Object::Destroy(t->gameObject());
    _tabs.clear();
    if (auto* pager = experimentPageNavigation.Get()) {
        for (const auto& page : pager->list)
            if (auto* p = page.Get()) engine::Object::Destroy(p->gameObject());
        pager->list.clear();
    }
}

// Makes one page and one tab per lesson. The lists are taken by value, so the routine owns them
// across its frame waits.
engine::Routine ExperimentInfoPage::GenerateItems(std::vector<LessonModel> lessons,
                                                  std::vector<RoadmapModel> experiments) {
    engine::Ref<ExperimentInfoPage> self(*this);
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const LessonModel& lesson = lessons[i];
        std::vector<RoadmapModel> entries;
        // Entries are matched by the lesson's text, so an entry that names several lessons gets a
        // card on each of their pages, and a lesson without entries still gets an empty page.
        for (const RoadmapModel& entry : experiments)
            if (std::find(entry.lesson.begin(), entry.lesson.end(), lesson.text) != entry.lesson.end())
                entries.push_back(entry);
        // Looked up again for each lesson, since the template or parent may have gone during a
        // frame wait.
        ExperimentsPage* templ = experimentsPage.Get();
        engine::Transform* parent = experimentsParent.Get();
        if (templ == nullptr || parent == nullptr) co_return;
        engine::GameObject& copy = engine::Instantiate(templ->gameObject(), parent);
        // Lesson 0 sits at x = 0, lesson 1 at 1000 and lesson 4 at 4000.
        copy.transform().SetLocalPosition({kPageSpacing * static_cast<float>(i), 0, 0});
        copy.SetActive(true);
        auto* page = copy.GetComponent<ExperimentsPage>();
        page->SetupExperimentData(
            std::move(entries),
            [self](RoadmapModel model) {
                if (auto* me = self.Get()) me->OpenExperimentInfoPanel(std::move(model));
            },
            static_cast<int>(i),
            [self] {
                if (auto* me = self.Get()) me->SetupExperimentPage();
            });
        CreateButton(static_cast<int>(i), lesson, *page);
        // With five lessons the wait comes after i = 2, so three pages are made in one frame and
        // two in the next.
        if ((i + 1) % kPagesPerFrame == 0) co_await engine::NextFrame{};
    }
}

// Adds the tab and the page to their lists together. If the tab template or its parent is missing,
// neither is added, so the pager does not get a page without a tab.
void ExperimentInfoPage::CreateButton(int index, const LessonModel& lesson, ExperimentsPage& page) {
    CategoryButton* templ = categoryButton.Get();
    engine::Transform* parent = categoryButtonParent.Get();
    if (templ == nullptr || parent == nullptr) return;
    engine::GameObject& copy = engine::Instantiate(templ->gameObject(), parent);
    copy.SetActive(true);
    auto* tab = copy.GetComponent<CategoryButton>();
    engine::Ref<ExperimentInfoPage> self(*this);
    tab->Setup(
        lesson, index == 0,
        [self](int pageIndex, LessonModel chosen) {
            if (auto* me = self.Get()) me->SelectNewTab(pageIndex, std::move(chosen));
        },
        index);
    if (auto* pager = experimentPageNavigation.Get()) pager->list.emplace_back(page);
    _tabs.emplace_back(*tab);
}

// Selects the first tab 0.25 s after the start and removes the overlay 0.75 s later, so a
// successful build hides it after about one second instead of at the 10 s timeout.
engine::Routine ExperimentInfoPage::SetSliderPlace() {
    co_await engine::WaitForSeconds{kSelectDelay};
    FixCategoryButtons();
    CategoryButton* first = _tabs.empty() ? nullptr : _tabs.front().Get();
    // No lesson, no tab: the overlay goes by itself.
    if (first == nullptr) co_return;
    // Selecting the tab runs the callback set in CreateButton, which brings SelectNewTab the index
    // 0 and the lesson's colour.
    first->SelectButton();
    co_await engine::WaitForSeconds{kHideLoadingDelay};
    HideLoadingPopup();
}

void ExperimentInfoPage::FixCategoryButtons() {
    if (auto* scroll = experimentsScrollRect.Get()) scroll->SetVerticalNormalizedPosition(0.0f);
}

void ExperimentInfoPage::HideLoadingPopup() {
    if (_popupManager) _popupManager->RemovePopup<Popup_LoadingPopup>();
}

// Resets every live tab, the chosen one included, before the background colour and the nested
// pager follow the new choice.
void ExperimentInfoPage::SelectNewTab(int index, LessonModel lesson) {
    for (const auto& tab : _tabs)
        if (auto* t = tab.Get()) t->ResetButton();
    if (auto* background = CategoryBackGroundColor.Get()) background->SetColor(lesson.BackGroundColor);
    if (auto* pager = experimentPageNavigation.Get()) pager->ChangePage(index);
}

void ExperimentInfoPage::OpenExperimentInfoPanel(RoadmapModel model) {
    if (auto* panel = experimentPresenter.Get()) panel->SetupExperimentPageInfo(std::move(model));
}

void ExperimentInfoPage::ShowAchievemtn() {
    menu_popups::ShowStoredAwards();
}

// CheckAward only shows the awards again; BackToRoadMap runs a full rebuild with a new fetch.
void ExperimentInfoPage::OnEvent(const IEvent& e) {
    if (dynamic_cast<const CheckAward*>(&e) != nullptr) {
        engine::Log::Info("Check award event received");
        ShowAchievemtn();
        return;
    }
    if (dynamic_cast<const BackToRoadMap*>(&e) != nullptr) {
        engine::Log::Info("Finish quest event received");
        SetupExperimentPage();
    }
}

// The strings are separate from the member names, so the compiler does not notice when a renamed
// member and its string drift apart.
void ExperimentInfoPage::Describe(engine::Fields<ExperimentInfoPage>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &ExperimentInfoPage::buttonSelectedImage);
    f.Field("categoryButton", &ExperimentInfoPage::categoryButton);
    f.Field("categoryButtonParent", &ExperimentInfoPage::categoryButtonParent);
    f.Field("experimentsPage", &ExperimentInfoPage::experimentsPage);
    f.Field("experimentsParent", &ExperimentInfoPage::experimentsParent);
    f.Field("experimentPageNavigation", &ExperimentInfoPage::experimentPageNavigation);
    f.Field("experimentPresenter", &ExperimentInfoPage::experimentPresenter);
    f.Field("CategoryBackGroundColor", &ExperimentInfoPage::CategoryBackGroundColor);
    f.Field("experimentsScrollRect", &ExperimentInfoPage::experimentsScrollRect);
    f.Operation("SetupExperimentPage", &ExperimentInfoPage::SetupExperimentPage);
    f.Operation("ShowAchievemtn", &ExperimentInfoPage::ShowAchievemtn);
}

}  // namespace lab
