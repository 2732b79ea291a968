/*
 * Keeps two toggles exclusive and leads on to the next page. Each handler acts only on being
 * switched on, then sets both toggles itself, so it gives the same result when called directly.
 */
#include "app_shell/sign_in/choose_singup_state_presenter.h"

#include "engine/core/object.h"
#include "engine/ui/toggle.h"

namespace lab {

void ChooseSingupStatePresenter::SelectSchool(bool select) {
    if (!select) return;
    if (engine::Toggle* with = cotinueWithSchool.Get()) with->SetIsOnWithoutNotify(true);
    // Set without notifying, so that changing a toggle from code does not call the handlers again.
    if (engine::Toggle* without = cotinueWithoutSchool.Get()) without->SetIsOnWithoutNotify(false);
}

void ChooseSingupStatePresenter::SelectWithoutSchool(bool select) {
    if (!select) return;
    if (engine::Toggle* without = cotinueWithoutSchool.Get()) without->SetIsOnWithoutNotify(true);
    if (engine::Toggle* with = cotinueWithSchool.Get()) with->SetIsOnWithoutNotify(false);
}

void ChooseSingupStatePresenter::ContinueToEnterUserDataPage() {
    // Without a next page this one is still hidden. The choice is not passed on.
    if (engine::GameObject* page = enterDataPage.Get()) page->SetActive(true);
    gameObject().SetActive(false);
}

void ChooseSingupStatePresenter::Describe(engine::Fields<ChooseSingupStatePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("cotinueWithSchool", &ChooseSingupStatePresenter::cotinueWithSchool);
    f.Field("cotinueWithoutSchool", &ChooseSingupStatePresenter::cotinueWithoutSchool);
    f.Field("enterDataPage", &ChooseSingupStatePresenter::enterDataPage);
    f.Operation("SelectSchool", &ChooseSingupStatePresenter::SelectSchool);
    f.Operation("SelectWithoutSchool", &ChooseSingupStatePresenter::SelectWithoutSchool);
    f.Operation("ContinueToEnterUserDataPage", &ChooseSingupStatePresenter::ContinueToEnterUserDataPage);
}

}  // namespace lab
