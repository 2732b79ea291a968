/*
 * Fills in the button's label, colour and id, and hands each tap to the stored callback. A tap
 * changes no look by itself: whoever owns the callback calls SetButtonState on the buttons.
 */
#include "app_shell/presenters/button_presenter.h"

namespace lab {

void ButtonPresenter::Setup(const std::string& name, engine::Color color,
                            engine::Callback<std::string> onClick, const std::string& id) {
    if (auto* label = buttonText.Get()) label->SetText(name);
    if (auto* image = buttonImage.Get()) image->SetColor(color);
    if (auto* clickable = button.Get()) {
        // A button set up again (a bar rebuilt over reused rows) keeps one click listener.
        clickable->onClick.RemoveListener(_click);
        _click = clickable->onClick.AddListener(this, &ButtonPresenter::OnButtonClicked);
    }
    ButtonId = id;
    selectAction = std::move(onClick);
}

void ButtonPresenter::OnButtonClicked() {
    // The id is read at the time of the tap, and an empty callback makes the tap do nothing.
    if (selectAction) selectAction(ButtonId);
}

void ButtonPresenter::SetButtonState(bool state) {
    // The two objects get opposite states, so one call leaves just one look showing when both are
    // set.
    if (auto* selected = Selectedparent.Get()) selected->SetActive(state);
    if (auto* unselected = Unselectedparent.Get()) unselected->SetActive(!state);
}

void ButtonPresenter::OnDestroy() {
    // The listener is bound to this presenter, so it must not outlive it on the button.
    if (auto* clickable = button.Get()) clickable->onClick.RemoveListener(_click);
}

void ButtonPresenter::Describe(engine::Fields<ButtonPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("button", &ButtonPresenter::button);
    f.Field("buttonText", &ButtonPresenter::buttonText);
    f.Field("buttonImage", &ButtonPresenter::buttonImage);
    f.Field("Selectedparent", &ButtonPresenter::Selectedparent);
    f.Field("Unselectedparent", &ButtonPresenter::Unselectedparent);
    f.Field("ButtonId", &ButtonPresenter::ButtonId);
    f.Operation("OnButtonClicked", &ButtonPresenter::OnButtonClicked);
    f.Operation("SetButtonState", &ButtonPresenter::SetButtonState);
}

}  // namespace lab
