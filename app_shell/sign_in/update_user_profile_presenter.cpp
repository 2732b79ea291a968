/*
 * Shows a user's profile for editing and sends back what the page then holds. Setup must come
 * before Submit: it keeps a copy of the profile, which supplies the Id for the request and the
 * city and grade when a drop-down has no choice. BuildUpdate reads the widgets into the request,
 * and Submit sends it, updates the local store and changes scene. Start and Setup both look up
 * services and fill the city list, so either may run first. Missing widgets are skipped or read as
 * empty.
 */
#include "app_shell/sign_in/update_user_profile_presenter.h"

#include <utility>

#include "app_shell/sign_in/show_user_profile_presenter.h"
#include "app_shell/sign_in/sign_in_steps.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/serial/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "infrastructure/data_fields.h"

namespace lab {

namespace {

// What follows the last blank ("" when the text ends in one).
std::string LastWord(const std::string& text) {
    // "Grade 8" gives "8", and a text with no blank is returned whole.
    const auto blank = text.find_last_of(' ');
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

std::vector<std::string> CityNames() {
    auto asset = engine::Resources::Load<engine::TextAsset>(kCityNamesAsset);
    if (!asset) {
        engine::Log::Warning("the city list \"" + std::string(kCityNamesAsset) + "\" is missing");
        return {};
    }
    // Parsing with exceptions turned off gives a discarded value for malformed text. That value is
    // not an array, so bad JSON and JSON of another shape both end in the warning below.
    const auto names = engine::Json::parse(asset->text, nullptr, false);
    std::vector<std::string> cities;
    if (!names.is_array()) {
        engine::Log::Warning("the city list \"" + std::string(kCityNamesAsset) + "\" is not a list of names");
        return cities;
    }
    // Entries that are not strings are dropped, so an option's index can differ from its index in
    // the asset.
    for (const auto& city : names)
        if (city.is_string()) cities.push_back(city.get<std::string>());
    return cities;
}

std::string FieldText(const engine::Ref<PersianInputField>& field) {
    const PersianInputField* overlay = field.Get();
    const engine::InputField* input = overlay ? overlay->inputField.Get() : nullptr;
    return input ? input->text() : std::string();
}

// The text goes to the inner input and also to the overlay's InputChange, which is told even when
// there is no inner input.
void SetFieldText(const engine::Ref<PersianInputField>& field, const std::string& text) {
    PersianInputField* overlay = field.Get();
    if (!overlay) return;
    if (engine::InputField* input = overlay->inputField.Get()) input->SetText(text);
    overlay->InputChange(text);
}

// The chosen option's text, or `fallback` when none is chosen.
std::string ChosenOption(const engine::Dropdown* dropdown, const std::string& fallback) {
    if (!dropdown) return fallback;
    const int chosen = dropdown->value();
    // With three options the accepted values are 0 to 2. A value of -1, which Setup passes for a
    // city or grade it cannot find, takes the fallback, so an unknown value from the profile is
    // sent back unchanged.
    if (chosen < 0 || chosen >= static_cast<int>(dropdown->options().size())) return fallback;
    return dropdown->options()[static_cast<std::size_t>(chosen)].text;
}

}  // namespace

// Compares only last words, so a degree of "8" finds "Grade 8" at index 1 in {"Grade 7", "Grade
// 8"}. The first match wins, so options sharing a last word cannot be told apart.
int GradeOptionOf(const std::vector<std::string>& options, const std::string& degree) {
    const std::string wanted = LastWord(degree);
    for (std::size_t i = 0; i < options.size(); ++i)
        if (LastWord(options[i]) == wanted) return static_cast<int>(i);
    return -1;
}

void UpdateUserProfilePresenter::Start() {
    SetCityNames();
    FindServices();
}

// A service already found is kept, and one still absent is looked up again on the next call from
// Start, Setup or Submit.
void UpdateUserProfilePresenter::FindServices() {
    if (!_authService) _authService = ServiceLocator::FindService<IAuthenticateUserService>();
    if (!_dataManager) _dataManager = ServiceLocator::FindService<IDataManager>();
}

void UpdateUserProfilePresenter::Setup(const UserProfileData& userData) {
    FindServices();
    // A copy of its own, because Submit and BuildUpdate read it long after the caller's reference
    // may have ended.
    _UserInfo = std::make_shared<UserProfileData>(userData);
    SetName(userData);
    if (engine::Dropdown* grades = educationLevel.Get()) {
        std::vector<std::string> texts;
        for (const auto& option : grades->options()) texts.push_back(option.text);
        grades->SetValueWithoutNotify(GradeOptionOf(texts, userData.degree));
    }
    SetGender(!userData.isMale);
    // Must precede the search below: if Start has not run yet, the drop-down may have no options
    // and the city would not be found.
    SetCityNames();
    if (engine::Dropdown* cities = cityName.Get()) {
        // The city must match the whole option text, unlike the grade. The loop has no break, so
        // the last of several equal names is chosen.
        int chosen = -1;
        for (std::size_t i = 0; i < cities->options().size(); ++i)
            if (cities->options()[i].text == userData.city) chosen = static_cast<int>(i);
        cities->SetValueWithoutNotify(chosen);
    }
    BindClick(submitButton, this, &UpdateUserProfilePresenter::Submit);
    BindClick(cancel, this, &UpdateUserProfilePresenter::Cancel);
    GenerateTeachers(userData);
}

void UpdateUserProfilePresenter::SetName(const UserProfileData& userData) {
    SetFieldText(name, userData.name);
    SetFieldText(lastName, userData.lastName);
    SetFieldText(schoolName, userData.schoolName);
}

void UpdateUserProfilePresenter::SetGender(bool isFemale) {
    if (engine::Toggle* toggle = female.Get()) toggle->SetIsOn(isFemale);
    if (engine::Toggle* toggle = male.Get()) toggle->SetIsOn(!isFemale);
}

void UpdateUserProfilePresenter::SetCityNames() {
    engine::Dropdown* cities = cityName.Get();
    // Only an empty list is filled, so repeated calls add no duplicates and options placed there
    // beforehand stay.
    if (!cities || !cities->options().empty()) return;
    // The value is read before the options are added and put back afterwards, without a
    // notification, so filling the list does not count as a choice.
    const int chosen = cities->value();
    cities->AddOptions(CityNames());
    cities->SetValueWithoutNotify(chosen);
}

void UpdateUserProfilePresenter::GenerateTeachers(const UserProfileData& userData) {
    _teacherRows.Show(userData.teachers, teacherPresenter, teachersContainer);
}

// Female is tested first and wins if both toggles are on. With neither on, or both missing, the
// answer is "other".
std::string UpdateUserProfilePresenter::GetGender() const {
    if (const engine::Toggle* toggle = female.Get(); toggle && toggle->isOn()) return "female";
    if (const engine::Toggle* toggle = male.Get(); toggle && toggle->isOn()) return "male";
    return "other";
}

// Sets both toggles from one, so SetMale(false) switches female on. The silent setters matter: a
// notifying one could call SetFemale, which would set this toggle again.
void UpdateUserProfilePresenter::SetMale(bool isOn) {
    if (engine::Toggle* toggle = female.Get()) toggle->SetIsOnWithoutNotify(!isOn);
    if (engine::Toggle* toggle = male.Get()) toggle->SetIsOnWithoutNotify(isOn);
}

void UpdateUserProfilePresenter::SetFemale(bool isOn) {
    if (engine::Toggle* toggle = male.Get()) toggle->SetIsOnWithoutNotify(!isOn);
    if (engine::Toggle* toggle = female.Get()) toggle->SetIsOnWithoutNotify(isOn);
}

UpdateUserInfoDto UpdateUserProfilePresenter::BuildUpdate() const {
    // Without a Setup the fallbacks come from a default-constructed profile.
    const UserProfileData profile = _UserInfo ? *_UserInfo : UserProfileData{};
    UpdateUserInfoDto dto;
    dto.firstName = FieldText(name);
    dto.lastName = FieldText(lastName);
    dto.gender = GetGender();
    // Nothing chosen sends what the profile holds, never an empty or out-of-range option.
    dto.city = ChosenOption(cityName.Get(), profile.city);
    dto.degree = ChosenOption(educationLevel.Get(), profile.degree);
    dto.school = FieldText(schoolName);
    return dto;
}

// Does nothing until Setup has supplied a profile. After that the scene change happens whether or
// not the services were found. The degree and the completed mark are stored at once, so they stand
// even if the request later fails.
void UpdateUserProfilePresenter::Submit() {
    if (!_UserInfo) return;
    FindServices();
    const UpdateUserInfoDto dto = BuildUpdate();
    if (_authService)
        RunWithoutWaiting(_authService->UpdateUserInfo(dto, _UserInfo->Id), "the profile update");
    if (_dataManager) {
        _dataManager->SetValue<Degree>(dto.degree);
        _dataManager->SetValue<IsUserRegisterCompleted>(1);
    }
    engine::SceneManager::LoadScene(kSchoolPreloadScene);
}

// Nothing is written back, so edits stay in the widgets until the next Setup overwrites them.
void UpdateUserProfilePresenter::Cancel() {
    if (engine::GameObject* page = showUserProfileObject.Get()) page->SetActive(true);
    gameObject().SetActive(false);
}

void UpdateUserProfilePresenter::Describe(engine::Fields<UpdateUserProfilePresenter>& f) {
    f.Base<BasePresenter>();
    f.Field("name", &UpdateUserProfilePresenter::name);
    f.Field("lastName", &UpdateUserProfilePresenter::lastName);
    f.Field("schoolName", &UpdateUserProfilePresenter::schoolName);
    f.Field("cityName", &UpdateUserProfilePresenter::cityName);
    f.Field("educationLevel", &UpdateUserProfilePresenter::educationLevel);
    f.Field("female", &UpdateUserProfilePresenter::female);
    f.Field("male", &UpdateUserProfilePresenter::male);
    f.Field("submitButton", &UpdateUserProfilePresenter::submitButton);
    f.Field("cancel", &UpdateUserProfilePresenter::cancel);
    f.Field("showUserProfileObject", &UpdateUserProfilePresenter::showUserProfileObject);
    f.Field("teacherPresenter", &UpdateUserProfilePresenter::teacherPresenter);
    f.Field("teachersContainer", &UpdateUserProfilePresenter::teachersContainer);
    f.Operation("SetMale", &UpdateUserProfilePresenter::SetMale);
    f.Operation("SetFemale", &UpdateUserProfilePresenter::SetFemale);
    f.Operation("Submit", &UpdateUserProfilePresenter::Submit);
    f.Operation("Cancel", &UpdateUserProfilePresenter::Cancel);
}

}  // namespace lab
