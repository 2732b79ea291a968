/*
 * Copies one profile into the page's labels, toggles and teacher rows, then acts on the user's
 * choice to confirm or edit it. Setup has to run first: it keeps the copy that Submit and Edit
 * read, and both return at once while there is none. Submit records the completed registration and
 * loads the next scene, directly or from the grade popup's callback. Edit hides this page and
 * hands the same copy to the update page.
 */
#include "app_shell/sign_in/show_user_profile_presenter.h"

#include "app_shell/sign_in/popup_multi_grade.h"
#include "app_shell/sign_in/sign_in_steps.h"
#include "app_shell/sign_in/update_user_profile_presenter.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab {

void ShowUserProfilePresenter::Setup(const UserProfileData& userData) {
    // The page keeps its own copy, so a later tap does not depend on the caller's object still
    // existing.
    _getUserInfoResponse = std::make_shared<UserProfileData>(userData);
    _dataManager = ServiceLocator::FindService<IDataManager>();
    SetName(userData);
    // SetGender takes the female flag, hence the inversion: isMale true passes false, which turns
    // the male toggle on and the female one off.
    SetGender(!userData.isMale);
    BindClick(submitButton, this, &ShowUserProfilePresenter::Submit);
    BindClick(editButton, this, &ShowUserProfilePresenter::Edit);
    GenerateTeachers(userData);
    if (_dataManager) _dataManager->SetValue<Degree>(userData.degree);
}

void ShowUserProfilePresenter::SetName(const UserProfileData& userData) {
    if (engine::Text* label = name.Get()) label->SetText(userData.name);
    if (engine::Text* label = lastName.Get()) label->SetText(userData.lastName);
    if (engine::Text* label = schoolName.Get()) label->SetText(userData.schoolName);
    if (engine::Text* label = educationLevel.Get()) label->SetText(userData.degree);
    if (engine::Text* label = cityName.Get()) label->SetText(userData.city);
}

void ShowUserProfilePresenter::SetGender(bool isFemale) {
    if (engine::Toggle* toggle = female.Get()) toggle->SetIsOn(isFemale);
    if (engine::Toggle* toggle = male.Get()) toggle->SetIsOn(!isFemale);
}

void ShowUserProfilePresenter::GenerateTeachers(const UserProfileData& userData) {
    _teacherRows.Show(userData.teachers, teacherPresenter, teachersContainer);
}

void ShowUserProfilePresenter::Submit() {
    if (!_getUserInfoResponse) return;
    // Written before the route is chosen, so the flag is already set while the grade popup is
    // still open.
    if (_dataManager) _dataManager->SetValue<IsUserRegisterCompleted>(1);
    // Zero or one grade leaves nothing to choose, so the scene loads at once; two or more go on to
    // the popup.
    if (_getUserInfoResponse->degrees.size() <= 1) {
        engine::SceneManager::LoadScene(kSchoolPreloadScene);
        return;
    }
    auto popups = ServiceLocator::FindService<IPopupManager>();
    // Without a popup manager the user still moves on, and the degree stored by Setup stands.
    if (!popups) {
        engine::SceneManager::LoadScene(kSchoolPreloadScene);
        return;
    }
    // The callback captures nothing, so it does not need this presenter to be alive when it runs.
    popups->OpenPopup<Popup_MultiGrade>(true)->SetUp(
        _getUserInfoResponse->degrees, _getUserInfoResponse->degree,
        [] { engine::SceneManager::LoadScene(kSchoolPreloadScene); });
}

void ShowUserProfilePresenter::Edit() {
    if (!_getUserInfoResponse) return;
    gameObject().SetActive(false);
    UpdateUserProfilePresenter* edit = updateUserProfilePresenter.Get();
    if (!edit) return;
    edit->gameObject().SetActive(true);
    edit->Setup(*_getUserInfoResponse);
}

void ShowUserProfilePresenter::Describe(engine::Fields<ShowUserProfilePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("name", &ShowUserProfilePresenter::name);
    f.Field("lastName", &ShowUserProfilePresenter::lastName);
    f.Field("schoolName", &ShowUserProfilePresenter::schoolName);
    f.Field("cityName", &ShowUserProfilePresenter::cityName);
    f.Field("educationLevel", &ShowUserProfilePresenter::educationLevel);
    f.Field("female", &ShowUserProfilePresenter::female);
    f.Field("male", &ShowUserProfilePresenter::male);
    f.Field("teacherPresenter", &ShowUserProfilePresenter::teacherPresenter);
    f.Field("teachersContainer", &ShowUserProfilePresenter::teachersContainer);
    f.Field("submitButton", &ShowUserProfilePresenter::submitButton);
    f.Field("editButton", &ShowUserProfilePresenter::editButton);
    f.Field("updateUserProfilePresenter", &ShowUserProfilePresenter::updateUserProfilePresenter);
    f.Operation("Submit", &ShowUserProfilePresenter::Submit);
    f.Operation("Edit", &ShowUserProfilePresenter::Edit);
}

}  // namespace lab
