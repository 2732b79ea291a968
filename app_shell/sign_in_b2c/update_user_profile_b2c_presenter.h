// The consumer registration form: role, names, birth date, gender, province and city, by role the
// grade and the school, and a referral code checked on the spot. A form that passes its checks
// hands a sign-up body to the sign-in scene, which adds the phone number and the device.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/text_entry/persian_input_field.h"
#include "engine/core/scene_event.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/service_locator.h"
#include "services/auth/sign_in_messages.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"

namespace lab {

// What each role shows and sends.
struct UserRoleRow {
    UserRole role;
    const char* roleText;
    bool grade;
    bool school;
    bool job;
};

const UserRoleRow& RoleRowOf(UserRole role);

class UpdateUserProfileB2CPresenter : public BasePresenter {
  public:
    static constexpr const char* kProvincePlaceholder = "استان";

    engine::Ref<PersianInputField> name;
    engine::Ref<PersianInputField> lastName;
    engine::Ref<PersianInputField> schoolName;
    engine::Ref<PersianInputField> jobName;
    engine::Ref<PersianInputField> referralCodeInput;
    // The city name (the province is `cityName`).
    engine::Ref<PersianInputField> address;
    engine::Ref<engine::Dropdown> cityName;
    engine::Ref<engine::Dropdown> educationLevel;
    engine::Ref<engine::GameObject> schoolNameObj;
    engine::Ref<engine::GameObject> jobNameObj;
    engine::Ref<engine::GameObject> educationObj;
    engine::Ref<engine::Toggle> female;
    engine::Ref<engine::Toggle> male;
    engine::Ref<engine::InputField> yearInput;
    engine::Ref<engine::InputField> monthInput;
    engine::Ref<engine::InputField> dayInput;
    engine::Ref<engine::Toggle> teacherToggle;
    engine::Ref<engine::Toggle> studentToggle;
    engine::Ref<engine::Toggle> manegmentToggle;
    engine::Ref<engine::Toggle> otherToggle;
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> referralCheckButton;
    engine::Ref<engine::Button> backButton;

    // A form that passed its checks.
    engine::SceneEvent<b2c::CreateUserDto> OnCreateUser;
    // The back button: the scene goes back to the number page.
    engine::SceneEvent<> ResetModel;

    // The set-up runs as the component is made (the page's first showing), so a choice made in
    // that frame already counts.
    void Awake() override;

    // Each time the registration page is shown.
    void Setup();
    void Submit();
    bool ValidateData();
    std::string GetGender() const;
    void SetUserRoles(UserRole userRole);
    engine::Task<void> ReferralCodeCheck();
    // Not awaited by its callers; without an answer the drop-down keeps its options.
    engine::Task<void> SetCityNames();
    void SetGender(bool isFemale);
    void SetName(const UserProfileData& profile);

    UserRole userRole() const { return _userRole; }

    // The role text sent.
    std::string userRoleName;
    // The last code that passed the check, "" after a failed one, empty before any check; editing
    // the field changes nothing until the next check.
    std::optional<std::string> referralCodeValid;

    static void Describe(engine::Fields<UpdateUserProfileB2CPresenter>& f);

  private:
    void BindRole(engine::Toggle* toggle, UserRole role);
    void ShowMessage(const std::string& title, const std::string& message) const;

    UserRole _userRole = UserRole::Teacher;
    ServiceHandle<b2c::IAuthenticateUserService> _authenticateUserService;
    ServiceHandle<IDataManager> _dataManager;
    // Never filled by the registration flow.
    UserProfileData _UserInfo;
};

}  // namespace lab
