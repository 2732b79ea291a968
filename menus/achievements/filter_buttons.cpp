/*
 * Keeps a bar's buttons in step with its filters: one function replaces them all, the other marks
 * the chosen one. Both work on the caller's list of handles and skip those whose button is gone.
 */
#include "menus/achievements/filter_buttons.h"

namespace lab {

void RebuildFilterButtons(std::vector<engine::Ref<ButtonPresenter>>& buttons,
                          const engine::Template* buttonTemplate, engine::Transform& parent,
                          const std::vector<FilterButtonEntry>& entries,
                          const engine::Callback<std::string>& onClick) {
    for (const auto& handle : buttons)
        if (auto* button = handle.Get()) engine::Object::Destroy(button->gameObject());
    buttons.clear();
    // Comes after the clearing, so without a template the bar ends up empty and keeps no old
    // buttons.
    if (!buttonTemplate) return;
    for (const FilterButtonEntry& entry : entries) {
        auto* button = buttonTemplate->Instantiate(&parent).GetComponent<ButtonPresenter>();
        if (!button) continue;
        button->Setup(entry.name, entry.color, onClick, entry.id);
        buttons.emplace_back(button);
    }
}

void SelectFilterButton(const std::vector<engine::Ref<ButtonPresenter>>& buttons,
                        const std::string& selectedId) {
    // An id that no button has leaves them all unselected.
    for (const auto& handle : buttons)
        if (auto* button = handle.Get()) button->SetButtonState(button->ButtonId == selectedId);
}

}  // namespace lab
