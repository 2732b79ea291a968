/*
 * Runs one lesson tab: a tap reports the tab's page index and lesson through a callback, then
 * switches the tab to its selected look. Setup supplies the callback and the lesson and must come
 * before the first tap, while Start connects the button once.
 */
#include "menus/choose_experiment/category_button.h"

namespace lab::meta::ChooseExperiment {

void CategoryButton::Start() {
    if (auto* button = categoryButton.Get())
        _click = button->onClick.AddListener(this, &CategoryButton::SelectButton);
}

void CategoryButton::OnDestroy() {
    if (auto* button = categoryButton.Get()) button->onClick.RemoveListener(_click);
}

// Tapping is wired in Start, so a repeated Setup replaces the data and callback without adding a
// listener.
void CategoryButton::Setup(const LessonModel& lessonModel, bool isSelected,
                           engine::Callback<int, LessonModel> changePage, int pageIndex) {
    (void)isSelected;
    _lessonModel = lessonModel;
    if (auto* image = buttonImage.Get()) image->SetColor(lessonModel.SeletecButtonColor);
    lessonName = lessonModel.text;
    if (auto* label = buttonText.Get()) label->SetText(lessonModel.text);
    _changePage = std::move(changePage);
    _pageIndex = pageIndex;
    ResetButton();
}

// The callback runs before the tab marks itself, because the home page resets every tab in it;
// marked earlier, this tab would end up unselected. A tap on the selected tab does nothing.
void CategoryButton::SelectButton() {
    if (_isSelected) return;
    _changePage(_pageIndex, _lessonModel);
    _isSelected = true;
    SetButtonActivate(true);
}

void CategoryButton::ResetButton() {
    _isSelected = false;
    SetButtonActivate(false);
}

// Flips the state without calling _changePage, so the page stays as it is.
void CategoryButton::ChangeButtonView() {
    _isSelected = !_isSelected;
    SetButtonActivate(_isSelected);
}

void CategoryButton::SetButtonActivate(bool activateState) {
    if (auto* on = activateButton.Get()) on->SetActive(activateState);
    if (auto* off = deactivateButton.Get()) off->SetActive(!activateState);
}

void CategoryButton::Describe(engine::Fields<CategoryButton>& f) {
    f.Field("categoryButton", &CategoryButton::categoryButton);
    f.Field("buttonImage", &CategoryButton::buttonImage);
    f.Field("activateButton", &CategoryButton::activateButton);
    f.Field("deactivateButton", &CategoryButton::deactivateButton);
    f.Field("buttonText", &CategoryButton::buttonText);
    f.Field("lessonName", &CategoryButton::lessonName);
    f.Operation("SelectButton", &CategoryButton::SelectButton);
    f.Operation("ResetButton", &CategoryButton::ResetButton);
    f.Operation("ChangeButtonView", &CategoryButton::ChangeButtonView);
    f.Operation("SetButtonActivate", &CategoryButton::SetButtonActivate);
}

}  // namespace lab::meta::ChooseExperiment
