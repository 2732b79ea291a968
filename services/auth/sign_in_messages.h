// The sign-in messages both variants send and read: login, token renewal, the phone check, the
// one-time-code request, the device release, and the two sign-up enumerations.
//
// Request bodies carry explicit wire names. Replies derive from HttpResponse; one that a client
// parses is a new object, so its StatusCode comes from the body's own "statusCode" when it has one
// (the renewal sets it from the transport status otherwise, see SendRefreshToken).
#pragma once

#include <string>

#include "engine/serial/json_model.h"
#include "infrastructure/http/http_response.h"

namespace lab {

enum class UserGender { male = 0, female = 1, other = 2 };

inline void Describe(engine::EnumValues<UserGender>& e) {
    e.Value("male", UserGender::male).Value("female", UserGender::female).Value("other", UserGender::other);
}

enum class UserRole { Teacher = 0, Student = 1, Managment = 2, Other = 3 };

inline void Describe(engine::EnumValues<UserRole>& e) {
    e.Value("Teacher", UserRole::Teacher)
        .Value("Student", UserRole::Student)
        .Value("Managment", UserRole::Managment)
        .Value("Other", UserRole::Other);
}

struct LoginDto {
    std::string PhoneNumber;
    std::string Otp;
    std::string DeviceUuid;

    static void Describe(engine::Fields<LoginDto>& f) {
        f.Field("phoneNumber", &LoginDto::PhoneNumber);
        f.Field("otp", &LoginDto::Otp);
        f.Field("deviceUuid", &LoginDto::DeviceUuid);
    }
};

// The caller fills both: the stored refresh token and this device's identifier.
struct RefreshTokenDto {
    std::string RefreshToken;
    std::string DeviceUuid;

    static void Describe(engine::Fields<RefreshTokenDto>& f) {
        f.Field("refreshToken", &RefreshTokenDto::RefreshToken);
        f.Field("deviceUuid", &RefreshTokenDto::DeviceUuid);
    }
};

struct PhoneNumberDto {
    std::string phoneNumber;

    static void Describe(engine::Fields<PhoneNumberDto>& f) {
        f.Field("phoneNumber", &PhoneNumberDto::phoneNumber);
    }
};

struct CheckPhoneNumberRequestDto {
    std::string PhoneNumber;

    static void Describe(engine::Fields<CheckPhoneNumberRequestDto>& f) {
        f.Field("phoneNumber", &CheckPhoneNumberRequestDto::PhoneNumber);
    }
};

// Device release, first step: move the account to this device.
struct RemoveUUID {
    std::string PhoneNumber;
    std::string DeviceUuid;

    static void Describe(engine::Fields<RemoveUUID>& f) {
        f.Field("phoneNumber", &RemoveUUID::PhoneNumber);
        f.Field("deviceUuid", &RemoveUUID::DeviceUuid);
    }
};

// Device release, second step: the one-time code that confirms the move.
struct RemoveUUIDWithOTP {
    std::string PhoneNumber;
    std::string DeviceUuid;
    std::string OTP;

    static void Describe(engine::Fields<RemoveUUIDWithOTP>& f) {
        f.Field("phoneNumber", &RemoveUUIDWithOTP::PhoneNumber);
        f.Field("deviceUuid", &RemoveUUIDWithOTP::DeviceUuid);
        f.Field("otp", &RemoveUUIDWithOTP::OTP);
    }
};

// The short user record of a login reply.
struct AuthResponse {
    std::string Id;
    std::string PhoneNumber;
    std::string Name;
    std::string Gender;

    static void Describe(engine::Fields<AuthResponse>& f) {
        f.Field("id", &AuthResponse::Id);
        f.Field("phoneNumber", &AuthResponse::PhoneNumber);
        f.Field("name", &AuthResponse::Name);
        f.Field("gender", &AuthResponse::Gender);
    }
};

class LoginResponse : public HttpResponse {
  public:
    std::string AccessToken;
    std::string RefreshToken;
    AuthResponse User;

    static void Describe(engine::Fields<LoginResponse>& f) {
        f.Base<HttpResponse>();
        f.Field("accessToken", &LoginResponse::AccessToken);
        f.Field("refreshToken", &LoginResponse::RefreshToken);
        f.Field("user", &LoginResponse::User);
    }
};

class RefreshTokenResponse : public HttpResponse {
  public:
    std::string AccessToken;
    std::string RefreshToken;

    static void Describe(engine::Fields<RefreshTokenResponse>& f) {
        f.Base<HttpResponse>();
        f.Field("accessToken", &RefreshTokenResponse::AccessToken);
        f.Field("refreshToken", &RefreshTokenResponse::RefreshToken);
    }
};

class CheckPhoneNumberResponse : public HttpResponse {
  public:
    bool Success = false;

    static void Describe(engine::Fields<CheckPhoneNumberResponse>& f) {
        f.Base<HttpResponse>();
        f.Field("success", &CheckPhoneNumberResponse::Success);
    }
};

class RequestOtpResponse : public HttpResponse {
  public:
    static void Describe(engine::Fields<RequestOtpResponse>& f) { f.Base<HttpResponse>(); }
};

}  // namespace lab
