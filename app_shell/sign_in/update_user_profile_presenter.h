// The profile edit page of the school sign-in: names, school, city (from the built-in "cityName"
// list), grade and gender. Submit sends the update without waiting for it and goes on to the
// preload scene; cancel returns to the confirmation page.
#pragma once

#include <memory>
#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/sign_in/teacher_presenter.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/user_profile_models.h"
#include "services/user_authentication/i_authenticate_user_service.h"

namespace engine {
class Button;
class Dropdown;
class Toggle;
}  // namespace engine

namespace lab {

// The city names: a JSON array of texts.
inline constexpr const char* kCityNamesAsset = "cityName";

// The option of `options` whose last blank-separated word is the last word of `degree`; -1 for none.
int GradeOptionOf(const std::vector<std::string>& options, const std::string& degree);

class UpdateUserProfilePresenter : public BasePresenter {
  public:
    engine::Ref<PersianInputField> name;
    engine::Ref<PersianInputField> lastName;
    engine::Ref<PersianInputField> schoolName;
    engine::Ref<engine::Dropdown> cityName;
    engine::Ref<engine::Dropdown> educationLevel;
    engine::Ref<engine::Toggle> female;
    engine::Ref<engine::Toggle> male;
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> cancel;
    engine::Ref<engine::GameObject> showUserProfileObject;
    engine::Ref<TeacherPresenter> teacherPresenter;
    engine::Ref<engine::Transform> teachersContainer;

    void Start() override;

    void Setup(const UserProfileData& userData);
    void SetName(const UserProfileData& userData);
    void SetGender(bool isFemale);
    void SetCityNames();
    void GenerateTeachers(const UserProfileData& userData);
    std::string GetGender() const;
    // Bound in the scene to the two gender toggles; the two always differ.
    void SetMale(bool isOn);
    void SetFemale(bool isOn);
    void Submit();
    void Cancel();

    // What Submit sends.
    UpdateUserInfoDto BuildUpdate() const;

    static void Describe(engine::Fields<UpdateUserProfilePresenter>& f);

  private:
    void FindServices();

    std::shared_ptr<IAuthenticateUserService> _authService;
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<UserProfileData> _UserInfo;
    TeacherRows _teacherRows;
};

}  // namespace lab
