// The page that asks whether the student goes on with a school or without one. The choice is only
// shown; nothing stores or reads it.
#pragma once

#include "app_shell/presenters/base_presenter.h"
#include "engine/serial/type_registry.h"

namespace engine {
class Toggle;
}

namespace lab {

class ChooseSingupStatePresenter : public BasePresenter {
  public:
    engine::Ref<engine::Toggle> cotinueWithSchool;
    engine::Ref<engine::Toggle> cotinueWithoutSchool;
    engine::Ref<engine::GameObject> enterDataPage;

    // Bound in the scene to the two toggles: turning one on turns the other off; turning one off
    // does nothing.
    void SelectSchool(bool select);
    void SelectWithoutSchool(bool select);
    void ContinueToEnterUserDataPage();

    static void Describe(engine::Fields<ChooseSingupStatePresenter>& f);
};

}  // namespace lab
