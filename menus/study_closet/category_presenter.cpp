/*
 * Fetches the closet's categories, shows each as a filter button and hands the chosen one to the
 * page through a callback. Setup stores the callback, awaits the list, builds the buttons and then
 * makes the first choice itself, on the same path a button press takes. That path marks the
 * button, looks its id up in _filters and passes on a copy of the category. So _filters has to be
 * filled before anything is chosen, and an id that is not in it ends the path without a callback.
 */
#include "menus/study_closet/category_presenter.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "menus/achievements/filter_buttons.h"

namespace lab {
namespace {

// The result points into the given vector, so it holds only until that vector is reassigned. With
// duplicate ids the first entry wins.
const StudyClosetFilterModel* FindFilter(const std::vector<StudyClosetFilterModel>& filters,
                                         const std::string& id) {
    auto found = std::find_if(filters.begin(), filters.end(),
                              [&](const StudyClosetFilterModel& filter) { return filter.Id == id; });
    return found == filters.end() ? nullptr : &*found;
}

}  // namespace

engine::Task<> CategoryPresenter::Setup(engine::Callback<StudyClosetFilterModel> refresh) {
    // The presenter can be destroyed while the fetch is under way, so after the await its members
    // are reached only through this handle.
    auto self = engine::WeakSelf(this);
    _service = ServiceLocator::FindService<StudyClosetService>();
    _refresh = std::move(refresh);
    std::shared_ptr<StudyClosetService> service = _service;
    if (!service) co_return;
    std::vector<StudyClosetFilterModel> filters;
    try {
        auto fetch = service->GetStudyClosetFilters();
        filters = co_await fetch;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("the study closet has no categories: ") + error.what());
        co_return;
    }
    CategoryPresenter* me = self.Lock();
    if (!me) co_return;
    me->_filters = std::move(filters);
    me->GenerateButtons(me->_filters);
    // FirstChoice falls back to the last button, and back() on an empty vector is undefined, so a
    // bar without buttons has to stop here.
    if (me->_buttons.empty()) co_return;
    me->CheckAllButtons(me->FirstChoice());
}

std::string CategoryPresenter::FirstChoice() const {
    if (isGanjeh)
        if (auto data = ServiceLocator::FindService<IDataManager>()) {
            const std::string& remembered = data->GetValue<SelectedFilterGanjeh>().Text();
            if (!remembered.empty() && FindFilter(_filters, remembered)) return remembered;
        }
    return _buttons.back()->ButtonId;
}

void CategoryPresenter::GenerateButtons(const std::vector<StudyClosetFilterModel>& data) {
    std::vector<FilterButtonEntry> entries;
    for (const StudyClosetFilterModel& filter : data)
        entries.push_back(
            {filter.Name, filter.StudyColor.a > 0.0f ? filter.StudyColor : kUnsentColor, filter.Id});
    RebuildFilterButtons(_buttons, buttonTemplate.get(), buttonParent.Get() ? *buttonParent : transform(),
                         entries, [bar = engine::Ref(this)](std::string id) {
                             if (auto* me = bar.Get()) me->CheckAllButtons(id);
                         });
}

void CategoryPresenter::CheckAllButtons(const std::string& selectedButtonId) {
    SelectFilterButton(_buttons, selectedButtonId);
    RequestToRefreshItems(selectedButtonId);
}

void CategoryPresenter::RequestToRefreshItems(const std::string& filterId) {
    const StudyClosetFilterModel* found = FindFilter(_filters, filterId);
    if (!found) return;
    // Copied: the page's refresh may set the bar up again.
    const StudyClosetFilterModel filter = *found;
    // Remembering comes before the callback, so the choice is already stored when the page starts
    // to fill.
    if (isGanjeh)
        if (auto data = ServiceLocator::FindService<IDataManager>())
            data->SetValue<SelectedFilterGanjeh>(filter.Id);
    if (_refresh) _refresh(filter);
}

void CategoryPresenter::Describe(engine::Fields<CategoryPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("buttonTemplate", &CategoryPresenter::buttonTemplate);
    f.Field("buttonParent", &CategoryPresenter::buttonParent);
    f.Field("isGanjeh", &CategoryPresenter::isGanjeh);
}

}  // namespace lab
