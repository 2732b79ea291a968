/*
 * Fills the report-card list from KarnameService and keeps the loading overlay and the empty
 * notice in step with it. PreLoadPage finds the service and gives the course bar a callback, so it
 * has to run before the first fill. A course choice leads to Fill with the kept rows; a pull leads
 * to Fill with a refresh for the filter stored last. Fill clears the old rows before it waits, and
 * the counter _fills decides after the wait whether its result may still be shown.
 */
#include "menus/report_card/karname_page.h"

#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

void KarnamePage::Start() {
    if (auto* list = refreshScrollView.Get())
        _pull = list->OnPullRefresh.AddListener([page = engine::Ref(this)] {
            auto* me = page.Get();
            if (me && me->_currentFilter) me->GenerateKarnameItems(*me->_currentFilter).Forget();
        });
}

void KarnamePage::OnDestroy() {
    if (auto* list = refreshScrollView.Get()) list->OnPullRefresh.RemoveListener(_pull);
}

void KarnamePage::PreLoadPage() {
    _karnameService = ServiceLocator::FindService<KarnameService>();
    gameObject().SetActive(true);
    auto* bar = CategoryPresenter.Get();
    if (!bar) return;
    // Setup fetches the filters and then selects the first one, so the first fill starts from this
    // callback and not from PreLoadPage itself.
    bar->Setup([page = engine::Ref(this)](KarnameFilterModel filter) {
           if (auto* me = page.Get()) me->GenerateKarnameItemsWithoutRefresh(std::move(filter)).Forget();
       })
        .Forget();
}

void KarnamePage::LoadPage() {
    gameObject().SetActive(true);
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(true);
}

void KarnamePage::PreExitPage() {
    if (auto* marker = buttonSelectedImage.Get()) marker->SetActive(false);
}

void KarnamePage::ExitPage() {
    gameObject().SetActive(false);
}

engine::Task<> KarnamePage::GenerateKarnameItems(KarnameFilterModel model) {
    return Fill(std::move(model), true);
}

engine::Task<> KarnamePage::GenerateKarnameItemsWithoutRefresh(KarnameFilterModel model) {
    return Fill(std::move(model), false);
}

engine::Task<> KarnamePage::Fill(KarnameFilterModel model, bool refresh) {
    auto self = engine::WeakSelf(this);
    _currentFilter = model;
    // If fill 1 is still waiting when fill 2 starts, _fills is 2, and fill 1 sees 1 != 2 once it
    // resumes.
    const int fill = ++_fills;
    // Keeps this fill's own overlay, because a later fill puts its overlay into _loadingPopup.
    engine::Ref<Popup_LoadingPopup> opened;
    if (auto popups = ServiceLocator::FindService<IPopupManager>()) {
        auto* loading = popups->OpenPopup<Popup_LoadingPopup>(true);
        loading->Setup(nullptr, kLoadingLimitSeconds);
        _loadingPopup = opened = loading;
    }
    if (refresh && gameObject().activeInHierarchy()) StartRoutine(CloseLoadingPopup());
    if (auto* empty = noReport.Get()) empty->SetActive(false);
    DestroyKarnameItems();

    // The local shared_ptr keeps the service alive over the wait even if the page, which holds the
    // other one, is destroyed meanwhile.
    std::shared_ptr<KarnameService> service = _karnameService;
    if (!service) co_return;
    std::vector<KarnameModel> rows;
    try {
        auto fetch = refresh ? service->FetchAllKarname(model.id, model.name)
                             : service->FetchAllKarnameWithoutRefresh(model.id, model.name);
        rows = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the report card could not be filled: ") + error.what());
        co_return;
    }
    // The page may have been destroyed during the wait, so from here on members are reached
    // through the locked pointer and not through this.
    KarnamePage* me = self.Lock();
    if (!me) co_return;
    if (fill != me->_fills) {
        // A later fill owns the list; this one only takes its own overlay away.
        auto* loading = opened.Get();
        if (!refresh && loading) loading->FinishLoading();
        co_return;
    }
    if (auto* empty = me->noReport.Get()) empty->SetActive(rows.empty());
    if (auto* score = me->scoreCalculationObj.Get()) score->SetActive(false);
    engine::Transform* parent = me->karnameParent.Get();
    if (parent && me->SingleKaranmePresenter) {
        for (const KarnameModel& row : rows)
            if (auto* made = me->SingleKaranmePresenter->Instantiate(parent)
                                 .GetComponent<lab::SingleKaranmePresenter>())
                made->Setup(row);
    }
    // After a pull the overlay is left to CloseLoadingPopup, which runs on its own clock.
    auto* loading = me->_loadingPopup.Get();
    if (!refresh && loading) loading->FinishLoading();
}

engine::Routine KarnamePage::CloseLoadingPopup() {
    co_await engine::WaitForSeconds{kPullCloseSeconds};
    if (auto* loading = _loadingPopup.Get()) loading->FinishLoading();
}

void KarnamePage::DestroyKarnameItems() {
    engine::Transform* parent = karnameParent.Get();
    if (!parent) return;
    // Counting upwards works because a destroyed row stays a child, marked destroyQueued, until it
    // is removed later; the indexes do not shift during the loop.
    for (int i = 0; i < parent->childCount(); ++i) engine::Object::Destroy(parent->GetChild(i)->gameObject());
}

void KarnamePage::Describe(engine::Fields<KarnamePage>& f) {
    f.Base<SingelPageController>();
    f.Field("buttonSelectedImage", &KarnamePage::buttonSelectedImage);
    f.Field("CategoryPresenter", &KarnamePage::CategoryPresenter);
    f.Field("SingleKaranmePresenter", &KarnamePage::SingleKaranmePresenter);
    f.Field("karnameParent", &KarnamePage::karnameParent);
    f.Field("noReport", &KarnamePage::noReport);
    f.Field("scoreCalculationObj", &KarnamePage::scoreCalculationObj);
    f.Field("refreshScrollView", &KarnamePage::refreshScrollView);
}

}  // namespace lab
