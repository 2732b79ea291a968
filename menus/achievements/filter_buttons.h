// The steps every category bar of the menu shares (achievements, report card, and the bars built
// the same way): one ButtonPresenter per filter made from the bar's button template, rebuilt from
// scratch at every set-up, and the chosen button shown alone selected.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app_shell/presenters/button_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/serial/asset_database.h"

namespace lab {

struct FilterButtonEntry {
    std::string name;
    engine::Color color;
    std::string id;
};

// Destroys the buttons made before and makes one per entry, in order, under `parent`; each click
// hands its id to `onClick`. Without a template no button is made.
void RebuildFilterButtons(std::vector<engine::Ref<ButtonPresenter>>& buttons,
                          const engine::Template* buttonTemplate, engine::Transform& parent,
                          const std::vector<FilterButtonEntry>& entries,
                          const engine::Callback<std::string>& onClick);

// Every button in order gets its selected look exactly when its id is `selectedId`.
void SelectFilterButton(const std::vector<engine::Ref<ButtonPresenter>>& buttons,
                        const std::string& selectedId);

// A bar's GenerateButtons: one button per filter (its name, the colour `color` names, its id), under
// `parent` or else the bar itself; a click calls the bar's CheckAllButtons while the bar lives.
template <class Bar, class Filter>
void GenerateFilterButtons(Bar& bar, std::vector<engine::Ref<ButtonPresenter>>& buttons,
                           const engine::Template* buttonTemplate, engine::Transform* parent,
                           const std::vector<Filter>& filters, engine::Color Filter::*color) {
    std::vector<FilterButtonEntry> entries;
    for (const Filter& filter : filters) entries.push_back({filter.name, filter.*color, filter.id});
    engine::Ref<Bar> handle(&bar);
    RebuildFilterButtons(buttons, buttonTemplate, parent ? *parent : bar.transform(), entries,
                         [handle](std::string id) {
                             if (Bar* me = handle.Get()) me->CheckAllButtons(id);
                         });
}

// The first filter with `id`; null when there is none.
template <class Filter>
const Filter* FilterWithId(const std::vector<Filter>& filters, const std::string& id) {
    auto found =
        std::find_if(filters.begin(), filters.end(), [&](const Filter& filter) { return filter.id == id; });
    return found == filters.end() ? nullptr : &*found;
}

}  // namespace lab
