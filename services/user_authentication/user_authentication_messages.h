// The school account client's own messages: the sign-up, code check and profile-update bodies,
// and the profile as GET "/user-profile" returns it to the school variant.
//
// The profile's members that the mapping to UserProfileData cannot do without ("gender",
// "overallStats") and the optional parts ("school", "avatar") can be absent, so they are held in
// forms that tell absent from empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_response.h"
#include "infrastructure/models/user_profile_models.h"
#include "services/auth/sign_in_messages.h"

namespace lab {

// Written under its member names; the gender goes out as its number.
struct CreateUserDto {
    // The member order matters to callers that fill the struct by position, as
    // CreateUserDto{phone, name, gender, ...}.
    std::string phoneNumber;
    std::string name;
    // A DTO whose gender is never set goes out as male.
    UserGender gender = UserGender::male;
    std::string city;
    std::string educationalLevel;
    std::string school;

    static void Describe(engine::Fields<CreateUserDto>& f) {
        f.Field("phoneNumber", &CreateUserDto::phoneNumber);
        f.Field("name", &CreateUserDto::name);
        f.Field("gender", &CreateUserDto::gender);
        f.Field("city", &CreateUserDto::city);
        f.Field("educationalLevel", &CreateUserDto::educationalLevel);
        f.Field("school", &CreateUserDto::school);
    }
};

// Filled by position, phone number first and code second. Both are strings, so swapping them would
// still compile.
struct VerifyOtpDto {
    std::string phoneNumber;
    std::string otpCode;

    static void Describe(engine::Fields<VerifyOtpDto>& f) {
        f.Field("phoneNumber", &VerifyOtpDto::phoneNumber);
        // The key is "otp", shorter than the member's name; renaming the member must not change
        // it.
        f.Field("otp", &VerifyOtpDto::otpCode);
    }
};

// The first six members are plain strings and the last three optional, so only the latter can tell
// unset from empty.
struct UpdateUserInfoDto {
    std::string firstName;
    std::string lastName;
    // Text here, whereas CreateUserDto carries the gender as a UserGender.
    std::string gender;
    std::string city;
    std::string degree;
    std::string school;
    // Not set by the school edit page: sent as null.
    std::optional<std::string> birthday;
    std::optional<std::string> teacherName;
    std::optional<std::string> userRoles;

    static void Describe(engine::Fields<UpdateUserInfoDto>& f) {
        f.Field("firstName", &UpdateUserInfoDto::firstName);
        f.Field("lastName", &UpdateUserInfoDto::lastName);
        f.Field("gender", &UpdateUserInfoDto::gender);
        f.Field("city", &UpdateUserInfoDto::city);
        f.Field("degree", &UpdateUserInfoDto::degree);
        // The keys for school and birthday differ from the member names: "schoolName" and
        // "birthDate".
        f.Field("schoolName", &UpdateUserInfoDto::school);
        f.Field("birthDate", &UpdateUserInfoDto::birthday);
        f.Field("teacherName", &UpdateUserInfoDto::teacherName);
        f.Field("userRoles", &UpdateUserInfoDto::userRoles);
    }
};

// Read under its member names in any case ("success", "accessToken", ...).
class VerifyOtpResponse : public HttpResponse {
  public:
    // Starts as false, so a response object does not count as verified until a reply says so.
    bool Success = false;
    // Carries the server's explanation when the code is refused.
    std::string Message;
    std::string UserId;
    // Empty when the reply grants no token; VerifyOtpCode installs it on the handler only when it
    // has text.
    std::string AccessToken;

    static void Describe(engine::Fields<VerifyOtpResponse>& f) {
        // Describes the HttpResponse part as well as the fields added here.
        f.Base<HttpResponse>();
        f.Field("Success", &VerifyOtpResponse::Success);
        f.Field("Message", &VerifyOtpResponse::Message);
        f.Field("UserId", &VerifyOtpResponse::UserId);
        f.Field("AccessToken", &VerifyOtpResponse::AccessToken);
    }
};

// These two add no fields: the client waits for the exchange and does not look at the reply. They
// give SendRequest a response type for each call.
class CreateUserResponse : public HttpResponse {};
class UpdateUserInfoResponse : public HttpResponse {};

namespace profile {

// One teacher of the profile's school. The mapping takes the subject and the two names, and passes
// them on in that order, subject first.
struct Teacher {
    std::string Id;
    std::string FirstName;
    std::string LastName;
    std::string Subject;
    std::string Email;
    std::string PhoneNumber;
    std::string Bio;
    // A list of texts, unlike the single-valued fields around it.
    std::vector<std::string> Qualifications;
    std::string CourseName;

    static void Describe(engine::Fields<Teacher>& f) {
        f.Field("id", &Teacher::Id);
        f.Field("firstName", &Teacher::FirstName);
        f.Field("lastName", &Teacher::LastName);
        f.Field("subject", &Teacher::Subject);
        f.Field("email", &Teacher::Email);
        f.Field("phoneNumber", &Teacher::PhoneNumber);
        f.Field("bio", &Teacher::Bio);
        f.Field("qualifications", &Teacher::Qualifications);
        f.Field("courseName", &Teacher::CourseName);
    }
};

// The mapping takes the id, name and teachers from here; the city shown to the user is the
// profile's own, not the school's.
struct School {
    std::string Id;
    std::string Name;
    std::string Address;
    std::string City;
    // Kept in the reply's order, which the mapping preserves. A school without teachers gives an
    // empty list.
    std::vector<Teacher> Teachers;

    static void Describe(engine::Fields<School>& f) {
        f.Field("id", &School::Id);
        f.Field("name", &School::Name);
        f.Field("address", &School::Address);
        f.Field("city", &School::City);
        f.Field("teachers", &School::Teachers);
    }
};

// Only the id reaches UserProfileData, as avatarId.
struct Avatar {
    std::string Id;
    std::string Gender;
    std::string ImageUrl;

    static void Describe(engine::Fields<Avatar>& f) {
        f.Field("id", &Avatar::Id);
        f.Field("gender", &Avatar::Gender);
        f.Field("imageUrl", &Avatar::ImageUrl);
    }
};

// The coin and diamond totals feed the screens' profile. The numbers start at zero, so an empty
// "overallStats" object is still accepted, unlike a missing one.
struct OverallStats {
    int TotalCoins = 0;
    int TotalDiamonds = 0;
    int TotalExperimentsCompleted = 0;
    int TotalExperimentsAvailable = 0;
    double OverallCompletionPercentage = 0.0;
    double AverageScore = 0.0;
    // 64 bits, because a value such as 9000000000 does not fit in an int, whose usual maximum is
    // 2147483647.
    std::int64_t TotalTimeSpent = 0;
    int TotalBadgesEarned = 0;

    static void Describe(engine::Fields<OverallStats>& f) {
        f.Field("totalCoins", &OverallStats::TotalCoins);
        f.Field("totalDiamonds", &OverallStats::TotalDiamonds);
        f.Field("totalExperimentsCompleted", &OverallStats::TotalExperimentsCompleted);
        f.Field("totalExperimentsAvailable", &OverallStats::TotalExperimentsAvailable);
        f.Field("overallCompletionPercentage", &OverallStats::OverallCompletionPercentage);
        f.Field("averageScore", &OverallStats::AverageScore);
        f.Field("totalTimeSpent", &OverallStats::TotalTimeSpent);
        f.Field("totalBadgesEarned", &OverallStats::TotalBadgesEarned);
    }
};

}  // namespace profile

// The server's profile before mapping; AuthenticationService::ToUserProfileData decides which
// parts are required and turns it into UserProfileData.
class StudentProfile : public HttpResponse {
  public:
    std::string Id;
    std::string PhoneNumber;
    std::string FirstName;
    std::string LastName;
    // Optional so that a missing gender can be refused. As a plain string it would be empty, and
    // IsMale would then answer false as if the server had said female.
    std::optional<std::string> Gender;
    std::string City;
    std::string Degree;
    std::vector<std::string> Degrees;
    std::string ReferralCode;
    // Null when the reply has no school. The type is qualified because the member has the same
    // name and would otherwise hide it.
    std::shared_ptr<profile::School> School;
    // Separate from the single School above: the mapping passes this list on whole, even when
    // School is null.
    std::vector<lab::Schools> Schools;
    // Null makes the mapping throw; a plain member would turn missing stats into zero coins and
    // diamonds.
    std::shared_ptr<profile::OverallStats> OverallStats;
    // Null leaves avatarId as it was in the new UserProfileData.
    std::shared_ptr<profile::Avatar> Avatar;

    static void Describe(engine::Fields<StudentProfile>& f) {
        f.Base<HttpResponse>();
        f.Field("id", &StudentProfile::Id);
        f.Field("phoneNumber", &StudentProfile::PhoneNumber);
        f.Field("firstName", &StudentProfile::FirstName);
        f.Field("lastName", &StudentProfile::LastName);
        f.Field("gender", &StudentProfile::Gender);
        f.Field("city", &StudentProfile::City);
        f.Field("degree", &StudentProfile::Degree);
        f.Field("degrees", &StudentProfile::Degrees);
        f.Field("referralCode", &StudentProfile::ReferralCode);
        f.Field("school", &StudentProfile::School);
        f.Field("schools", &StudentProfile::Schools);
        f.Field("overallStats", &StudentProfile::OverallStats);
        f.Field("avatar", &StudentProfile::Avatar);
    }
};

}  // namespace lab
