// The stand-in's accounts: phone check, one-time codes, login and token renewal bound to a device,
// sign-up of both variants, the profile, logout, referral codes and the device release.
//
// Rules it keeps:
// - A one-time code is valid for 10 minutes and for one use; a code asked for again replaces the
//   old one. After 5 wrong tries a code is gone and a new one must be asked for. Every refusal of
//   a code is 401 {"message"}.
// - Login issues an access token (into the server's token table, so every protected route takes
//   it) and a refresh token bound to the device id that logged in. An account is bound to the
//   first device that signs in; another device gets 409 until the release moves the account.
// - A renewal rotates: it spends the refresh token and the access token issued with it and issues
//   a new pair. An unknown, spent or expired refresh token, or one from another device, is 401.
// - Accounts are of the school or the consumer variant; GET "/user-profile" answers in the shape
//   of the account's variant, its coins and diamonds those it holds now, its avatar the one chosen
//   last (POST "/avatar"), else the one it was seeded with. An empty account table is seeded with
//   the accounts of standin/data/accounts.json: two of each variant (the second consumer without
//   an avatar), one of each bound to another device, a school student with two grades and one of a
//   restricted role.
// - An account of a restricted role ("restrictedRole": true) is refused at login with 403
//   and RestrictedRoleMessage, after its code was spent.
// - A school account's grades are its "degrees" list when it has one, else its one "degree".
// - Tokens are random beyond their "AT-"/"RT-" prefix, so a test can search logs for them.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;
class StandInStore;

inline constexpr std::string_view AccountsTable = "accounts";
inline constexpr std::string_view OneTimeCodesTable = "one-time-codes";
inline constexpr std::string_view SessionsTable = "sessions";

inline constexpr std::chrono::minutes OneTimeCodeLifetime{10};
inline constexpr int OneTimeCodeWrongTries = 5;
inline constexpr std::chrono::hours RefreshTokenLifetime{24 * 30};

// The seeded accounts.
inline constexpr std::string_view SeededSchoolPhone = "09121111111";
inline constexpr std::string_view SeededConsumerPhone = "09122222222";
inline constexpr std::string_view SecondSchoolPhone = "09123333333";
inline constexpr std::string_view SecondConsumerPhone = "09124444444";
// One account of each variant bound to a device other than any the app makes, so its first login
// is refused with 409 until the device release moves it.
inline constexpr std::string_view BoundSchoolPhone = "09125550001";
inline constexpr std::string_view BoundConsumerPhone = "09125550002";
// No account has this number: a consumer signs up with it.
inline constexpr std::string_view UnregisteredConsumerPhone = "09127654321";
inline constexpr std::string_view TwoGradeSchoolPhone = "09125555555";
inline constexpr std::string_view RestrictedSchoolPhone = "09126666666";

inline constexpr std::string_view RestrictedRoleMessage = "Restricted roles cannot access corva app";

void RegisterAccountRoutes(StandInServer& server);

// Called with each code issued (the demo prints it on its console); none by default. A fixed code
// (Options::fixedOneTimeCode) is announced too.
void SetOneTimeCodeAnnouncer(
    std::function<void(const std::string& phoneNumber, const std::string& code)> announce);

// The seeded accounts, as stored (phone number, id, variant, names, profile parts, bound device).
nlohmann::json SeededAccounts();

// Test helpers over the store.
void PutAccount(StandInStore& store, const nlohmann::json& account);
std::optional<nlohmann::json> FindAccount(const StandInStore& store, std::string_view phoneNumber);
// The code waiting for `phoneNumber`, if any.
std::optional<std::string> IssuedCode(const StandInStore& store, std::string_view phoneNumber);
// Moves a code's or a refresh token's end of validity into the past.
void ExpireOneTimeCode(StandInStore& store, std::string_view phoneNumber);
void ExpireRefreshToken(StandInStore& store, std::string_view refreshToken);

}  // namespace standin
