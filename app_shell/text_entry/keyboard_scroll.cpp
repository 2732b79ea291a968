/*
 * Scrolls a list so that the row being edited stays clear of the keyboard. Each row's input events
 * call Focus and Unfocus on a shared manager, which stores the current target, toggles the spacer
 * and repeats the scroll adjustment every update until the target is released or destroyed.
 */
#include "app_shell/text_entry/keyboard_scroll.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace lab {

void KeyboardScrollManager::Describe(engine::Fields<KeyboardScrollManager>& f) {
    f.Field("scrollRect", &KeyboardScrollManager::scrollRect);
    f.Field("content", &KeyboardScrollManager::content);
    f.Field("viewport", &KeyboardScrollManager::viewport);
    f.Field("fakeKeyboardTemplate", &KeyboardScrollManager::fakeKeyboardTemplate);
    f.Field("fakeKeyboard", &KeyboardScrollManager::fakeKeyboard);
    f.Field("extraPadding", &KeyboardScrollManager::extraPadding);
    f.Operation("Focus", &KeyboardScrollManager::Focus);
    f.Operation("Unfocus", &KeyboardScrollManager::Unfocus);
}

void KeyboardScrollManager::Focus(engine::RectTransform* target) {
    currentTarget = target;
    // The spacer is created once, on the first focus that finds both template and content, and
    // later focuses only reactivate it.
    if (!fakeKeyboard.IsAlive()) {
        auto* original = fakeKeyboardTemplate.Get();
        auto* list = content.Get();
        if (original != nullptr && list != nullptr)
            fakeKeyboard = &engine::Instantiate(*original, &list->transform());
    }
    if (auto* spacer = fakeKeyboard.Get()) spacer->SetActive(true);
    // The spacer has to lengthen the content before the scroll is measured.
    engine::Canvas::ForceUpdateCanvases();
    AdjustScroll();
}

void KeyboardScrollManager::Unfocus() {
    currentTarget = nullptr;
    if (auto* spacer = fakeKeyboard.Get()) spacer->SetActive(false);
}

void KeyboardScrollManager::Update() {
    if (currentTarget.IsAlive()) AdjustScroll();
}

void KeyboardScrollManager::AdjustScroll() {
    auto* target = currentTarget.Get();
    auto* list = scrollRect.Get();
    auto* view = viewport.Get();
    auto* rows = content.Get();
    if (target == nullptr || list == nullptr || view == nullptr || rows == nullptr) return;
    const float inputBottom = target->GetWorldCorners()[0].y;
    const float clearLine = view->GetWorldCorners()[0].y + extraPadding;
    // Scrolling goes one way: a row already above the line is left alone, never pulled back down.
    if (inputBottom >= clearLine) return;
    const float contentHeight = rows->rect().height;
    // An empty content has nothing to scroll, and would divide by zero.
    if (contentHeight <= 0.0f) return;
    const float position = list->verticalNormalizedPosition() - (clearLine - inputBottom) / contentHeight;
    list->SetVerticalNormalizedPosition(std::clamp(position, 0.0f, 1.0f));
}

void KeyboardAwareInput::Describe(engine::Fields<KeyboardAwareInput>& f) {
    f.Field("manager", &KeyboardAwareInput::manager);
    f.Field("input", &KeyboardAwareInput::input);
}

void KeyboardAwareInput::Awake() {
    if (!manager.IsAlive()) {
        engine::Transform* above = &transform();
        // Climbs exactly four parents and looks for the manager on that object alone, so the row's
        // depth in the hierarchy matters. With fewer ancestors the manager stays unset and the
        // callbacks do nothing.
        for (int level = 0; level < 4 && above != nullptr; ++level) above = above->parent();
        if (above != nullptr) manager = above->gameObject().GetComponent<KeyboardScrollManager>();
    }
    auto* field = input.Get();
    if (field == nullptr) return;
    // The callbacks hold a Ref instead of a raw this, so they can detect a row that is gone when
    // the event fires.
    engine::Ref<KeyboardAwareInput> self(this);
    _onSelect = field->onSelect.AddListener([self](const std::string&) {
        auto* row = self.Get();
        if (row == nullptr) return;
        // The manager is read when the event fires, so one assigned after Awake is still used.
        if (auto* target = row->manager.Get()) target->Focus(engine::RectTransform::Of(row->gameObject()));
    });
    _onEndEdit = field->onEndEdit.AddListener([self](const std::string&) {
        auto* row = self.Get();
        if (row == nullptr) return;
        if (auto* target = row->manager.Get()) target->Unfocus();
    });
}

void KeyboardAwareInput::OnDestroy() {
    // The input may be destroyed before this row, and then there is nothing to unsubscribe from.
    if (auto* field = input.Get()) {
        field->onSelect.RemoveListener(_onSelect);
        field->onEndEdit.RemoveListener(_onEndEdit);
    }
}

}  // namespace lab
