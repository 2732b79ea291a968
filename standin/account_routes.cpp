/*
 * Serves the account side of the server: one-time codes, sign-up, login, token refresh, device
 * change and profiles. Its state is in store tables: accounts and pending codes by phone number,
 * sessions by refresh token, chosen avatars by account id. RequestCode stores a code, which
 * VerifyCode, Login, SignUpConsumer or ChangeDevice then spends through UseCode. The first three
 * go on to OpenSession, which issues the tokens. Later requests carry the account id as their
 * subject, and AccountById turns it back into the account.
 */
#include "standin/account_routes.h"

#include <mutex>
#include <random>
#include <utility>

#include "standin/avatar_routes.h"
#include "standin/coin_wallet.h"
#include "standin/demo_data.h"
#include "standin/rewards.h"
#include "standin/stand_in_server.h"
#include "standin/stand_in_store.h"

namespace standin {
namespace {

using nlohmann::json;

// A new consumer may enter every world but the locked ones.
json LockedWorldsAccess() {
    // Only locked worlds get an entry, with the value false; open worlds are simply absent. One
    // locked world "w1" gives {"w1": false}.
    json access = json::object();
    for (const char* list : {"public", "school"})
        for (const auto& world : DemoData("worlds").at(list))
            if (world.value("lock", false)) access[world.value("id", "")] = false;
    return access;
}

// Guards Announcer, both when it is replaced and when it is called. The function-local static is
// built on first use, so it does not depend on the initialisation order of other globals.
std::mutex& AnnouncerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Use the returned reference only while holding AnnouncerMutex. The function is empty until one is
// set, so callers test it first.
std::function<void(const std::string&, const std::string&)>& Announcer() {
    static std::function<void(const std::string&, const std::string&)> announce;
    return announce;
}

// Milliseconds since the Unix epoch, the unit of the stored "expiresAt" values. It follows the
// system clock, so setting that clock moves the expiries too.
std::int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The generator is shared between calls and is not thread-safe, hence the lock. The result is
// text, so leading zeros stay: five digits may be "00417".
std::string RandomDigits(int count) {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + digit(random));
    return text;
}

// Draws an index from 0 to 15 for each character, so `count` is a number of hex characters, not
// bytes.
std::string RandomHex(int count) {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string text;
    for (int i = 0; i < count; ++i) text += "0123456789abcdef"[nibble(random)];
    return text;
}

// A text member of a JSON body, "" when absent or not text.
std::string Text(const json& body, const char* name) {
    if (!body.is_object()) return {};
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Tells an empty text from an absent one, which Text cannot. The contains check must come before
// body[name], because reading an absent key of a const object is undefined.
bool HasText(const json& body, const char* name) {
    return body.is_object() && body.contains(name) && body[name].is_string();
}

// ---- one-time codes ----

enum class CodeCheck { Accepted, Wrong, Expired, Missing, TooManyTries };

// Spends the code on a match; counts a wrong try otherwise.
CodeCheck UseCode(StandInStore& store, const std::string& phoneNumber, const std::string& code) {
    auto entry = store.GetJson(OneTimeCodesTable, phoneNumber);
    if (!entry) return CodeCheck::Missing;
    // Expiry is checked before the code, so a correct code that comes too late is Expired, not
    // Accepted. The moment of expiry itself counts as expired, and so does an entry without
    // "expiresAt", which reads as 0.
    if (NowMillis() >= entry->value("expiresAt", std::int64_t{0})) {
        store.Remove(OneTimeCodesTable, phoneNumber);
        return CodeCheck::Expired;
    }
    // An empty code never matches, so a request without "otp" counts as a wrong try.
    if (!code.empty() && entry->value("code", "") == code) {
        store.Remove(OneTimeCodesTable, phoneNumber);
        return CodeCheck::Accepted;
    }
    // With a limit of 3, the first two wrong tries store 1 and 2 and return Wrong. The third
    // removes the code and returns TooManyTries; after that even the right code is Missing.
    const int wrongTries = entry->value("wrongTries", 0) + 1;
    if (wrongTries >= OneTimeCodeWrongTries) {
        store.Remove(OneTimeCodesTable, phoneNumber);
        return CodeCheck::TooManyTries;
    }
    (*entry)["wrongTries"] = wrongTries;
    // The entry is a copy, so the new count has to be written back or the limit would never be
    // reached.
    store.PutJson(OneTimeCodesTable, phoneNumber, *entry);
    return CodeCheck::Wrong;
}

// Missing shares the text after the switch. Accepted is listed for completeness; both callers ask
// for a text only after a refusal.
const char* RefusalText(CodeCheck check) {
    switch (check) {
        case CodeCheck::Wrong:
            return "کد تأیید اشتباه است";
        case CodeCheck::Expired:
            return "کد تأیید منقضی شده است؛ کد تازه بخواهید";
        case CodeCheck::TooManyTries:
            return "کد تأیید چند بار اشتباه وارد شد؛ کد تازه بخواهید";
        case CodeCheck::Missing:
        case CodeCheck::Accepted:
            break;
    }
    return "کدی برای این شماره در انتظار نیست؛ کد تازه بخواهید";
}

// True when the code was accepted; otherwise the reply is the refusal.
bool AcceptCode(StandInStore& store, const std::string& phoneNumber, const std::string& code,
                RouteReply& reply) {
    const CodeCheck check = UseCode(store, phoneNumber, code);
    if (check == CodeCheck::Accepted) return true;
    reply.SetMessage(401, RefusalText(check));
    return false;
}

// Replaces a pending code for the same number: the earlier code stops working and the count of
// wrong tries starts again at 0. A code fixed in the server options takes the place of the random
// one.
void IssueCode(StandInServer& server, const std::string& phoneNumber) {
    StandInStore& store = server.Store();
    const std::string& fixed = server.options().fixedOneTimeCode;
    const std::string code = fixed.empty() ? RandomDigits(5) : fixed;
    const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(OneTimeCodeLifetime).count();
    store.PutJson(OneTimeCodesTable, phoneNumber,
                  {{"code", code}, {"expiresAt", NowMillis() + lifetime}, {"wrongTries", 0}});
    // The announcer runs with the lock held, so it must not call SetOneTimeCodeAnnouncer, which
    // takes the same non-recursive mutex. The code is already stored by then and can be used at
    // once.
    std::lock_guard lock(AnnouncerMutex());
    if (Announcer()) Announcer()(phoneNumber, code);
}

// ---- accounts and sessions ----

std::optional<json> AccountById(const StandInStore& store, const std::string& id) {
    // The table is keyed by phone number, so finding an id means walking the entries. Parsing
    // without exceptions turns unreadable text into a value that is no object, and such an entry
    // is skipped.
    for (const auto& [phone, value] : store.Entries(AccountsTable)) {
        auto account = json::parse(value, nullptr, false);
        if (account.is_object() && account.value("id", "") == id) return account;
    }
    return std::nullopt;
}

// The two tokens of one sign-in. The access token is known to the server's token list, the refresh
// token is the key of the stored session.
struct Session {
    std::string accessToken;
    std::string refreshToken;
};

// Registers the access token for the account id and stores the session under the refresh token.
// The record also keeps the access token, because CloseSession must later revoke it knowing only
// the record.
Session OpenSession(StandInServer& server, const json& account, const std::string& deviceUuid) {
    Session session{"AT-" + RandomHex(24), "RT-" + RandomHex(32)};
    const std::string subject = account.value("id", "");
    server.AddToken(session.accessToken, subject);
    const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(RefreshTokenLifetime).count();
    server.Store().PutJson(SessionsTable, session.refreshToken,
                           {{"subject", subject},
                            {"deviceUuid", deviceUuid},
                            {"accessToken", session.accessToken},
                            {"expiresAt", NowMillis() + lifetime}});
    return session;
}

// Ends both tokens together: the access token is revoked and the refresh token no longer finds a
// record.
void CloseSession(StandInServer& server, const std::string& refreshToken, const json& session) {
    server.RevokeToken(session.value("accessToken", ""));
    server.Store().Remove(SessionsTable, refreshToken);
}

// Every session of `subject`, or only the one whose access token is `accessToken`.
void CloseSessionsOf(StandInServer& server, const std::string& subject, const std::string& accessToken = {}) {
    for (const auto& [refreshToken, value] : server.Store().Entries(SessionsTable)) {
        auto session = json::parse(value, nullptr, false);
        if (!session.is_object() || session.value("subject", "") != subject) continue;
        // An empty `accessToken` switches this filter off, which is how ChangeDevice ends all
        // sessions of an account.
        if (!accessToken.empty() && session.value("accessToken", "") != accessToken) continue;
        CloseSession(server, refreshToken, session);
    }
}

// The avatar the account chose last (POST "/avatar"), else the one it was made with.
json AvatarOf(StandInServer& server, const json& account) {
    if (auto chosen = server.Store().Get(ChosenAvatarsTable, account.value("id", ""))) {
        json avatar = {{"id", *chosen},
                       {"imageUrl", server.BaseUrl() + "/pictures/avatar.png?id=" + *chosen}};
        // The gender is added only when the chosen id is among the demo avatars; otherwise the
        // avatar goes out without that member.
        for (const auto& known : DemoData("avatars"))
            if (known.value("id", "") == *chosen) avatar["gender"] = known.value("gender", "");
        return avatar;
    }
    // Null means that there is no avatar; both profile builders then leave the member out.
    if (!account.contains("avatar") || !account["avatar"].is_object()) return nullptr;
    json avatar = account["avatar"];
    // The account stores a path without a host, which is joined to the server's current base URL
    // here. The change is made on a copy, so the stored account keeps its "imagePath".
    avatar["imageUrl"] = server.BaseUrl() + avatar.value("imagePath", "/pictures/avatar.png");
    avatar.erase("imagePath");
    return avatar;
}

// The account's figures, with the coins and diamonds it holds now.
json OverallStatsOf(StandInServer& server, const json& account) {
    json stats = account.value("overallStats", json::object());
    const std::string id = account.value("id", "");
    // The balances overwrite whatever the account record says, so the zeros written at sign-up do
    // not hide coins earned later.
    stats["totalCoins"] = CoinBalance(server.Store(), id);
    stats["totalDiamonds"] = DiamondBalance(server.Store(), id);
    return stats;
}

// The grades of a school account: its own list when it has one, else its one grade.
json SchoolGradesOf(const json& account) {
    if (account.contains("degrees") && account["degrees"].is_array()) return account["degrees"];
    // Always a list of one: the degree "10" gives ["10"], and an account without a degree gives
    // [""], not an empty list.
    return json::array({account.value("degree", "")});
}

// GET "/user-profile" as the school variant reads it.
json SchoolProfile(StandInServer& server, const json& account) {
    // Sends the grade twice, as the single text "degree" and as the list "degrees". "school" is
    // null for an account that has none.
    json profile = {
        {"id", account.value("id", "")},
        {"phoneNumber", account.value("phoneNumber", "")},
        {"firstName", account.value("firstName", "")},
        {"lastName", account.value("lastName", "")},
        {"gender", account.value("gender", "")},
        {"city", account.value("city", "")},
        {"degree", account.value("degree", "")},
        {"degrees", SchoolGradesOf(account)},
        {"referralCode", account.value("referralCode", "")},
        {"school", account.value("school", json())},
        {"schools", account.value("schools", json::array())},
        {"overallStats", OverallStatsOf(server, account)},
    };
    if (json avatar = AvatarOf(server, account); !avatar.is_null()) profile["avatar"] = std::move(avatar);
    return profile;
}

// GET "/user-profile" as the consumer variant reads it.
json ConsumerProfile(StandInServer& server, const json& account) {
    // Here "degrees" is one text, taken from the stored "degree", while the school profile sends a
    // list under that name. "isVerified" and "courseEarnings" are constants, not read from the
    // account.
    json profile = {
        {"id", account.value("id", "")},
        {"phoneNumber", account.value("phoneNumber", "")},
        {"firstName", account.value("firstName", "")},
        {"lastName", account.value("lastName", "")},
        {"gender", account.value("gender", "")},
        {"referralCode", account.value("referralCode", "")},
        {"countReferralCode", account.value("countReferralCode", 0)},
        {"referralCoin", account.value("referralCoin", 0)},
        {"schoolName", account.value("schoolName", "")},
        {"schools", account.value("schools", json::array())},
        {"city", account.value("city", "")},
        {"degrees", account.value("degree", "")},
        {"birthDate", account.value("birthDate", "")},
        {"isVerified", true},
        {"createdAt", account.value("createdAt", "")},
        {"updatedAt", account.value("updatedAt", "")},
        {"courseEarnings", json::array()},
        {"overallStats", OverallStatsOf(server, account)},
        {"worldAccess", account.value("worldAccess", json::object())},
    };
    if (json avatar = AvatarOf(server, account); !avatar.is_null()) profile["avatar"] = std::move(avatar);
    return profile;
}

// The starting figures of a new account. OverallStatsOf replaces the coin and diamond totals
// whenever a profile is read; the others are sent as stored.
json NewOverallStats() {
    return {{"totalCoins", 0},
            {"totalPurchasedCoins", 0},
            {"totalSpentCoins", 0},
            {"totalDiamonds", 0},
            {"totalExperimentsCompleted", 0},
            {"totalExperimentsAvailable", 0},
            {"overallCompletionPercentage", 0},
            {"averageScore", 0},
            {"totalTimeSpent", 0},
            {"totalBadgesEarned", 0}};
}

// UTC time in whole seconds. Subtracting the start of the day leaves the time of day, so 25689
// seconds after midnight become "07:08:09". The text takes 20 characters, which fits the buffer
// with its terminator.
std::string NowIso() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// ---- routes ----

void CheckPhone(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    if (!HasText(request.json, "phoneNumber")) return reply.SetMessage(400, "phoneNumber is required");
    // "success" says whether the number has an account, not whether the request worked: an unknown
    // number gets false in an ordinary reply.
    reply.SetJson({{"success", server.Store().Has(AccountsTable, Text(request.json, "phoneNumber"))}});
}

void RequestCode(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string phone = Text(request.json, "phoneNumber");
    if (phone.empty()) return reply.SetMessage(400, "phoneNumber is required");
    // No account is required, because a consumer needs a code before the account exists.
    IssueCode(server, phone);
    reply.SetJson({{"message", "کد تأیید فرستاده شد"}}, 201);
}

void VerifyCode(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string phone = Text(request.json, "phoneNumber");
    if (phone.empty()) return reply.SetMessage(400, "phoneNumber is required");
    // An accepted code is spent here, so a Login after this needs a new one. UseCode is called
    // directly because this refusal carries more members than the plain message that AcceptCode
    // writes.
    const CodeCheck check = UseCode(server.Store(), phone, Text(request.json, "otp"));
    if (check != CodeCheck::Accepted) {
        return reply.SetJson(
            {{"success", false}, {"message", RefusalText(check)}, {"userId", ""}, {"accessToken", ""}}, 401);
    }
    auto account = FindAccount(server.Store(), phone);
    // The code has been spent by now, even though no session follows.
    if (!account) return reply.SetJson({{"success", false}, {"message", "حسابی با این شماره نیست"}}, 404);
    const Session session = OpenSession(server, *account, account->value("deviceUuid", ""));
    reply.SetJson({{"success", true},
                   {"message", "کد تأیید درست است"},
                   {"userId", account->value("id", "")},
                   {"accessToken", session.accessToken}});
}

// Checks the code, then the account, its role and its device. The code goes first, so a later 404,
// 403 or 409 costs the client its code as well.
void Login(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string phone = Text(request.json, "phoneNumber");
    const std::string device = Text(request.json, "deviceUuid");
    if (phone.empty() || device.empty())
        return reply.SetMessage(400, "phoneNumber and deviceUuid are required");
    if (!AcceptCode(server.Store(), phone, Text(request.json, "otp"), reply)) return;
    auto account = FindAccount(server.Store(), phone);
    if (!account) return reply.SetMessage(404, "حسابی با این شماره نیست");
    if (account->value("restrictedRole", false))
        return reply.SetMessage(403, std::string(RestrictedRoleMessage));
    const std::string bound = account->value("deviceUuid", "");
    // An account bound to device "A" refuses "B" with 409 and accepts "A" again; ChangeDevice is
    // the way to move it. An account with no device yet passes.
    if (!bound.empty() && bound != device) {
        return reply.SetMessage(409,
                                "این حساب به دستگاه دیگری متصل است؛ برای ورود با این دستگاه آن را آزاد کنید");
    }
    // The first login binds the account to the device. School accounts get theirs here, as their
    // sign-up stores an empty one.
    if (bound.empty()) {
        (*account)["deviceUuid"] = device;
        PutAccount(server.Store(), *account);
    }
    const Session session = OpenSession(server, *account, device);
    reply.SetJson({{"accessToken", session.accessToken},
                   {"refreshToken", session.refreshToken},
                   {"user",
                    {{"id", account->value("id", "")},
                     {"phoneNumber", phone},
                     {"name", account->value("firstName", "") + " " + account->value("lastName", "")},
                     {"gender", account->value("gender", "")}}}},
                  201);
}

// Trades a refresh token for a new pair. The old session is closed on success, so a refresh token
// works once and the client must keep the new one.
void Refresh(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string refreshToken = Text(request.json, "refreshToken");
    auto session = refreshToken.empty() ? std::nullopt : server.Store().GetJson(SessionsTable, refreshToken);
    if (!session) return reply.SetMessage(401, "refresh token is not valid");
    if (NowMillis() >= session->value("expiresAt", std::int64_t{0})) {
        // Closing the expired session also revokes its access token.
        CloseSession(server, refreshToken, *session);
        return reply.SetMessage(401, "refresh token has expired");
    }
    const std::string device = session->value("deviceUuid", "");
    // A wrong device gets the same text as an unknown token. The session stays open, so the device
    // it belongs to can still refresh.
    if (device != Text(request.json, "deviceUuid"))
        return reply.SetMessage(401, "refresh token is not valid");
    auto account = AccountById(server.Store(), session->value("subject", ""));
    // Closed before the account is checked, so a session whose account has disappeared does not
    // stay behind.
    CloseSession(server, refreshToken, *session);
    if (!account) return reply.SetMessage(401, "refresh token is not valid");
    const Session renewed = OpenSession(server, *account, device);
    reply.SetJson({{"accessToken", renewed.accessToken}, {"refreshToken", renewed.refreshToken}}, 201);
}

// Draws codes until one is held by no account, reading the accounts table again for each draw.
// "LAB" with five digits allows 100000 codes, and the loop ends only when it hits a free one.
std::string NewReferralCode(const StandInStore& store) {
    for (;;) {
        std::string code = "LAB" + RandomDigits(5);
        bool taken = false;
        for (const auto& [phone, value] : store.Entries(AccountsTable)) {
            auto account = json::parse(value, nullptr, false);
            taken = taken || (account.is_object() && account.value("referralCode", "") == code);
        }
        if (!taken) return code;
    }
}

std::optional<json> AccountWithReferralCode(const StandInStore& store, const std::string& code) {
    // Without this, an empty code would match the first account that has no "referralCode", since
    // a missing one reads as "".
    if (code.empty()) return std::nullopt;
    for (const auto& [phone, value] : store.Entries(AccountsTable)) {
        auto account = json::parse(value, nullptr, false);
        if (account.is_object() && account.value("referralCode", "") == code) return account;
    }
    return std::nullopt;
}

// Added to the referrer's "referralCoin" for each consumer who signs up with their code; the new
// account itself starts at 0.
inline constexpr int ReferralCoin = 20;

// Spends the code, credits the referrer, stores the account and signs it in, so the client needs
// no separate login.
void SignUpConsumer(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const json& body = request.json;
    const std::string phone = Text(body, "phoneNumber");
    const std::string device = Text(body, "deviceUuid");
    if (phone.empty() || device.empty())
        return reply.SetMessage(400, "phoneNumber and deviceUuid are required");
    if (!AcceptCode(server.Store(), phone, Text(body, "otp"), reply)) return;
    // Needed because accounts are keyed by phone number: storing a second one would replace the
    // first.
    if (server.Store().Has(AccountsTable, phone))
        return reply.SetMessage(400, "این شماره پیش‌تر ثبت شده است");

    // An unknown or empty referral code is ignored and the sign-up goes on. A referrer at count 2
    // and 40 coins moves to 3 and 60.
    if (auto referrer = AccountWithReferralCode(server.Store(), Text(body, "referralCode"))) {
        (*referrer)["countReferralCode"] = referrer->value("countReferralCode", 0) + 1;
        (*referrer)["referralCoin"] = referrer->value("referralCoin", 0) + ReferralCoin;
        PutAccount(server.Store(), *referrer);
    }
    // Taken once, so "createdAt" and "updatedAt" are equal in the account and in the reply.
    const std::string now = NowIso();
    // The request's "degrees" is stored as "degree", the name the profile builders read. The id
    // comes from a counter in the store: number 7 gives "u-7".
    json account = {
        {"id", "u-" + std::to_string(server.Store().NextNumber("account"))},
        {"phoneNumber", phone},
        {"variant", "consumer"},
        {"firstName", Text(body, "firstName")},
        {"lastName", Text(body, "lastName")},
        {"gender", Text(body, "gender")},
        {"city", Text(body, "city")},
        {"address", Text(body, "address")},
        {"degree", Text(body, "degrees")},
        {"schoolName", Text(body, "schoolName")},
        {"birthDate", Text(body, "birthDate")},
        {"role", Text(body, "role")},
        {"referralCode", NewReferralCode(server.Store())},
        {"countReferralCode", 0},
        {"referralCoin", 0},
        {"schools", json::array()},
        {"overallStats", NewOverallStats()},
        {"worldAccess", LockedWorldsAccess()},
        {"deviceUuid", device},
        {"createdAt", now},
        {"updatedAt", now},
    };
    PutAccount(server.Store(), account);
    const Session session = OpenSession(server, account, device);
    // The id is sent as both "_id" and "id". The role the user chose goes out as "clientRole",
    // while "role" is always "client".
    reply.SetJson(
        {{"success", true},
         {"message", "حساب کاربری ساخته شد"},
         {"user",
          {{"phoneNumber", phone},
           {"firstName", account["firstName"]},
           {"lastName", account["lastName"]},
           {"referralCode", account["referralCode"]},
           {"referralCoin", 0},
           {"referralCoinBack", 0},
           {"gender", account["gender"]},
           {"city", account["city"]},
           {"address", account["address"]},
           {"degrees", account["degree"]},
           {"schoolName", account["schoolName"]},
           {"clientRole", account["role"]},
           {"role", "client"},
           {"birthDate", account["birthDate"]},
           {"isVerified", true},
           {"devicePermission", json::array()},
           {"enrolledCourses", json::array()},
           {"redeemedAchievements", json::array()},
           {"_id", account["id"]},
           {"id", account["id"]},
           {"createdAt", now},
           {"updatedAt", now},
           {"__v", 0}}},
         {"tokens", {{"accessToken", session.accessToken}, {"refreshToken", session.refreshToken}}}},
        201);
}

// The school form creates the account only; signing in still takes a code.
void SignUpSchool(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const json& body = request.json;
    const std::string phone = Text(body, "phoneNumber");
    if (phone.empty()) return reply.SetMessage(400, "phoneNumber is required");
    if (server.Store().Has(AccountsTable, phone))
        return reply.SetMessage(400, "این شماره پیش‌تر ثبت شده است");
    // The school form sends gender as a number. 1 becomes "female", 2 becomes "other", and the
    // rest, including a missing or non-integer value, becomes "male".
    const int gender = body.is_object() && body.contains("gender") && body["gender"].is_number_integer()
                           ? body["gender"].get<int>()
                           : 0;
    // The form has one name field, stored whole as the first name. The empty "deviceUuid" leaves
    // the account unbound until its first login.
    json account = {
        {"id", "u-" + std::to_string(server.Store().NextNumber("account"))},
        {"phoneNumber", phone},
        {"variant", "school"},
        {"firstName", Text(body, "name")},
        {"lastName", ""},
        {"gender", gender == 1   ? "female"
                   : gender == 2 ? "other"
                                 : "male"},
        {"city", Text(body, "city")},
        {"degree", Text(body, "educationalLevel")},
        {"referralCode", NewReferralCode(server.Store())},
        {"school",
         {{"id", ""},
          {"name", Text(body, "school")},
          {"address", ""},
          {"city", ""},
          {"teachers", json::array()}}},
        {"schools", json::array()},
        {"overallStats", NewOverallStats()},
        {"deviceUuid", ""},
    };
    PutAccount(server.Store(), account);
    reply.SetJson(json::object(), 201);
}

void Logout(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    // Ends only the session that this access token belongs to; the account's other sessions go on.
    CloseSessionsOf(server, request.subject, request.token);
    // Also covers a token that has no session record, which the call above would not find.
    server.RevokeToken(request.token);
    reply.SetJson({{"message", "خارج شدید"}});
}

void Profile(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    auto account = AccountById(server.Store(), request.subject);
    if (!account) return reply.SetMessage(404, "user not found");
    // Only the variant "school" gets the school shape; an account with another variant, or with
    // none, is sent as a consumer.
    reply.SetJson(account->value("variant", "") == "school" ? SchoolProfile(server, *account)
                                                            : ConsumerProfile(server, *account));
}

void UpdateProfile(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    // The id in the path must be the signed-in account's own, so nobody can edit another profile.
    if (request.PathParam("id") != request.subject) return reply.SetMessage(403, "forbidden");
    auto account = AccountById(server.Store(), request.subject);
    if (!account) return reply.SetMessage(404, "user not found");
    const std::pair<const char*, const char*> members[] = {
        {"firstName", "firstName"}, {"lastName", "lastName"}, {"gender", "gender"},
        {"city", "city"},           {"degree", "degree"},     {"schoolName", "schoolName"},
        {"birthDate", "birthDate"},
    };
    // A member that is absent, empty or not text leaves the stored value alone, so a partial
    // update is possible but a field cannot be cleared.
    for (const auto& [wire, stored] : members) {
        if (HasText(request.json, wire) && !Text(request.json, wire).empty())
            (*account)[stored] = Text(request.json, wire);
    }
    if (account->contains("school") && account->at("school").is_object() &&
        HasText(request.json, "schoolName"))
        (*account)["school"]["name"] = (*account)["schoolName"];
    (*account)["updatedAt"] = NowIso();
    // The phone number is not among the editable members, so the account goes back under the key
    // it came from.
    PutAccount(server.Store(), *account);
    reply.SetJson({{"success", true}});
}

void CheckReferralCode(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    if (!HasText(request.json, "referralCode")) return reply.SetMessage(400, "referralCode is required");
    // The reply body is a bare true or false, not an object.
    reply.SetJson(AccountWithReferralCode(server.Store(), Text(request.json, "referralCode")).has_value());
}

// Works in two calls. The first has no "otp" and gets 204; the client then requests a code and
// calls again with it, and only that call moves the account.
void ChangeDevice(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string phone = Text(request.json, "phoneNumber");
    const std::string device = Text(request.json, "deviceUuid");
    if (phone.empty() || device.empty())
        return reply.SetMessage(400, "phoneNumber and deviceUuid are required");
    auto account = FindAccount(server.Store(), phone);
    if (!account) return reply.SetMessage(404, "حسابی با این شماره نیست");
    // Decided by presence, not content: an "otp" of "" counts as the second call and as a wrong
    // try.
    if (!HasText(request.json, "otp")) {
        // The release is asked for; the code the client asks for next confirms it.
        reply.status = 204;
        reply.body.clear();
        return;
    }
    if (!AcceptCode(server.Store(), phone, Text(request.json, "otp"), reply)) return;
    // Done only after the code is accepted. It ends the tokens of the former device; no new
    // session is opened, so the new device still has to log in.
    CloseSessionsOf(server, account->value("id", ""));
    (*account)["deviceUuid"] = device;
    PutAccount(server.Store(), *account);
    reply.SetJson({{"message", "حساب به این دستگاه منتقل شد"}});
}

}  // namespace

// Replaces the current announcer; an empty function turns announcements off. The lock makes this
// wait for an announcement in progress.
void SetOneTimeCodeAnnouncer(std::function<void(const std::string&, const std::string&)> announce) {
    std::lock_guard lock(AnnouncerMutex());
    Announcer() = std::move(announce);
}

json SeededAccounts() {
    return DemoData("accounts");
}

// The key comes from the account's own "phoneNumber", and a record already under that number is
// replaced as a whole.
void PutAccount(StandInStore& store, const json& account) {
    store.PutJson(AccountsTable, account.value("phoneNumber", ""), account);
}

// Yields a copy, so a change takes effect only after PutAccount.
std::optional<json> FindAccount(const StandInStore& store, std::string_view phoneNumber) {
    return store.GetJson(AccountsTable, phoneNumber);
}

// Expiry is not checked: a code can be read here until it is spent, replaced or removed by
// UseCode.
std::optional<std::string> IssuedCode(const StandInStore& store, std::string_view phoneNumber) {
    auto entry = store.GetJson(OneTimeCodesTable, phoneNumber);
    if (!entry || !entry->contains("code")) return std::nullopt;
    return entry->value("code", "");
}

// Moves the expiry into the past without waiting: at 5000 ms it is set to 4999, so the next
// UseCode returns Expired and removes the entry. Does nothing when no code is pending.
void ExpireOneTimeCode(StandInStore& store, std::string_view phoneNumber) {
    auto entry = store.GetJson(OneTimeCodesTable, phoneNumber);
    if (!entry) return;
    (*entry)["expiresAt"] = NowMillis() - 1;
    store.PutJson(OneTimeCodesTable, phoneNumber, *entry);
}

// Does the same for a session, so the next Refresh with this token closes it and answers 401.
void ExpireRefreshToken(StandInStore& store, std::string_view refreshToken) {
    auto session = store.GetJson(SessionsTable, refreshToken);
    if (!session) return;
    (*session)["expiresAt"] = NowMillis() - 1;
    store.PutJson(SessionsTable, refreshToken, *session);
}

void RegisterAccountRoutes(StandInServer& server) {
    // Demo accounts are added only to an empty table, so a store that already holds accounts keeps
    // them unchanged.
    if (server.Store().Count(AccountsTable) == 0) {
        for (const json& account : SeededAccounts()) PutAccount(server.Store(), account);
    }
    // Marks the routes a client must reach before it has a token. Logout, Profile and
    // UpdateProfile are registered without it, as they work on the subject of the request.
    const RouteOptions open{.access = Access::Public};
    // Adapts a plain handler function to the two-argument form the server calls. The server is
    // captured by reference and must outlive its routes.
    auto route = [&server](void (*handler)(StandInServer&, const RouteRequest&, RouteReply&)) {
        return [&server, handler](const RouteRequest& request, RouteReply& reply) {
            handler(server, request, reply);
        };
    };
    server.Post("/users/check", route(CheckPhone), open);
    server.Post("/users/request-otp", route(RequestCode), open);
    server.Post("/users/verify-otp", route(VerifyCode), open);
    server.Post("/auth/login", route(Login), open);
    server.Post("/auth/refresh", route(Refresh), open);
    // Both variants sign up at this path, and the mere presence of "otp" selects the form. {"otp":
    // ""} therefore goes to the consumer form, and a body without the member goes to the school
    // form.
    server.Post(
        "/users",
        [&server](const RouteRequest& request, RouteReply& reply) {
            if (request.json.is_object() && request.json.contains("otp"))
                SignUpConsumer(server, request, reply);
            else
                SignUpSchool(server, request, reply);
        },
        open);
    server.Delete("/users/logout", route(Logout));
    server.Get("/user-profile", route(Profile));
    server.Put("/users/{id}", route(UpdateProfile));
    server.Post("/users/check/referral-code", route(CheckReferralCode), open);
    server.Post("/users/change-device", route(ChangeDevice), open);
}

}  // namespace standin
