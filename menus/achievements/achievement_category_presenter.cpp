/*
 * Loads the filters for the user's degree and turns a choice of button into a call to the page.
 * Setup keeps its own filter list, builds the buttons from it and selects the first one; that
 * selection and later clicks both run through CheckAllButtons. A button passes only an id, which
 * is looked up in the kept list, so the list must be filled before any selection.
 */
#include "menus/achievements/achievement_category_presenter.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "menus/achievements/filter_buttons.h"

namespace lab {

void AchievementCategoryPresenter::FetchServices() {
    _achievementService = ServiceLocator::FindService<AchievementService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();
}

engine::Task<> AchievementCategoryPresenter::Setup(engine::Callback<AchievementFilterModel> refresh) {
    auto self = engine::WeakSelf(this);
    FetchServices();
    const std::string degree = _dataManager ? _dataManager->GetValue<Degree>().Value.value_or("") : "";
    _refresh = std::move(refresh);
    std::shared_ptr<AchievementService> service = _achievementService;
    if (!service) co_return;

    std::shared_ptr<std::vector<AchievementFilterModel>> filters;
    try {
        auto fetch = service->GetFilters(degree);
        filters = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the achievement filters are not available: ") + error.what());
        co_return;
    }
    // The component can be destroyed during the wait, so from here on members are reached through
    // the locked pointer and not through `this`.
    AchievementCategoryPresenter* me = self.Lock();
    if (!me || !filters) co_return;
    // A copy: the service refills its one list at every call.
    me->_filters = *filters;
    me->GenerateButtons(me->_filters);
    if (!me->_buttons.empty()) me->CheckAllButtons(me->_filters.front().id);
}

void AchievementCategoryPresenter::GenerateButtons(const std::vector<AchievementFilterModel>& data) {
    GenerateFilterButtons(*this, _buttons, buttonTemplate.get(), buttonParent.Get(), data,
                          &AchievementFilterModel::FilterColor);
}

// Marks the button first, then reports the choice, so the page's callback runs with the selection
// already in place.
void AchievementCategoryPresenter::CheckAllButtons(const std::string& selectedButtonId) {
    SelectFilterButton(_buttons, selectedButtonId);
    RequestToRefreshItems(selectedButtonId);
}

// An id that is not in the kept list changes neither the tint nor the page.
void AchievementCategoryPresenter::RequestToRefreshItems(const std::string& filterId) {
    const AchievementFilterModel* found = FilterWithId(_filters, filterId);
    if (!found) return;
    // Copied: the page's refresh may set the bar up again.
    const AchievementFilterModel filter = *found;
    if (auto* image = backGroundImage.Get()) image->SetColor(filter.BackGRoundColor);
    if (_refresh) _refresh(filter);
}

void AchievementCategoryPresenter::Describe(engine::Fields<AchievementCategoryPresenter>& f) {
    f.Field("buttonTemplate", &AchievementCategoryPresenter::buttonTemplate);
    f.Field("buttonParent", &AchievementCategoryPresenter::buttonParent);
    f.Field("backGroundImage", &AchievementCategoryPresenter::backGroundImage);
}

}  // namespace lab
