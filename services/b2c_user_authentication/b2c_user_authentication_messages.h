// The consumer account client's own messages: the sign-up body and reply, and the profile as
// GET "/user-profile" returns it to the consumer variant. They sit in lab::b2c because the school
// client has classes of the same names.
//
// The profile's members the mapping cannot do without ("gender", "overallStats", "birthDate") and
// the optional avatar are held in forms that tell absent from empty; so is the sign-up reply's
// "tokens".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/user_profile_models.h"
#include "services/user_authentication/user_authentication_messages.h"

namespace lab::b2c {

// Written under its member names; a member nobody set goes out as null. The registration form puts
// a gender name ("male", "female", "other") in `gender` and "client-teacher", "client-student",
// "client-manager" or "client-other" in `role`.
struct CreateUserDto {
    // Optional members keep "not filled in" apart from "filled in with empty text"; a plain string
    // would send both as "".
    std::optional<std::string> otp;
    std::optional<std::string> phoneNumber;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::optional<std::string> city;
    std::optional<std::string> address;
    // One grade as a single string, despite the plural name.
    std::optional<std::string> degrees;
    std::optional<std::string> schoolName;
    // Sent as text, for example "2012-05-01". Nothing in this struct checks or converts it.
    std::optional<std::string> birthDate;
    std::optional<std::string> gender;
    // The code of another account, which gets the credit for this sign-up. It is not the new
    // account's own code.
    std::optional<std::string> referralCode;
    std::optional<std::string> deviceUuid;
    std::optional<std::string> role;

    // Ties each JSON name to its member. C++ offers no reflection, so a member added above also
    // needs a line here, and changing a quoted name changes what the server receives.
    static void Describe(engine::Fields<CreateUserDto>& f) {
        f.Field("otp", &CreateUserDto::otp);
        f.Field("phoneNumber", &CreateUserDto::phoneNumber);
        f.Field("firstName", &CreateUserDto::firstName);
        f.Field("lastName", &CreateUserDto::lastName);
        f.Field("city", &CreateUserDto::city);
        f.Field("address", &CreateUserDto::address);
        f.Field("degrees", &CreateUserDto::degrees);
        f.Field("schoolName", &CreateUserDto::schoolName);
        f.Field("birthDate", &CreateUserDto::birthDate);
        f.Field("gender", &CreateUserDto::gender);
        f.Field("referralCode", &CreateUserDto::referralCode);
        f.Field("deviceUuid", &CreateUserDto::deviceUuid);
        f.Field("role", &CreateUserDto::role);
    }
};

// Plain strings cannot tell a missing token from an empty one. Whether the pair was sent at all is
// told by the pointer that holds this struct in RegisterResponse.
struct TokenDto {
    std::string AccessToken;
    std::string RefreshToken;

    static void Describe(engine::Fields<TokenDto>& f) {
        f.Field("accessToken", &TokenDto::AccessToken);
        f.Field("refreshToken", &TokenDto::RefreshToken);
    }
};

// The created account as the server returns it; the client reads none of it.
struct UserDto {
    std::string PhoneNumber;
    std::string FirstName;
    std::string LastName;
    std::string ReferralCode;
    // Numbers in this struct start at 0, so a count the server left out cannot be told from a real
    // 0.
    int ReferralCoin = 0;
    int ReferralCoinBack = 0;
    std::string Gender;
    std::string City;
    std::string Address;
    std::string Degrees;
    std::string SchoolName;
    // "clientRole" and "role" are separate members on the wire, and neither is derived from the
    // other.
    std::string ClientRole;
    std::string Role;
    std::string BirthDate;
    bool IsVerified = false;
    std::string Password;
    std::vector<std::string> DevicePermission;
    std::vector<std::string> EnrolledCourses;
    std::vector<std::string> RedeemedAchievements;
    // Read from "_id", while `Id` below is read from "id". They are filled independently, so one
    // may be empty while the other is set.
    std::string MongoId;
    std::string Id;
    // Both timestamps stay as the text that was received; no date is parsed here.
    std::string CreatedAt;
    std::string UpdatedAt;
    int Version = 0;

    // Several wire names differ from their members by more than the first letter, such as "_id"
    // for MongoId and "__v" for Version, so the names cannot be produced by a rule and are spelled
    // out.
    static void Describe(engine::Fields<UserDto>& f) {
        f.Field("phoneNumber", &UserDto::PhoneNumber);
        f.Field("firstName", &UserDto::FirstName);
        f.Field("lastName", &UserDto::LastName);
        f.Field("referralCode", &UserDto::ReferralCode);
        f.Field("referralCoin", &UserDto::ReferralCoin);
        f.Field("referralCoinBack", &UserDto::ReferralCoinBack);
        f.Field("gender", &UserDto::Gender);
        f.Field("city", &UserDto::City);
        f.Field("address", &UserDto::Address);
        f.Field("degrees", &UserDto::Degrees);
        f.Field("schoolName", &UserDto::SchoolName);
        f.Field("clientRole", &UserDto::ClientRole);
        f.Field("role", &UserDto::Role);
        f.Field("birthDate", &UserDto::BirthDate);
        f.Field("isVerified", &UserDto::IsVerified);
        f.Field("password", &UserDto::Password);
        f.Field("devicePermission", &UserDto::DevicePermission);
        f.Field("enrolledCourses", &UserDto::EnrolledCourses);
        f.Field("redeemedAchievements", &UserDto::RedeemedAchievements);
        f.Field("_id", &UserDto::MongoId);
        f.Field("id", &UserDto::Id);
        f.Field("createdAt", &UserDto::CreatedAt);
        f.Field("updatedAt", &UserDto::UpdatedAt);
        f.Field("__v", &UserDto::Version);
    }
};

// Reply to the sign-up. The service installs the access token from `Tokens`, so a reply without
// that object is treated as a failure even when `Success` is true.
class RegisterResponse : public HttpResponse {
  public:
    bool Success = false;
    std::string Message;
    // Null until the reply supplies the object, so check it before reading through it. The same
    // holds for `Tokens`.
    std::shared_ptr<UserDto> User;
    std::shared_ptr<TokenDto> Tokens;

    static void Describe(engine::Fields<RegisterResponse>& f) {
        // Brings in the fields that HttpResponse describes for itself, so they are not repeated
        // here.
        f.Base<HttpResponse>();
        f.Field("success", &RegisterResponse::Success);
        f.Field("message", &RegisterResponse::Message);
        f.Field("user", &RegisterResponse::User);
        f.Field("tokens", &RegisterResponse::Tokens);
    }
};

// One course's entry in the profile's "courseEarnings" list. ToUserProfileData's result is tested
// without this list, so a reply may leave it out.
struct CourseEarning {
    std::string CourseId;
    std::string CourseName;
    // Colors are kept as the text received; nothing here checks their format.
    std::string PrimaryColor;
    std::string BackgroundColor;
    int BackgroundOpacity = 0;
    int ExperimentsCompleted = 0;
    int TotalExperiments = 0;
    int TotalCoins = 0;
    int TotalDiamonds = 0;
    // Taken from the reply, not calculated from ExperimentsCompleted and TotalExperiments, so the
    // three values can disagree.
    int CompletionPercentage = 0;

    static void Describe(engine::Fields<CourseEarning>& f) {
        f.Field("courseId", &CourseEarning::CourseId);
        f.Field("courseName", &CourseEarning::CourseName);
        f.Field("primaryColor", &CourseEarning::PrimaryColor);
        f.Field("backgroundColor", &CourseEarning::BackgroundColor);
        f.Field("backgroundOpacity", &CourseEarning::BackgroundOpacity);
        f.Field("experimentsCompleted", &CourseEarning::ExperimentsCompleted);
        f.Field("totalExperiments", &CourseEarning::TotalExperiments);
        f.Field("totalCoins", &CourseEarning::TotalCoins);
        f.Field("totalDiamonds", &CourseEarning::TotalDiamonds);
        f.Field("completionPercentage", &CourseEarning::CompletionPercentage);
    }
};

// Account-wide totals. The coin and diamond counts go on to the screens' profile: 120 total, 30
// purchased and 40 spent coins arrive there as the same three numbers, with no subtraction between
// them.
struct OverallStats {
    int TotalCoins = 0;
    int TotalPurchasedCoins = 0;
    int TotalSpentCoins = 0;
    int TotalDiamonds = 0;
    int TotalExperimentsCompleted = 0;
    int TotalExperimentsAvailable = 0;
    // Like the other figures here, this percentage comes from the reply and is not worked out from
    // the completed and available counts.
    int OverallCompletionPercentage = 0;
    int AverageScore = 0;
    int TotalTimeSpent = 0;
    int TotalBadgesEarned = 0;

    // The quoted names must match the server's spelling. The members start at 0, so a name that
    // matches nothing would look like an account without coins.
    static void Describe(engine::Fields<OverallStats>& f) {
        f.Field("totalCoins", &OverallStats::TotalCoins);
        f.Field("totalPurchasedCoins", &OverallStats::TotalPurchasedCoins);
        f.Field("totalSpentCoins", &OverallStats::TotalSpentCoins);
        f.Field("totalDiamonds", &OverallStats::TotalDiamonds);
        f.Field("totalExperimentsCompleted", &OverallStats::TotalExperimentsCompleted);
        f.Field("totalExperimentsAvailable", &OverallStats::TotalExperimentsAvailable);
        f.Field("overallCompletionPercentage", &OverallStats::OverallCompletionPercentage);
        f.Field("averageScore", &OverallStats::AverageScore);
        f.Field("totalTimeSpent", &OverallStats::TotalTimeSpent);
        f.Field("totalBadgesEarned", &OverallStats::TotalBadgesEarned);
    }
};

// The consumer profile's avatar has the school profile's members and wire names.
using Avatar = profile::Avatar;

// The profile as received, before ToUserProfileData turns it into what the screens use. Members
// are public and unchecked, and the rules about what must be present are applied in that mapping,
// so parsing can succeed on a reply that the mapping then rejects.
class UserProfileResponse : public HttpResponse {
  public:
    std::string Id;
    std::string PhoneNumber;
    std::string FirstName;
    std::string LastName;
    // Optional because absence is an error while any text is accepted: "female", "other" and "male
    // " all map to not male. With a plain string, a missing gender would silently join them.
    std::optional<std::string> Gender;
    // Null when the reply has no avatar, which the mapping accepts and turns into an empty avatar
    // id. The type is written with its namespace because the member has the same name and hides it
    // inside the class.
    std::shared_ptr<b2c::Avatar> Avatar;
    std::string ReferralCode;
    int CountReferralCode = 0;
    int ReferralCoin = 0;
    std::string SchoolName;
    // The element type needs its namespace for the same reason: inside the class, the bare name
    // means this member.
    std::vector<lab::Schools> Schools;
    std::string City;
    // The one grade of a consumer account.
    std::string Degrees;
    // Kept as text so that the mapping can judge it. A text ending in "Z" is moved to local time
    // first, and one without a zone is read as written. Present but empty still fails, as
    // unreadable.
    std::optional<std::string> BirthDate;
    bool IsVerified = false;
    std::string CreatedAt;
    std::string UpdatedAt;
    std::vector<CourseEarning> CourseEarnings;
    // A pointer, so that a reply without the object can be refused instead of showing an account
    // with zero coins.
    std::shared_ptr<b2c::OverallStats> OverallStats;
    // Entries with false are kept: {"W1": true, "W2": false} reaches the screens with both keys,
    // so test the value and not merely whether the key exists.
    std::map<std::string, bool> WorldAccess;

    static void Describe(engine::Fields<UserProfileResponse>& f) {
        // The base's own fields are read along with the ones below.
        f.Base<HttpResponse>();
        f.Field("id", &UserProfileResponse::Id);
        f.Field("phoneNumber", &UserProfileResponse::PhoneNumber);
        f.Field("firstName", &UserProfileResponse::FirstName);
        f.Field("lastName", &UserProfileResponse::LastName);
        f.Field("gender", &UserProfileResponse::Gender);
        f.Field("avatar", &UserProfileResponse::Avatar);
        f.Field("referralCode", &UserProfileResponse::ReferralCode);
        f.Field("countReferralCode", &UserProfileResponse::CountReferralCode);
        f.Field("referralCoin", &UserProfileResponse::ReferralCoin);
        f.Field("schoolName", &UserProfileResponse::SchoolName);
        f.Field("schools", &UserProfileResponse::Schools);
        f.Field("city", &UserProfileResponse::City);
        // Bound to a single string here, while the screens' profile has both a `degree` and a
        // `degrees`; the mapping fills the singular one.
        f.Field("degrees", &UserProfileResponse::Degrees);
        f.Field("birthDate", &UserProfileResponse::BirthDate);
        f.Field("isVerified", &UserProfileResponse::IsVerified);
        f.Field("createdAt", &UserProfileResponse::CreatedAt);
        f.Field("updatedAt", &UserProfileResponse::UpdatedAt);
        f.Field("courseEarnings", &UserProfileResponse::CourseEarnings);
        f.Field("overallStats", &UserProfileResponse::OverallStats);
        f.Field("worldAccess", &UserProfileResponse::WorldAccess);
    }
};

}  // namespace lab::b2c
