/*
 * Fills the student's profile popup and the popups opened from it, and carries out what is chosen
 * there: another avatar, another grade, or leaving the account. The Setup methods copy their data,
 * fill the labels and start fetches that nobody waits for, so pictures and avatar cells appear
 * later than the text. An object can be destroyed during such a wait; each coroutine that goes
 * back to its object therefore locks a weak reference again after the await. Choices travel back
 * through callbacks to the opening popup and as events to the other screens.
 */
#include "menus/profile/profile_popups.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "app_shell/image_utility.h"
#include "engine/content/content_catalog.h"
#include "engine/core/delay.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/device/clipboard.h"
#include "infrastructure/cache/download_image_service.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "infrastructure/service_locator.h"
#include "services/b2c_user_authentication/i_authenticate_user_service.h"
#include "services/multi_grade/multi_grade_service.h"

namespace lab {

namespace {

// A label not assigned in the scene is skipped, so a layout may leave some out.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* l = label.Get()) l->SetText(std::move(text));
}

// Without an event manager the event is dropped and the caller carries on.
void Raise(const IEvent& e) {
    if (auto events = ServiceLocator::FindService<IEventManager>()) events->Propagate(e);
}

// The word the avatar service is asked with, both for the list and for the current avatar.
const char* GenderOf(bool isMale) {
    return isMale ? "male" : "female";
}

// The picture at `url`, or null (the downloader logs why).
engine::Task<std::shared_ptr<engine::Sprite>> FetchPicture(std::string url) {
    auto images = ServiceLocator::FindService<DownloadImageService>();
    if (!images || url.empty()) co_return nullptr;
    engine::Task<std::shared_ptr<engine::Texture2D>> download = images->DownloadImage(std::move(url));
    std::shared_ptr<engine::Texture2D> texture = co_await download;
    co_return ImageUtility::CreateSpriteFromTexture(std::move(texture));
}

// The avatar of `id`, or none when there is no such avatar or no answer.
engine::Task<std::optional<AvatarModel>> FindAvatar(std::string gender, std::string id) {
    auto avatars = ServiceLocator::FindService<AvatarService>();
    // An empty id means no avatar has been chosen, so the service is not asked at all.
    if (!avatars || id.empty()) co_return std::nullopt;
    try {
        engine::Task<std::optional<AvatarModel>> lookup = avatars->GetCurrentAvatar(gender, id);
        // Awaited inside the try, so a failed request ends as "no avatar" and callers have one
        // case to handle.
        co_return co_await lookup;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the current avatar could not be looked up: ") + e.what());
    }
    co_return std::nullopt;
}

// Runs detached from the popup that started it, and touches none of its members, so the popup may
// close while the choice is being sent. A failure is only logged.
engine::Task<void> SaveAvatarChoice(AvatarModel avatar) {
    auto avatars = ServiceLocator::FindService<AvatarService>();
    if (!avatars) co_return;
    try {
        engine::Task<> saving = avatars->SetCurrentAvatar(std::move(avatar));
        co_await saving;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the avatar choice could not be sent: ") + e.what());
    }
}

// Shown whether or not the profile popup still lives: the student asked to leave.
void ShowLogOutError() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    popups->OpenPopup<Popup_Message>(true)->Setup(
        "اشکال در خروج", "لطفا دقایقی دیگر تلاش کنید", nullptr, [] {}, "متوجه شدم", "متوجه شدم");
}

// Copies a template row under the parent and switches the copy on, since a template is usually
// kept inactive in the scene. Null when either the template or the parent is not assigned.
template <class Row>
Row* MakeRow(const engine::Ref<Row>& templ, const engine::Ref<engine::Transform>& parent) {
    if (!templ || !parent) return nullptr;
    Row& copy = engine::Instantiate(*templ.Get(), parent.Get());
    copy.gameObject().SetActive(true);
    return &copy;
}

}  // namespace

// The notification type's number is the position in the table: 3 leads to Courses and 6 to Update,
// while -1 or 7 gives no page. The order must follow NotificationType, and a new type needs its
// entry at the same position.
std::optional<PageType> NotificationPage(NotificationType type) {
    static constexpr std::array<PageType, 7> kPages{
        PageType::Karname,      PageType::Home,  PageType::Home,  PageType::Courses,
        PageType::Achievements, PageType::Ganje, PageType::Update};
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(kPages.size())) return std::nullopt;
    return kPages[static_cast<std::size_t>(index)];
}

// --- AvatarSelectionPresenter ---

void AvatarSelectionPresenter::Setup(AvatarModel avatar, engine::Callback<AvatarModel> selectAvatar,
                                     bool isSelected) {
    avatarModel = std::move(avatar);
    _selectAvatar = std::move(selectAvatar);
    if (auto* button = selectButton.Get()) {
        // The handle of the previous Setup is removed first, so a cell set up twice still reports
        // one tap once.
        button->onClick.RemoveListener(_select);
        _select = button->onClick.AddListener(this, &AvatarSelectionPresenter::OnSelectButtonPressed);
    }
    DownloadImage(avatarModel);
    SetAvatarSelectionState(isSelected);
}

// The chosen cell's button is disabled, so the avatar already selected cannot be tapped again
// until another one takes its place.
void AvatarSelectionPresenter::SetAvatarSelectionState(bool isSelected) {
    _isSelected = isSelected;
    if (auto* button = selectButton.Get()) button->SetInteractable(!isSelected);
    if (auto* icon = selectedIcon.Get()) icon->SetActive(isSelected);
}

// Only reports the tap. The cell does not mark itself, because the popup has to update the other
// cells along with it.
void AvatarSelectionPresenter::OnSelectButtonPressed() {
    if (_selectAvatar) _selectAvatar(avatarModel);
}

void AvatarSelectionPresenter::DownloadImage(AvatarModel avatar) {
    // Started and left to run: the cell is usable at once and the picture follows when it arrives.
    ShowPicture(std::move(avatar.url)).Forget();
}

engine::Task<void> AvatarSelectionPresenter::ShowPicture(std::string url) {
    // Taken before the await, while the cell is certain to exist; after the await `this` may no
    // longer be used directly.
    auto self = engine::WeakSelf(this);
    engine::Task<std::shared_ptr<engine::Sprite>> fetch = FetchPicture(std::move(url));
    std::shared_ptr<engine::Sprite> picture = co_await fetch;
    auto* me = self.Lock();
    // Without a picture the image keeps the sprite it has.
    if (!me || !picture) co_return;
    if (auto* image = me->avatarImage.Get()) image->SetSprite(std::move(picture));
}

void AvatarSelectionPresenter::Describe(engine::Fields<AvatarSelectionPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("avatarImage", &AvatarSelectionPresenter::avatarImage);
    f.Field("selectButton", &AvatarSelectionPresenter::selectButton);
    f.Field("selectedIcon", &AvatarSelectionPresenter::selectedIcon);
}

// --- SingleSmallNotificationPresenter ---

void SingleSmallNotificationPresenter::Setup(const NotificationModel& notification) {
    // Kept as a copy, because MoreInfo reads the type long after the caller's object may be gone.
    _notification = notification;
    SetLabel(NotificationText, notification.description);
    if (auto* button = MoreInfoButton.Get()) {
        button->onClick.RemoveListener(_moreInfo);
        _moreInfo = button->onClick.AddListener(this, &SingleSmallNotificationPresenter::MoreInfo);
    }
}

void SingleSmallNotificationPresenter::MoreInfo() {
    // A type with no page in the table raises nothing, so the button then has no effect.
    if (auto page = NotificationPage(_notification.notificationType)) Raise(PageChangeEvent(*page, 0));
}

void SingleSmallNotificationPresenter::Describe(engine::Fields<SingleSmallNotificationPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("NotificationText", &SingleSmallNotificationPresenter::NotificationText);
    f.Field("MoreInfoButton", &SingleSmallNotificationPresenter::MoreInfoButton);
    f.Operation("MoreInfo", &SingleSmallNotificationPresenter::MoreInfo);
}

// --- ProfileInfoPresenter ---

void ProfileInfoPresenter::Setup(const std::string& city, const std::string& degree,
                                 const std::string& school, bool isMale) {
    SetLabel(cityText, city);
    SetLabel(degreeText, degree);
    SetLabel(schoolText, school);
    // Two toggles show one value, so they are set to opposite states: exactly one is on when both
    // are assigned.
    if (auto* toggle = male.Get()) toggle->SetIsOn(isMale);
    if (auto* toggle = female.Get()) toggle->SetIsOn(!isMale);
}

void ProfileInfoPresenter::Describe(engine::Fields<ProfileInfoPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("cityText", &ProfileInfoPresenter::cityText);
    f.Field("degreeText", &ProfileInfoPresenter::degreeText);
    f.Field("schoolText", &ProfileInfoPresenter::schoolText);
    f.Field("male", &ProfileInfoPresenter::male);
    f.Field("female", &ProfileInfoPresenter::female);
}

// --- Popup_ChangeDegree ---

void Popup_ChangeDegree::Setup(std::function<void()> accept, std::function<void()> reject) {
    engine::Ref<Popup_ChangeDegree> self(*this);
    // Gives a button exactly one action followed by closing the popup. All earlier listeners are
    // removed, so a second Setup does not run the first one's action as well.
    auto wire = [self](engine::Button* button, std::function<void()> action) {
        if (!button) return;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self, action = std::move(action)] {
            if (action) action();
            // Looked up only after the action, which may itself have destroyed the popup. An empty
            // action still closes it.
            if (auto* me = self.Get()) me->ClosePopup();
        });
    };
    wire(submitButton.Get(), std::move(accept));
    wire(rejectButton.Get(), std::move(reject));
}

void Popup_ChangeDegree::Describe(engine::Fields<Popup_ChangeDegree>& f) {
    f.Base<BasePopup>();
    f.Field("submitButton", &Popup_ChangeDegree::submitButton);
    f.Field("rejectButton", &Popup_ChangeDegree::rejectButton);
}

// --- Popup_UserAvatarSelection ---

void Popup_UserAvatarSelection::Start() {
    // Wired apart from Setup, since the save handler reads the popup's state when it is tapped and
    // does nothing until an avatar has been picked.
    if (auto* button = SaveAvatar.Get()) {
        button->onClick.RemoveListener(_save);
        _save = button->onClick.AddListener(this, &Popup_UserAvatarSelection::OnSaveAvatarButtonPressed);
    }
}

void Popup_UserAvatarSelection::Setup(const UserProfileData& userData,
                                      engine::Callback<AvatarModel> onAvatarUpdated) {
    _userData = userData;
    _onAvatarUpdated = std::move(onAvatarUpdated);
    _dataManager = ServiceLocator::FindService<IDataManager>();
    _gender = GenderOf(userData.isMale);
    // The coroutine receives its own copies of the gender and the id, which stay valid across its
    // two awaits.
    FillAvatars(_gender, userData.avatarId).Forget();
}

// Builds one cell per avatar from the service's list, then asks which avatar is the current one
// and marks its cell. The cells can be tapped while that second answer is still awaited.
engine::Task<void> Popup_UserAvatarSelection::FillAvatars(std::string gender, std::string currentId) {
    auto self = engine::WeakSelf(this);
    auto avatars = ServiceLocator::FindService<AvatarService>();
    if (!avatars) co_return;
    std::shared_ptr<std::vector<AvatarModel>> list;
    try {
        engine::Task<std::shared_ptr<std::vector<AvatarModel>>> fetch = avatars->GetAllAvatars(gender);
        list = co_await fetch;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the avatar list could not be fetched: ") + e.what());
        // The popup stays open without cells, and the current avatar is not looked up.
        co_return;
    }
    auto* me = self.Lock();
    if (!me || !list) co_return;
    // A copy: the service keeps one list for every caller.
    const std::vector<AvatarModel> choices = *list;
    // The cells' callbacks outlive this coroutine, so they hold a reference of their own that is
    // checked on each tap.
    engine::Ref<Popup_UserAvatarSelection> handle(*me);
    for (const AvatarModel& avatar : choices) {
        auto* cell = MakeRow(me->AvatarSelectionTemplate, me->AvatarsContainer);
        // A null row means that the template or the container is missing, which would be the same
        // for the remaining avatars.
        if (!cell) break;
        // Numbered, so each picture can be reached by its path.
        cell->gameObject().SetName(cell->gameObject().name() +
                                   std::to_string(me->_avatarSelectionPresenters.size() + 1));
        cell->Setup(
            avatar,
            [handle](AvatarModel chosen) {
                if (auto* popup = handle.Get()) popup->OnAvatarSelected(chosen);
            },
            false);
        me->_avatarSelectionPresenters.emplace_back(cell);
    }

    engine::Task<std::optional<AvatarModel>> lookup = FindAvatar(gender, currentId);
    std::optional<AvatarModel> current = co_await lookup;
    // The pointer from before may be stale after the second await, so it is locked anew before the
    // cells are read.
    me = self.Lock();
    if (!me || !current) co_return;
    for (const auto& cell : me->_avatarSelectionPresenters) {
        auto* c = cell.Get();
        if (!c || c->avatarModel.id != current->id) continue;
        // Changes only the look of the cell. _selectedAvatar stays empty, so saving without a tap
        // sends nothing.
        c->SetAvatarSelectionState(true);
        break;
    }
}

// Goes through all cells instead of remembering the previous one, so the old mark is removed and
// the new one set in the same pass. Cells already destroyed are skipped.
void Popup_UserAvatarSelection::OnAvatarSelected(const AvatarModel& avatar) {
    _selectedAvatar = avatar;
    for (const auto& cell : _avatarSelectionPresenters)
        if (auto* c = cell.Get()) c->SetAvatarSelectionState(c->avatarModel.id == avatar.id);
}

// The choice is sent without waiting for the answer. The profile popup hears of it through the
// callback and other screens through the event, so the new avatar shows even while the request is
// pending. Closing comes last, when the popup's members are no longer needed.
void Popup_UserAvatarSelection::OnSaveAvatarButtonPressed() {
    if (!_selectedAvatar) return;
    // A local copy, so the callback and the event do not read a member that their handlers could
    // change.
    const AvatarModel avatar = *_selectedAvatar;
    SaveAvatarChoice(avatar).Forget();
    if (_onAvatarUpdated) _onAvatarUpdated(avatar);
    Raise(AvatarChange(avatar));
    ClosePopup();
}

void Popup_UserAvatarSelection::Describe(engine::Fields<Popup_UserAvatarSelection>& f) {
    f.Base<BasePopup>();
    f.Field("AvatarSelectionTemplate", &Popup_UserAvatarSelection::AvatarSelectionTemplate);
    f.Field("AvatarsContainer", &Popup_UserAvatarSelection::AvatarsContainer);
    f.Field("SaveAvatar", &Popup_UserAvatarSelection::SaveAvatar);
}

// --- Popup_UserProfile ---

void Popup_UserProfile::Setup(const UserProfileData& userData) {
    _userData = userData;
    _dataManager = ServiceLocator::FindService<IDataManager>();
    // From here on the popup's own copy is used, which later taps read as well.
    SetupAvatar(_userData);
    SetData();
    if (auto* button = ChangeAvatarButton.Get()) {
        button->onClick.RemoveListener(_changeAvatar);
        _changeAvatar = button->onClick.AddListener(this, &Popup_UserProfile::OpenAvatarSelectionPopup);
    }
    _notificationService = ServiceLocator::FindService<NotificationService>();
    // Fetched once for this Setup; without the service no new notifications are read.
    if (_notificationService) _notifications = _notificationService->GetNotifications();
    GenerateNotifications();
}

void Popup_UserProfile::SetData() {
    SetLabel(UserNameText, _userData.name + " " + _userData.lastName);
    SetLabel(referralCodeText, _userData.referralCode);
    SetLabel(city, _userData.city);
    SetLabel(degree, _userData.degree);
    SetLabel(school, _userData.schoolName);
    SetLabel(birthday, _userData.birthDate);
    GenerateTeachers(_userData);
    GenerateMultiGrade();
    if (auto* button = CopyReferalCodeButten.Get()) {
        button->onClick.RemoveAllListeners();
        // The code is captured by value, so the button copies the text that was current when it
        // was wired.
        button->onClick.AddListener([code = _userData.referralCode] { engine::Clipboard::SetText(code); });
    }
}

void Popup_UserProfile::GenerateTeachers(const UserProfileData& userData) {
    _teacherRows.Show(userData.teachers, teacherPresenter, teachersContainer);
}

// Offers the grades only when there is a choice, that is two or more. With the grades A, B and C
// and B as the current one, _setupIndex becomes 1; a current grade missing from the list gives -1.
// The index is kept so that a refused change can be undone.
void Popup_UserProfile::GenerateMultiGrade() {
    auto* list = dropdown.Get();
    if (!list) return;
    const std::vector<std::string>& grades = _userData.degrees;
    if (grades.size() < 2) {
        list->gameObject().SetActive(false);
        return;
    }
    list->gameObject().SetActive(true);
    list->ClearOptions();
    list->AddOptions(grades);
    auto found = std::find(grades.begin(), grades.end(), _userData.degree);
    _setupIndex = found == grades.end() ? -1 : static_cast<int>(found - grades.begin());
    // Set without notifying: showing the current grade is not a pick and must not open the
    // confirmation popup.
    list->SetValueWithoutNotify(_setupIndex);
    list->onValueChanged.RemoveListener(_gradePicked);
    _gradePicked = list->onValueChanged.AddListener(this, &Popup_UserProfile::OnGradePicked);
}

// The dropdown already shows the new grade here, but nothing is changed until the student
// confirms. Accepting starts ChangeDegree; rejecting puts the dropdown back on _setupIndex.
void Popup_UserProfile::OnGradePicked(int value) {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    // The value indexes the degrees below, so anything outside the list is refused first, -1
    // included.
    if (!popups || value < 0 || value >= static_cast<int>(_userData.degrees.size())) return;
    engine::Ref<Popup_UserProfile> self(*this);
    // A copy of the text, not the index: the answer may come after the list has been replaced.
    const std::string picked = _userData.degrees[static_cast<std::size_t>(value)];
    popups->OpenPopup<Popup_ChangeDegree>(true)->Setup(
        [self, picked] {
            if (auto* me = self.Get()) me->ChangeDegree(picked).Forget();
        },
        [self] {
            auto* me = self.Get();
            if (!me) return;
            // Silent here too, or undoing a pick would count as a new pick and ask again.
            if (auto* list = me->dropdown.Get()) list->SetValueWithoutNotify(me->_setupIndex);
        });
}

// The result tells whether the service accepted the grade, even if the popup has gone meanwhile.
// In that case neither the label is set nor the event raised.
engine::Task<bool> Popup_UserProfile::ChangeDegree(std::string degreeID) {
    auto self = engine::WeakSelf(this);
    auto grades = ServiceLocator::FindService<MultiGradeService>();
    if (!grades) co_return false;
    bool changed = false;
    try {
        engine::Task<bool> setting = grades->SetDegree(degreeID);
        changed = co_await setting;
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("the default grade could not be set: ") + e.what());
        co_return false;
    }
    auto* me = self.Lock();
    if (!changed || !me) co_return changed;
    SetLabel(me->degree, degreeID);
    // Raised only after the service has accepted the grade, so listeners do not go back for a
    // change that was refused.
    Raise(BackToRoadMap());
    co_return true;
}

void Popup_UserProfile::SetupAvatar(const UserProfileData& userData) {
    // With no avatar chosen, the picture set in the scene is left as it is.
    if (userData.avatarId.empty()) return;
    ShowCurrentAvatar(GenderOf(userData.isMale), userData.avatarId).Forget();
}

engine::Task<void> Popup_UserProfile::ShowCurrentAvatar(std::string gender, std::string avatarId) {
    auto self = engine::WeakSelf(this);
    engine::Task<std::optional<AvatarModel>> lookup = FindAvatar(std::move(gender), std::move(avatarId));
    std::optional<AvatarModel> current = co_await lookup;
    auto* me = self.Lock();
    // An unknown avatar or a failed lookup ends here and leaves the present picture in place.
    if (!me || !current) co_return;
    me->SetAvatar(std::move(*current));
}

// Used for the looked-up avatar and for one just saved in the selection popup; of the model only
// the URL is read.
void Popup_UserProfile::SetAvatar(AvatarModel avatar) {
    ShowAvatar(std::move(avatar.url)).Forget();
}

engine::Task<void> Popup_UserProfile::ShowAvatar(std::string url) {
    auto self = engine::WeakSelf(this);
    engine::Task<std::shared_ptr<engine::Sprite>> fetch = FetchPicture(std::move(url));
    std::shared_ptr<engine::Sprite> picture = co_await fetch;
    auto* me = self.Lock();
    if (!me || !picture) co_return;
    if (auto* image = me->UserAvatarImage.Get()) image->SetSprite(std::move(picture));
}

void Popup_UserProfile::OpenAvatarSelectionPopup() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<Popup_UserProfile> self(*this);
    // The saved avatar comes back as a whole model, so its picture can be shown without asking the
    // service for the current avatar again.
    popups->OpenPopup<Popup_UserAvatarSelection>(true)->Setup(_userData, [self](AvatarModel avatar) {
        if (auto* me = self.Get()) me->SetAvatar(std::move(avatar));
    });
}

void Popup_UserProfile::GenerateNotifications() {
    for (const NotificationModel& notification : _notifications)
        if (auto* row = MakeRow(NewNotificationPresenter, NotificationsContainer)) row->Setup(notification);
}

// Only asks. The account is left alone until the student confirms, and by then the popup may be
// gone, which the accept step checks.
void Popup_UserProfile::LogOut() {
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) return;
    engine::Ref<Popup_UserProfile> self(*this);
    popups->OpenPopup<Popup_Message>(true)->Setup(
        "خروج", "آیا می خواهید از حساب کاربری خود خارج شوید ؟ ",
        [self] {
            if (auto* me = self.Get()) me->LogOutConfirmed().Forget();
        },
        [] {}, "بله", "خیر");
}

// Leaves the account in a fixed order: the server's answer first, then the local data, then the
// first scene. Local data is removed only after the server has agreed, because a refusal needs the
// stored token to keep the student signed in.
engine::Task<void> Popup_UserProfile::LogOutConfirmed() {
    auto self = engine::WeakSelf(this);
    auto accounts = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    // Fetched before the await and held by this coroutine, so the store can still be read and
    // cleared if the popup is destroyed in between.
    std::shared_ptr<IDataManager> store = ServiceLocator::FindService<IDataManager>();
    // Starts as false, so a missing account service and a thrown error both take the refusal path
    // below.
    bool loggedOut = false;
    if (accounts) {
        try {
            engine::Task<bool> leaving = accounts->Logout();
            loggedOut = co_await leaving;
        } catch (const std::exception& e) {
            // No answer counts as a refusal.
            engine::Log::Warning(std::string("the log-out got no answer: ") + e.what());
        }
    }
    if (!loggedOut) {
        // The log-out call drops the bearer token whatever the answer; the student stays in the
        // menu and must stay signed in.
        const std::string token = store ? store->GetValue<AccessToken>().Value.value_or("") : "";
        // An empty stored token is not handed over, since there would be no session to restore
        // with it.
        if (auto handler = ServiceLocator::FindService<IHttpRequestHandler>(); handler && !token.empty())
            handler->SetAccessToken(token);
        if (auto* me = self.Lock()) me->ClosePopup();
        // Called whether or not the popup could be locked, so the student learns of the failure in
        // either case.
        ShowLogOutError();
        co_return;
    }
    // Files that cannot be removed are only logged; by now the server has ended the session, so
    // the log-out must go on.
    if (!engine::ContentCatalog::ClearAllCache())
        engine::Log::Warning("some downloaded content could not be removed at log-out");
    if (store) store->RemoveAll();
    if (auto* me = self.Lock()) me->ClosePopup();
    // From here on no member is used, so closing the popup just above does not keep the first
    // scene from being loaded after the pause.
    engine::Task<void> pause = engine::Delay(kSceneLoadDelay);
    co_await pause;
    engine::SceneManager::LoadScene(kFirstScene);
}

// The same message as after a refused log-out, for callers that hold the popup.
void Popup_UserProfile::ShowErrorMessage() {
    ShowLogOutError();
}

void Popup_UserProfile::Describe(engine::Fields<Popup_UserProfile>& f) {
    f.Base<BasePopup>();
    f.Field("UserNameText", &Popup_UserProfile::UserNameText);
    f.Field("UserAvatarImage", &Popup_UserProfile::UserAvatarImage);
    f.Field("ChangeAvatarButton", &Popup_UserProfile::ChangeAvatarButton);
    f.Field("CopyReferalCodeButten", &Popup_UserProfile::CopyReferalCodeButten);
    f.Field("referralCodeText", &Popup_UserProfile::referralCodeText);
    f.Field("city", &Popup_UserProfile::city);
    f.Field("school", &Popup_UserProfile::school);
    f.Field("degree", &Popup_UserProfile::degree);
    f.Field("birthday", &Popup_UserProfile::birthday);
    f.Field("NewNotificationPresenter", &Popup_UserProfile::NewNotificationPresenter);
    f.Field("NotificationsContainer", &Popup_UserProfile::NotificationsContainer);
    f.Field("ShowAllNotificationsButton", &Popup_UserProfile::ShowAllNotificationsButton);
    f.Field("ProfileInfoPresenter", &Popup_UserProfile::ProfileInfoPresenter);
    f.Field("dropdown", &Popup_UserProfile::dropdown);
    f.Field("teacherPresenter", &Popup_UserProfile::teacherPresenter);
    f.Field("teachersContainer", &Popup_UserProfile::teachersContainer);
    f.Operation("LogOut", &Popup_UserProfile::LogOut);
}

}  // namespace lab
