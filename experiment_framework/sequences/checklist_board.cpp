/*
 * Turns prepared slots of a scene board into numbered check items and tells the scene when the
 * whole set is done. The serialized slot list holds what could be shown, while the private map
 * holds what was really added, and only the map counts towards completion. An item must therefore
 * go through AddItem before CheckItem can find it. The completion event is raised from CheckItem
 * alone.
 */
#include "experiment_framework/sequences/checklist_board.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace lab::framework {

void ChecklistItem::Describe(engine::Fields<ChecklistItem>& f) {
    f.Field("label", &ChecklistItem::label);
    f.Field("checkmark", &ChecklistItem::checkmark);
    f.Field("ItemId", &ChecklistItem::ItemId);
    f.Field("IsChecked", &ChecklistItem::IsChecked);
    f.Operation("Check", &ChecklistItem::Check);
    f.Operation("Uncheck", &ChecklistItem::Uncheck);
}

void ChecklistItem::Init(int id, std::string text) {
    ItemId = id;
    if (auto* l = label.Get()) l->SetText(std::move(text));
    if (auto* mark = checkmark.Get()) mark->SetActive(false);
    IsChecked = false;
}

void ChecklistItem::Check() {
    if (IsChecked) return;
    IsChecked = true;
    if (auto* mark = checkmark.Get()) mark->SetActive(true);
}

void ChecklistItem::Uncheck() {
    IsChecked = false;
    if (auto* mark = checkmark.Get()) mark->SetActive(false);
}

void ChecklistBoard::Describe(engine::Fields<ChecklistBoard>& f) {
    f.Field("_checklistItems", &ChecklistBoard::_checklistItems);
    f.Field("onAllChecked", &ChecklistBoard::onAllChecked);
    f.Operation("CheckItem", &ChecklistBoard::CheckItem);
    f.Operation("UncheckItem", &ChecklistBoard::UncheckItem);
}

void ChecklistBoard::AddItem(int index, std::string text) {
    // A second add under the same number keeps the first text and its check state.
    if (_items.contains(index)) {
        engine::Log::Warning("[ChecklistBoard] Item '" + std::to_string(index) + "' already exists.");
        return;
    }
    // With three slots, 0 to 2 pass, while -1 and 7 are refused before the list is indexed.
    if (index < 0 || static_cast<std::size_t>(index) >= _checklistItems.size()) {
        engine::Log::Warning("[ChecklistBoard] Item '" + std::to_string(index) +
                             "' has no slot on the board.");
        return;
    }
    auto* slot = _checklistItems[static_cast<std::size_t>(index)].Get();
    // An empty slot reference adds nothing to the map, so it can't hold up completion.
    if (slot == nullptr) return;
    slot->gameObject().SetActive(true);
    slot->Init(index, std::move(text));
    _items[index] = slot;
}

void ChecklistBoard::CheckItem(int id) {
    const auto found = _items.find(id);
    auto* item = found == _items.end() ? nullptr : found->second.Get();
    if (item == nullptr) {
        engine::Log::Warning("[ChecklistBoard] Item '" + std::to_string(id) + "' not found.");
        return;
    }
    item->Check();
    // Tested after every successful lookup, not only on a change, so checking an item again on a
    // complete board raises the event again.
    if (AllChecked()) onAllChecked.Invoke();
}

void ChecklistBoard::UncheckItem(int id) {
    const auto found = _items.find(id);
    if (found == _items.end()) return;
    if (auto* item = found->second.Get()) item->Uncheck();
}

bool ChecklistBoard::IsChecked(int id) const {
    const auto found = _items.find(id);
    const auto* item = found == _items.end() ? nullptr : found->second.Get();
    return item != nullptr && item->IsChecked;
}

bool ChecklistBoard::AllChecked() const {
    // Without this test the loop below would find nothing unchecked and report an empty board as
    // complete.
    if (_items.empty()) return false;
    for (const auto& [id, ref] : _items) {
        const auto* item = ref.Get();
        if (item == nullptr || !item->IsChecked) return false;
    }
    return true;
}

}  // namespace lab::framework
