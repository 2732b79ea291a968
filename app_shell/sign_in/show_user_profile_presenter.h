// The profile confirmation page of the school sign-in: the profile the server holds, read only,
// with confirm (on to the preload scene, through the grade choice when the profile has several
// grades) and edit.
#pragma once

#include <memory>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/sign_in/teacher_presenter.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/user_profile_models.h"

namespace engine {
class Button;
class Text;
class Toggle;
}  // namespace engine

namespace lab {

class UpdateUserProfilePresenter;

// Where the school sign-in goes once the profile is confirmed.
inline constexpr const char* kSchoolPreloadScene = "SplashScreen";

class ShowUserProfilePresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> lastName;
    engine::Ref<engine::Text> schoolName;
    engine::Ref<engine::Text> cityName;
    engine::Ref<engine::Text> educationLevel;
    engine::Ref<engine::Toggle> female;
    engine::Ref<engine::Toggle> male;
    engine::Ref<TeacherPresenter> teacherPresenter;
    engine::Ref<engine::Transform> teachersContainer;
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> editButton;
    engine::Ref<UpdateUserProfilePresenter> updateUserProfilePresenter;

    void Setup(const UserProfileData& userData);
    void SetName(const UserProfileData& userData);
    void SetGender(bool isFemale);
    void GenerateTeachers(const UserProfileData& userData);
    void Submit();
    void Edit();

    static void Describe(engine::Fields<ShowUserProfilePresenter>& f);

  private:
    std::shared_ptr<UserProfileData> _getUserInfoResponse;
    std::shared_ptr<IDataManager> _dataManager;
    TeacherRows _teacherRows;
};

}  // namespace lab
