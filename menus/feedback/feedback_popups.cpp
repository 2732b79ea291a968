/*
 * Fills the feedback popup through a callback that runs from the popup to its category bar and
 * back. Popup_Feedbacks::Setup hands the bar a function; the bar fetches the filters, builds a
 * button for them and selects the first, and a selection passes its filter to RefreshFeedBacks,
 * which replaces the rows. A row keeps its model so that its button can open the comment popup for
 * the right experiment. Both fetches are coroutines that may outlive their object, so they go on
 * only through a weak reference.
 */
#include "menus/feedback/feedback_popups.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/service_locator.h"
#include "menus/achievements/filter_buttons.h"
#include "menus/feedback/popup_submit_comment.h"

namespace lab {

// --- FeedBackCategoryPresenter ---

void FeedBackCategoryPresenter::FetchServices() {
    _feedBackService = ServiceLocator::FindService<FeedBackService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
}

engine::Task<> FeedBackCategoryPresenter::Setup(engine::Callback<FeedBackFilterModel> refresh) {
    // Taken before the first wait: the bar may be destroyed while the filters are fetched, and
    // `this` must not be touched after that.
    auto self = engine::WeakSelf(this);
    FetchServices();
    _refresh = std::move(refresh);
    if (!_feedBackService) co_return;
    std::vector<FeedBackFilterModel> filters;
    try {
        engine::Task<std::vector<FeedBackFilterModel>> fetch = _feedBackService->GetFeedBackFilters();
        filters = co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the feedback filters are not available: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    if (!me) co_return;
    // Stored before the buttons are built and the first is chosen, because RequestToRefreshItems
    // looks the chosen id up in this list.
    me->_filters = std::move(filters);
    me->GenerateButtons(me->_filters);
    // When no button could be built, nothing is selected and no refresh is requested.
    if (!me->_buttons.empty()) me->CheckAllButtons(me->_filters.front().id);
}

void FeedBackCategoryPresenter::GenerateButtons(const std::vector<FeedBackFilterModel>& data) {
    GenerateFilterButtons(*this, _buttons, buttonTemplate.get(), buttonParent.Get(), data,
                          &FeedBackFilterModel::color);
}

// There is no check for the current choice, so choosing the selected filter again also requests
// its rows again.
void FeedBackCategoryPresenter::CheckAllButtons(const std::string& selectedButtonId) {
    SelectFilterButton(_buttons, selectedButtonId);
    RequestToRefreshItems(selectedButtonId);
}

void FeedBackCategoryPresenter::RequestToRefreshItems(const std::string& filterId) {
    const FeedBackFilterModel* found = FilterWithId(_filters, filterId);
    // An id that is not in the list, or a missing callback, ends the request quietly.
    if (!found || !_refresh) return;
    // Copied: the refresh may outlive this call's view of the list.
    const FeedBackFilterModel filter = *found;
    _refresh(filter);
}

void FeedBackCategoryPresenter::Describe(engine::Fields<FeedBackCategoryPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("buttonTemplate", &FeedBackCategoryPresenter::buttonTemplate);
    f.Field("buttonParent", &FeedBackCategoryPresenter::buttonParent);
}

// --- SingleFeedBackPresenter ---

void SingleFeedBackPresenter::Setup(const FeedBackModel& model) {
    _model = model;
    if (auto* label = title.Get()) label->SetText(model.title);
    if (auto* label = courseName.Get()) label->SetText(model.courseName);
    if (auto* button = sendFeedBackButton.Get()) {
        // The old listener goes first, so that a repeated Setup does not make one tap open the
        // popup twice.
        button->onClick.RemoveListener(_send);
        _send = button->onClick.AddListener(this, &SingleFeedBackPresenter::SendFeedBack);
    }
}

void SingleFeedBackPresenter::SendFeedBack() {
    if (auto popups = ServiceLocator::FindService<IPopupManager>())
        popups->OpenPopup<Popup_SubmitComment>(true)->Setup(_model.experimentId);
}

void SingleFeedBackPresenter::Describe(engine::Fields<SingleFeedBackPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("title", &SingleFeedBackPresenter::title);
    f.Field("courseName", &SingleFeedBackPresenter::courseName);
    f.Field("sendFeedBackButton", &SingleFeedBackPresenter::sendFeedBackButton);
}

// --- Popup_Feedbacks ---

void Popup_Feedbacks::Setup() {
    _feedBackService = ServiceLocator::FindService<FeedBackService>();
    auto* bar = feedBackCategoryPresenter.Get();
    if (!bar) return;
    // The bar keeps the callback and may call it late; the reference yields null once this popup
    // is gone.
    engine::Ref<Popup_Feedbacks> self(*this);
    bar->Setup([self](FeedBackFilterModel filter) {
           if (auto* me = self.Get()) me->RefreshFeedBacks(std::move(filter)).Forget();
       })
        .Forget();
}

// The filter is taken by value, so the coroutine owns it while it waits.
engine::Task<void> Popup_Feedbacks::RefreshFeedBacks(FeedBackFilterModel filterModel) {
    auto self = engine::WeakSelf(this);
    // Children are removed from last to first, so a removal cannot shift the indices still to
    // visit. This comes before the fetch, so a failed one leaves the list empty.
    if (auto* container = feedBackContainer.Get())
        for (int i = container->childCount() - 1; i >= 0; --i)
            engine::Object::Destroy(container->GetChild(i)->gameObject());
    if (!_feedBackService) co_return;
    std::vector<FeedBackModel> items;
    try {
        engine::Task<std::vector<FeedBackModel>> fetch = _feedBackService->GetFeedBacks(filterModel.id);
        items = co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the feedback items are not available: ") + e.what());
        co_return;
    }
    auto* me = self.Lock();
    if (!me) co_return;
    for (const FeedBackModel& item : items) {
        auto* original = me->feedBackPresenter.Get();
        auto* container = me->feedBackContainer.Get();
        // Without a row template or a container no further row can be made.
        if (!original || !container) break;
        SingleFeedBackPresenter& row = engine::Instantiate(*original, container);
        row.gameObject().SetActive(true);
        row.Setup(item);
    }
}

void Popup_Feedbacks::SendFeedback() {
    ClosePopup();
}

void Popup_Feedbacks::Describe(engine::Fields<Popup_Feedbacks>& f) {
    f.Base<BasePopup>();
    f.Field("feedBackPresenter", &Popup_Feedbacks::feedBackPresenter);
    f.Field("feedBackContainer", &Popup_Feedbacks::feedBackContainer);
    f.Field("feedBackCategoryPresenter", &Popup_Feedbacks::feedBackCategoryPresenter);
    f.Operation("SendFeedback", &Popup_Feedbacks::SendFeedback);
}

}  // namespace lab
