/*
 * Collects a registration form, checks it and hands the result on as an event. Awake wires the
 * toggles and buttons and selects the teacher role; Setup, run at each showing, reloads the
 * provinces and rebinds the submit button. The chosen role drives the form through one table row,
 * which decides the visible rows, the grade check and the role text sent. Submit goes through
 * ValidateData first, then reads the fields again to fill the body. The two network calls run
 * unawaited, so each holds only a weak handle to the presenter and locks it again before touching
 * it.
 */
#include "app_shell/sign_in_b2c/update_user_profile_b2c_presenter.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "app_shell/sign_in_b2c/persian_date_validator.h"
#include "engine/core/log.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_message.h"
#include "services/city/i_city_service.h"
#include "services/referral_code/referral_code_service.h"

namespace lab {

namespace {

// Columns follow UserRoleRow: role, text sent, then whether grade, school and job are shown. The
// first row is also the fallback of RoleRowOf, so reordering the table changes that fallback.
constexpr UserRoleRow kRoleRows[] = {
    {UserRole::Teacher, "client-teacher", true, true, false},
    {UserRole::Student, "client-student", true, true, false},
    {UserRole::Managment, "client-manager", false, true, false},
    {UserRole::Other, "client-other", false, false, true},
};

// Two links can be missing here, the overlay and its inner field. Either one gives "", so an
// unwired required field fails ValidateData as if left blank.
std::string TextOf(const engine::Ref<PersianInputField>& field) {
    const PersianInputField* overlay = field.Get();
    const engine::InputField* input = overlay ? overlay->inputField.Get() : nullptr;
    return input ? input->text() : std::string();
}

std::string TextOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* input = field.Get();
    return input ? input->text() : std::string();
}

// The chosen option's text; none for "nothing chosen" (-1) or the placeholder at `first`.
std::optional<std::string> ChosenOption(const engine::Ref<engine::Dropdown>& dropdown, int first) {
    const engine::Dropdown* list = dropdown.Get();
    if (!list) return std::nullopt;
    // With `first` 1, the values -1 and 0 both give none; with `first` 0, option 0 is a real
    // choice. The upper bound covers a value the list no longer has, such as 3 in a list of three
    // options.
    const int value = list->value();
    if (value < first || value >= static_cast<int>(list->options().size())) return std::nullopt;
    return list->options()[static_cast<std::size_t>(value)].text;
}

void SetShown(const engine::Ref<engine::GameObject>& row, bool shown) {
    if (engine::GameObject* object = row.Get()) object->SetActive(shown);
}

// A missing toggle counts as off.
bool IsOn(const engine::Ref<engine::Toggle>& toggle) {
    const engine::Toggle* t = toggle.Get();
    return t && t->isOn();
}

}  // namespace

const UserRoleRow& RoleRowOf(UserRole role) {
    for (const UserRoleRow& row : kRoleRows)
        if (row.role == role) return row;
    // A role outside the table gets the teacher row, so callers can use the reference without a
    // check. The rows are static, so it stays valid after the call.
    return kRoleRows[0];
}

void UpdateUserProfileB2CPresenter::Awake() {
    SetCityNames().Forget();
    _authenticateUserService = ServiceLocator::FindService<b2c::IAuthenticateUserService>();
    _dataManager = ServiceLocator::FindService<IDataManager>();

    BindRole(teacherToggle.Get(), UserRole::Teacher);
    BindRole(studentToggle.Get(), UserRole::Student);
    BindRole(manegmentToggle.Get(), UserRole::Managment);
    BindRole(otherToggle.Get(), UserRole::Other);
    // Set without notifying, as the listener is already bound; the direct call below applies the
    // role once, even when the toggle is missing.
    if (engine::Toggle* teacher = teacherToggle.Get()) teacher->SetIsOnWithoutNotify(true);
    SetUserRoles(UserRole::Teacher);

    if (engine::Button* check = referralCheckButton.Get()) {
        // The listener holds a Ref instead of a raw `this` and tests it on each click, since the
        // button's event may outlast the presenter.
        check->onClick.AddListener([self = engine::Ref<UpdateUserProfileB2CPresenter>(this)] {
            if (auto* me = self.Get()) me->ReferralCodeCheck().Forget();
        });
    }
    if (engine::Button* back = backButton.Get()) {
        // Clears what was attached to the button before, so that from here a click only raises
        // ResetModel.
        back->onClick.RemoveAllListeners();
        back->onClick.AddListener([self = engine::Ref<UpdateUserProfileB2CPresenter>(this)] {
            if (auto* me = self.Get()) me->ResetModel.Invoke();
        });
    }
}

void UpdateUserProfileB2CPresenter::BindRole(engine::Toggle* toggle, UserRole role) {
    if (!toggle) return;
    toggle->onValueChanged.AddListener(
        [self = engine::Ref<UpdateUserProfileB2CPresenter>(this), role](bool on) {
            // Turning a toggle off is ignored. Going from teacher to student therefore applies the
            // student role, whichever of the two notifications comes first.
            if (auto* me = self.Get(); me && on) me->SetUserRoles(role);
        });
}

void UpdateUserProfileB2CPresenter::Setup() {
    // Asked for again at each showing, which gives a list that failed to load earlier another
    // chance.
    SetCityNames().Forget();
    if (engine::Button* submit = submitButton.Get()) {
        // Showing the page again must not make one tap submit twice.
        submit->onClick.RemoveListener(this, &UpdateUserProfileB2CPresenter::Submit);
        submit->onClick.AddListener(this, &UpdateUserProfileB2CPresenter::Submit);
    }
}

engine::Task<void> UpdateUserProfileB2CPresenter::SetCityNames() {
    auto self = engine::WeakSelf(this);
    ServiceHandle<ICityService> cities = ServiceLocator::FindService<ICityService>();
    if (!cities) {
        engine::Log::Warning("the registration form found no ICityService");
        co_return;
    }
    std::vector<CityResponse> entries;
    std::optional<std::string> failure;
    try {
        auto fetching = cities->GetCityAll();
        entries = co_await fetching;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        // Offline, the request layer has shown its connection dialog; the options stay as they were.
        engine::Log::Warning("the province list did not arrive: " + *failure);
        co_return;
    }
    // The presenter may have gone during the await, so from here on only `me` is used, never
    // `this`.
    auto* me = self.Lock();
    if (!me) co_return;
    engine::Dropdown* provinces = me->cityName.Get();
    if (!provinces) co_return;
    // The placeholder takes index 0, which is why ChosenOption is called with 1 for this list. Two
    // provinces give three options, with the provinces at 1 and 2.
    std::vector<std::string> options{kProvincePlaceholder};
    for (const CityResponse& entry : entries) options.push_back(entry.name);
    provinces->ClearOptions();
    provinces->AddOptions(options);
}

void UpdateUserProfileB2CPresenter::SetUserRoles(UserRole role) {
    const UserRoleRow& row = RoleRowOf(role);
    // Taken from the row and not from the argument, so the role, its text and the visible rows
    // agree even when RoleRowOf fell back.
    _userRole = row.role;
    userRoleName = row.roleText;
    SetShown(educationObj, row.grade);
    SetShown(schoolNameObj, row.school);
    SetShown(jobNameObj, row.job);
}

engine::Task<void> UpdateUserProfileB2CPresenter::ReferralCodeCheck() {
    auto self = engine::WeakSelf(this);
    ServiceHandle<IReferralCodeService> referral = ServiceLocator::FindService<IReferralCodeService>();
    if (!referral) {
        engine::Log::Warning("the registration form found no IReferralCodeService");
        co_return;
    }
    ReferralCodeModel model;
    model.ReferralCode = TextOf(referralCodeInput);
    // Copied before the model is moved into the request. The code stored later is thus the one
    // that was checked, even if the field was edited while waiting.
    const std::string code = model.ReferralCode;
    bool valid = false;
    std::optional<std::string> failure;
    try {
        auto checking = referral->CheckReferralCode(std::move(model));
        valid = co_await checking;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A check without an answer leaves the earlier referralCodeValid as it was and opens no
    // message.
    if (failure) {
        engine::Log::Warning("the referral code check ended without an answer: " + *failure);
        co_return;
    }
    auto* me = self.Lock();
    if (!me) co_return;
    me->referralCodeValid = valid ? code : std::string();
    me->ShowMessage("کد معرف", valid ? "کد معرف با موفقیت ثبت شد" : "کد معرف وارد شده صحیح نمی باشد");
}

// Gathers every problem before showing anything: an empty first name and no province give one
// popup with two added lines. The popup is opened here, so a caller only has to stop on false.
bool UpdateUserProfileB2CPresenter::ValidateData() {
    std::string message = "موارد زیر را باید پر کنید";
    bool failed = false;
    auto add = [&](const std::string& line) {
        message += line;
        failed = true;
    };
    if (TextOf(name).empty()) add("\n  نام خود را وارد کنید");
    if (TextOf(lastName).empty()) add("\n  نام خانوادگی خود را وارد کنید");
    std::string dateError;
    if (!PersianDateValidator::TryValidate(TextOf(yearInput), TextOf(monthInput), TextOf(dayInput),
                                           dateError))
        add(" \n " + dateError);
    if (TextOf(address).empty()) add("\n  نام شهر خود را وارد کنید");
    // Nothing chosen counts as the placeholder: both leave the province unknown.
    if (!ChosenOption(cityName, 1)) add("\n  نام استان خود را وارد کنید");
    // Asked only of roles whose row shows the grade. This list has no placeholder, so its first
    // option is accepted.
    if (RoleRowOf(_userRole).grade && !ChosenOption(educationLevel, 0)) add("\n  پایه خود را وارد کنید");
    if (failed) ShowMessage("اشتباه در وارد کردن اطلاعات", message);
    return !failed;
}

// Female is tested first and wins if both toggles are on; with neither on, the result is "other".
std::string UpdateUserProfileB2CPresenter::GetGender() const {
    if (IsOn(female)) return "female";
    if (IsOn(male)) return "male";
    return "other";
}

void UpdateUserProfileB2CPresenter::Submit() {
    if (!ValidateData()) return;
    b2c::CreateUserDto body;
    body.firstName = TextOf(name);
    body.lastName = TextOf(lastName);
    // The body's `city` carries the province, and its `address` the typed city name. ValidateData
    // has already made sure that both are present.
    body.city = ChosenOption(cityName, 1);
    body.address = TextOf(address);
    // Left unset for roles without a grade. Someone who picks a grade as a student and then
    // switches to manager does not send the choice left in the hidden list.
    if (RoleRowOf(_userRole).grade) body.degrees = ChosenOption(educationLevel, 0);
    body.schoolName = TextOf(schoolName);
    if (auto date =
            PersianDateValidator::GregorianDate(TextOf(yearInput), TextOf(monthInput), TextOf(dayInput)))
        body.birthDate = PersianDateValidator::FormatGregorian(*date);
    body.gender = GetGender();
    body.role = userRoleName;
    // Comes from the last answered check, not from the input field, so a code that was typed but
    // not checked is not sent.
    body.referralCode = referralCodeValid;
    OnCreateUser.Invoke(body);
}

void UpdateUserProfileB2CPresenter::SetGender(bool isFemale) {
    if (engine::Toggle* t = female.Get()) t->SetIsOn(isFemale);
    if (engine::Toggle* t = male.Get()) t->SetIsOn(!isFemale);
}

// Each field is tested on its own, so a missing one does not keep the other from being filled.
void UpdateUserProfileB2CPresenter::SetName(const UserProfileData& profile) {
    if (PersianInputField* field = name.Get(); field && field->inputField)
        field->inputField->SetText(profile.name);
    if (PersianInputField* field = lastName.Get(); field && field->inputField)
        field->inputField->SetText(profile.lastName);
}

// Without a popup manager the message only leaves a log line with its title; ValidateData still
// returns false in that case.
void UpdateUserProfileB2CPresenter::ShowMessage(const std::string& title, const std::string& message) const {
    ServiceHandle<IPopupManager> popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) {
        engine::Log::Warning("the registration form found no IPopupManager for \"" + title + "\"");
        return;
    }
    popups->OpenPopup<Popup_Message>(true)->Setup(title, message, {}, {}, "", "");
}

// The strings are independent of the C++ identifiers. Renaming a member leaves its registered name
// as it is, and data that refers to the old string depends on that.
void UpdateUserProfileB2CPresenter::Describe(engine::Fields<UpdateUserProfileB2CPresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("name", &UpdateUserProfileB2CPresenter::name);
    f.Field("lastName", &UpdateUserProfileB2CPresenter::lastName);
    f.Field("schoolName", &UpdateUserProfileB2CPresenter::schoolName);
    f.Field("jobName", &UpdateUserProfileB2CPresenter::jobName);
    f.Field("referralCodeInput", &UpdateUserProfileB2CPresenter::referralCodeInput);
    f.Field("address", &UpdateUserProfileB2CPresenter::address);
    f.Field("cityName", &UpdateUserProfileB2CPresenter::cityName);
    f.Field("educationLevel", &UpdateUserProfileB2CPresenter::educationLevel);
    f.Field("schoolNameObj", &UpdateUserProfileB2CPresenter::schoolNameObj);
    f.Field("jobNameObj", &UpdateUserProfileB2CPresenter::jobNameObj);
    f.Field("educationObj", &UpdateUserProfileB2CPresenter::educationObj);
    f.Field("female", &UpdateUserProfileB2CPresenter::female);
    f.Field("male", &UpdateUserProfileB2CPresenter::male);
    f.Field("yearInput", &UpdateUserProfileB2CPresenter::yearInput);
    f.Field("monthInput", &UpdateUserProfileB2CPresenter::monthInput);
    f.Field("dayInput", &UpdateUserProfileB2CPresenter::dayInput);
    f.Field("teacherToggle", &UpdateUserProfileB2CPresenter::teacherToggle);
    f.Field("studentToggle", &UpdateUserProfileB2CPresenter::studentToggle);
    f.Field("manegmentToggle", &UpdateUserProfileB2CPresenter::manegmentToggle);
    f.Field("otherToggle", &UpdateUserProfileB2CPresenter::otherToggle);
    f.Field("submitButton", &UpdateUserProfileB2CPresenter::submitButton);
    f.Field("referralCheckButton", &UpdateUserProfileB2CPresenter::referralCheckButton);
    f.Field("backButton", &UpdateUserProfileB2CPresenter::backButton);
    f.Operation("Setup", &UpdateUserProfileB2CPresenter::Setup);
    f.Operation("Submit", &UpdateUserProfileB2CPresenter::Submit);
    f.Operation("SetGender", &UpdateUserProfileB2CPresenter::SetGender);
}

}  // namespace lab
