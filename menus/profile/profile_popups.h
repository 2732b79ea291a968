// The profile popup the status bar opens: the student's name, avatar, referral code (with a copy
// button), city, grade, school, birth date, teachers and notifications; from it another avatar
// (Popup_UserAvatarSelection), another default grade among the profile's grades (confirmed in
// Popup_ChangeDegree), a notification's menu page, and log-out.
//
// Rules they keep:
// - The grade drop-down shows only for two grades or more, on the profile's grade, without asking;
//   a rejected change goes back to that entry. An accepted change shows the new grade only once
//   the server took it, and raises one BackToRoadMap; the stored `Degree` stays.
// - Log-out asks first. Accepted by the server: the downloaded content and the data store are
//   emptied, the popup closes and the consumer first scene loads a second later. Refused or
//   unanswered: nothing is cleared, the stored access token goes back into the request handler
//   (the log-out call drops it whatever the answer), and the student stays signed in in the menu.
// - The current avatar is marked and cannot be tapped; save sends only a newly tapped one.
// - No notification source is installed in either variant: without one the list stays empty and
//   nothing is asked.
// - Every sequence tests that its popup still lives after each await.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/presenters/base_presenter.h"
#include "app_shell/sign_in/teacher_presenter.h"
#include "engine/core/callback.h"
#include "engine/core/task.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/models/user_profile_models.h"
#include "infrastructure/popups/base_popup.h"
#include "menus/navigation/menu_events.h"
#include "services/avatar/avatar_service.h"
#include "services/notifications/notification_service.h"

namespace lab {

// The menu page a notification of `type` leads to; none for a type outside the table.
std::optional<PageType> NotificationPage(NotificationType type);

class AvatarSelectionPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Image> avatarImage;
    engine::Ref<engine::Button> selectButton;
    engine::Ref<engine::GameObject> selectedIcon;
    AvatarModel avatarModel;
    engine::Callback<AvatarModel> _selectAvatar;
    bool _isSelected = false;

    void Setup(AvatarModel avatar, engine::Callback<AvatarModel> selectAvatar, bool isSelected);
    void SetAvatarSelectionState(bool isSelected);
    void OnSelectButtonPressed();
    // Returns at once; the picture shows when it arrived.
    void DownloadImage(AvatarModel avatar);

    static void Describe(engine::Fields<AvatarSelectionPresenter>& f);

  private:
    engine::Task<void> ShowPicture(std::string url);
    engine::DelegateToken _select{};
};

class SingleSmallNotificationPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> NotificationText;
    engine::Ref<engine::Button> MoreInfoButton;
    NotificationModel _notification;

    void Setup(const NotificationModel& notification);
    void MoreInfo();

    static void Describe(engine::Fields<SingleSmallNotificationPresenter>& f);

  private:
    engine::DelegateToken _moreInfo{};
};

// City, grade, school and gender; the profile popup holds one and does not call it.
class ProfileInfoPresenter : public BasePresenter {
  public:
    engine::Ref<engine::Text> cityText;
    engine::Ref<engine::Text> degreeText;
    engine::Ref<engine::Text> schoolText;
    engine::Ref<engine::Toggle> male;
    engine::Ref<engine::Toggle> female;

    void Setup(const std::string& city, const std::string& degree, const std::string& school, bool isMale);

    static void Describe(engine::Fields<ProfileInfoPresenter>& f);
};

class Popup_ChangeDegree : public BasePopup {
  public:
    engine::Ref<engine::Button> submitButton;
    engine::Ref<engine::Button> rejectButton;

    // Each button runs its action (when given), then closes the popup; the back key runs neither.
    void Setup(std::function<void()> accept, std::function<void()> reject);

    static void Describe(engine::Fields<Popup_ChangeDegree>& f);
};

class Popup_UserAvatarSelection : public BasePopup {
  public:
    engine::Ref<AvatarSelectionPresenter> AvatarSelectionTemplate;
    engine::Ref<engine::Transform> AvatarsContainer;
    engine::Ref<engine::Button> SaveAvatar;
    // Null until the student taps an avatar: the current one is only marked.
    std::optional<AvatarModel> _selectedAvatar;
    std::vector<engine::Ref<AvatarSelectionPresenter>> _avatarSelectionPresenters;
    UserProfileData _userData;
    engine::Callback<AvatarModel> _onAvatarUpdated;
    std::string _gender;
    ServiceHandle<IDataManager> _dataManager;

    void Start() override;

    // Returns at once; the cells come once the avatar list arrived.
    void Setup(const UserProfileData& userData, engine::Callback<AvatarModel> onAvatarUpdated);
    void OnAvatarSelected(const AvatarModel& avatar);
    void OnSaveAvatarButtonPressed();

    static void Describe(engine::Fields<Popup_UserAvatarSelection>& f);

  private:
    engine::Task<void> FillAvatars(std::string gender, std::string currentId);
    engine::DelegateToken _save{};
};

class Popup_UserProfile : public BasePopup {
  public:
    static constexpr float kSceneLoadDelay = 1.0f;
    static constexpr const char* kFirstScene = "IntroPageB2C";

    engine::Ref<engine::Text> UserNameText;
    engine::Ref<engine::Image> UserAvatarImage;
    engine::Ref<engine::Button> ChangeAvatarButton;
    engine::Ref<engine::Button> CopyReferalCodeButten;
    engine::Ref<engine::Text> referralCodeText;
    engine::Ref<engine::Text> city;
    engine::Ref<engine::Text> school;
    engine::Ref<engine::Text> degree;
    engine::Ref<engine::Text> birthday;
    engine::Ref<SingleSmallNotificationPresenter> NewNotificationPresenter;
    engine::Ref<engine::Transform> NotificationsContainer;
    engine::Ref<engine::Button> ShowAllNotificationsButton;
    engine::Ref<lab::ProfileInfoPresenter> ProfileInfoPresenter;
    engine::Ref<engine::Dropdown> dropdown;
    engine::Ref<TeacherPresenter> teacherPresenter;
    engine::Ref<engine::Transform> teachersContainer;

    ServiceHandle<NotificationService> _notificationService;
    std::vector<NotificationModel> _notifications;
    UserProfileData _userData;
    ServiceHandle<IDataManager> _dataManager;
    // The drop-down entry chosen when it was set up; -1 when none matched the profile's grade.
    int _setupIndex = -1;

    void Setup(const UserProfileData& userData);
    // Bound to the template's log-out button.
    void LogOut();
    engine::Task<bool> ChangeDegree(std::string degreeID);
    // Returns at once; the picture shows when it arrived.
    void SetAvatar(AvatarModel avatar);
    void OpenAvatarSelectionPopup();
    void SetupAvatar(const UserProfileData& userData);
    void SetData();
    void GenerateTeachers(const UserProfileData& userData);
    void GenerateMultiGrade();
    void GenerateNotifications();
    void ShowErrorMessage();

    static void Describe(engine::Fields<Popup_UserProfile>& f);

  private:
    void OnGradePicked(int value);
    engine::Task<void> ShowCurrentAvatar(std::string gender, std::string avatarId);
    engine::Task<void> ShowAvatar(std::string url);
    engine::Task<void> LogOutConfirmed();

    TeacherRows _teacherRows;
    engine::DelegateToken _changeAvatar{};
    engine::DelegateToken _gradePicked{};
};

}  // namespace lab
