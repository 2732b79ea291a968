/*
 * Runs the consumer account client end to end against the fixture's scripted server and checks
 * both its results and the requests that reached the server. The fixture tests sign in first where
 * a bearer token is needed, then move a hand-set clock instead of sleeping, so the reuse window is
 * tested to the hundredth of a second. Shared pointers are compared by identity, which tells a
 * reused profile from a newly fetched one with the same content. The mapping and calendar tests
 * need no server: they feed JSON or dates straight into the service's static functions. Scripts
 * set on a route replace its normal answer, so their order relative to the calls matters.
 */
#include "services/b2c_user_authentication/authentication_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/net/network.h"
#include "services/auth/account_test_fixture.h"

namespace lab::b2c {
namespace {

using standin::ScriptedReply;

const std::string kPhone(standin::SeededConsumerPhone);

class ConsumerAuthenticationTest : public lab::testing::AccountTest {
  protected:
    // The base goes first because the service is built from the handler and data manager that the
    // fixture provides. The clock reads the member `now` by reference through `this`, so a later
    // `now += 0.5` is seen by the service at once.
    void SetUp() override {
        AccountTest::SetUp();
        engine::Time::SetRealtimeSource([this] { return now; });
        service = std::make_shared<AuthenticationService>(handler, dataManager);
    }

    void TearDown() override {
        AccountTest::TearDown();
        // The installed clock captured `this`. Resetting it here keeps the static source from
        // calling into a fixture that has been destroyed.
        engine::Time::SetRealtimeSource({});
    }

    // Requests a new code and spends it on a login, which leaves the bearer token in the handler
    // for the calls that follow. A failing ASSERT_TRUE in this helper returns from the helper
    // alone; the calling test goes on and fails at its own checks.
    void SignIn() {
        auto login = Await(service->Login(kPhone, NewCode(kPhone)));
        ASSERT_TRUE(login);
        Remember(login->AccessToken);
        Remember(login->RefreshToken);
    }

    // Counts what the server received, so a profile answered from the shared fetch adds nothing.
    std::size_t ProfileFetches() { return server().RequestsTo("/user-profile").size(); }

    // Seconds on the hand-set clock. With the start at 100.0, the first fetch of a test can be
    // reused until just before 102.0.
    double now = 100.0;
    std::shared_ptr<AuthenticationService> service;
};

TEST_F(ConsumerAuthenticationTest, ScreensAskingWithinTwoSecondsShareOneFetchAndOneProfile) {
    SignIn();
    auto first = Await(service->GetUserInfo(kPhone));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Id, "u-consumer-1");

    now += 0.5;
    EXPECT_EQ(Await(service->GetUserInfo(kPhone)), first);
    // This is 1.99 s after the fetch started, still inside the window, although the profile has
    // already been handed out twice.
    now = 101.99;
    EXPECT_EQ(Await(service->GetUserInfo(kPhone)), first);
    EXPECT_EQ(ProfileFetches(), 1u);

    // Exactly 2.0 s is already outside. Had the reuse at 101.99 extended the window, this call
    // would still return `first`.
    now = 102.0;  // the window counts from the start of the fetch
    auto fresh = Await(service->GetUserInfo(kPhone));
    EXPECT_NE(fresh, first);
    EXPECT_EQ(ProfileFetches(), 2u);
    // The clock has not moved since the last fetch, so its age is 0 s and the flag alone causes
    // the third request.
    EXPECT_NE(Await(service->GetUserInfo(kPhone, true)), fresh)
        << "a forced refresh fetches inside the window";
    EXPECT_EQ(ProfileFetches(), 3u);
}

TEST_F(ConsumerAuthenticationTest, TheNextAccountInsideTheWindowGetsItsOwnProfile) {
    SignIn();
    auto first = Await(service->GetUserInfo(kPhone));
    ASSERT_TRUE(first);

    // The service holds one shared fetch and no phone number beside it, so passing another number
    // does not select another profile. Ending the window at logout and login is what makes the
    // call at 100.5 fetch again, though the first fetch is only 0.5 s old.
    EXPECT_TRUE(Await(service->Logout()));
    const std::string other(standin::SecondConsumerPhone);
    auto login = Await(service->Login(other, NewCode(other)));
    ASSERT_TRUE(login);
    now += 0.5;
    auto second = Await(service->GetUserInfo(other));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Id, "u-consumer-2");
    EXPECT_EQ(ProfileFetches(), 2u);
}

TEST_F(ConsumerAuthenticationTest, ARunningFetchIsSharedEvenPastTheWindow) {
    SignIn();
    // The delay runs in real time while `now` is moved by hand, so the fetch is still unanswered
    // when the clock reads 105.0.
    server().Script("GET", "/user-profile", ScriptedReply::Delay(std::chrono::milliseconds(300)));
    auto first = service->GetUserInfo(kPhone);
    now += 5.0;
    auto second = service->GetUserInfo(kPhone);
    // Compares the tasks before either is awaited: the second caller gets the running task itself,
    // not a second task with an equal result.
    EXPECT_TRUE(first == second);
    ASSERT_TRUE(Await(second));
    EXPECT_EQ(Await(first), Await(second));
    EXPECT_EQ(ProfileFetches(), 1u);
}

TEST_F(ConsumerAuthenticationTest, AFailedFetchIsNotReused) {
    SignIn();
    // The status is 200, so the failure comes from reading the body as JSON. With Times(1) the
    // script is used up by this request and the retry gets the server's normal answer.
    server().Script("GET", "/user-profile",
                    ScriptedReply::Bytes(200, "<html>maintenance</html>", "text/html").Times(1));
    EXPECT_TRUE(AwaitFailure<engine::JsonParseError>(service->GetUserInfo(kPhone)));

    // The clock still reads 100.0. If the failed task were kept, this call would receive the same
    // parse error again.
    auto retried = Await(service->GetUserInfo(kPhone));
    ASSERT_TRUE(retried);
    EXPECT_EQ(ProfileFetches(), 2u) << "sent again at once, inside the window";

    // This body is valid JSON and passes parsing; it fails later, in the mapping, because "gender"
    // is absent.
    server().Script("GET", "/user-profile",
                    ScriptedReply::Json(200, {{"id", "u-1"}, {"overallStats", nlohmann::json::object()}}));
    // Moves to 103.0, past the window of the successful retry, which would otherwise be returned
    // without meeting the new script.
    now += 3.0;
    auto error = AwaitFailure<std::runtime_error>(service->GetUserInfo(kPhone));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "the profile reply has no \"gender\"");
    EXPECT_EQ(dataManager->GetValue<OfflineUserInfo>().Value, retried) << "a failure keeps the stored copy";
}

TEST_F(ConsumerAuthenticationTest, OfflineTheStoredCopyComesWithoutARequest) {
    // Without a stored copy the offline answer is a null profile, not an exception, so a caller
    // has to check the pointer.
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    EXPECT_EQ(Await(service->GetUserInfo(kPhone)), nullptr) << "nothing stored yet";

    // Reachability is static state, so it must be switched back before the login can send
    // anything.
    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    SignIn();
    auto online = Await(service->GetUserInfo(kPhone));
    ASSERT_TRUE(online);
    EXPECT_EQ(dataManager->GetValue<OfflineUserInfo>().Value, online);

    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    now += 10.0;
    // Takes the total over all routes, so the later comparison would also notice a request other
    // than the profile's.
    const std::size_t before = server().RequestCount();
    auto offline = Await(service->GetUserInfo(kPhone));
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->name, "سارا");
    EXPECT_EQ(server().RequestCount(), before);
}

// A complete reply that maps without error. Tests change or erase one member of a fresh copy, so a
// failure points at that member.
nlohmann::json ProfileBody() {
    return {
        {"id", "u-7"},
        {"phoneNumber", "09123334444"},
        {"firstName", "نرگس"},
        {"lastName", "صادقی"},
        {"gender", "female"},
        {"avatar", {{"id", "avatar-9"}, {"gender", "female"}, {"imageUrl", "http://x/a.png"}}},
        {"referralCode", "LAB777"},
        {"countReferralCode", 3},
        {"referralCoin", 60},
        {"schoolName", "فرزانگان"},
        {"schools", {{{"_id", "s-1"}, {"name", "فرزانگان"}, {"isActive", true}}}},
        {"city", "شیراز"},
        {"degrees", "نهم"},
        {"birthDate", "2007-01-25T00:00:00.000Z"},
        {"overallStats",
         {{"totalCoins", 120}, {"totalPurchasedCoins", 30}, {"totalSpentCoins", 40}, {"totalDiamonds", 7}}},
        {"worldAccess", {{"W1", true}, {"W2", false}}}};
}

// Goes through JSON text and the engine's reader instead of filling the response by hand, so the
// wire names in Describe are tested together with the mapping.
std::shared_ptr<UserProfileData> Map(const nlohmann::json& body) {
    UserProfileResponse response;
    engine::JsonModel::Read(engine::JsonModel::ParseText(body.dump()), response);
    return AuthenticationService::ToUserProfileData(response);
}

TEST(ConsumerProfileMappingTest, TheServerProfileBecomesTheScreensProfile) {
    auto data = Map(ProfileBody());
    EXPECT_EQ(data->Id, "u-7");
    EXPECT_EQ(data->name, "نرگس");
    EXPECT_EQ(data->lastName, "صادقی");
    EXPECT_EQ(data->schoolName, "فرزانگان");
    // The server's "degrees" is one string and lands in the singular `degree`; the list `degrees`
    // stays empty.
    EXPECT_EQ(data->degree, "نهم");
    EXPECT_TRUE(data->degrees.empty());
    EXPECT_EQ(data->referralCode, "LAB777");
    EXPECT_EQ(data->city, "شیراز");
    EXPECT_FALSE(data->isMale);
    EXPECT_TRUE(data->teachers.empty());
    EXPECT_EQ(data->totalCoin, 120);
    EXPECT_EQ(data->totalPurchasedCoins, 30);
    EXPECT_EQ(data->totalSpentCoins, 40);
    EXPECT_EQ(data->totalDiamond, 7);
    // SchoolId stays empty even when the reply lists a school; the school's id is found in
    // `Schools`.
    EXPECT_EQ(data->SchoolId, "");
    EXPECT_EQ(data->avatarId, "avatar-9");
    EXPECT_EQ(data->birthDate, "05/11/1385");
    EXPECT_EQ(data->WorldAccess, (std::map<std::string, bool>{{"W1", true}, {"W2", false}}));
    EXPECT_EQ(data->countReferralCode, 3);
    EXPECT_EQ(data->referralCoin, 60);
    // Has to be an ASSERT, since the next line indexes the first element.
    ASSERT_EQ(data->Schools.size(), 1u);
    EXPECT_EQ(data->Schools[0]._id, "s-1");
}

TEST(ConsumerProfileMappingTest, MembersReadAsTheScreensNeedThem) {
    // One changed member and the three results it could affect. The columns that should not move
    // are checked too, so a bad avatar that disturbed the birth date would show.
    struct Case {
        const char* member;
        nlohmann::json value;
        bool isMale;
        std::string avatarId;
        std::string birthDate;
    };
    // Gender is compared without regard to case but is not trimmed: "MALE" is male, "male " is
    // not. A missing avatar and an empty one both give an empty id. For the dates, 2006-09-06 is
    // day 170 of a year that began on 2006-03-21; five months of 31 days take 155, leaving day 15
    // of month 6.
    const std::vector<Case> cases = {
        {"gender", "Male", true, "avatar-9", "05/11/1385"},
        {"gender", "MALE", true, "avatar-9", "05/11/1385"},
        {"gender", "male ", false, "avatar-9", "05/11/1385"},
        {"gender", "other", false, "avatar-9", "05/11/1385"},
        {"avatar", nullptr, false, "", "05/11/1385"},
        {"avatar", nlohmann::json::object(), false, "", "05/11/1385"},
        {"birthDate", "2006-03-21", false, "avatar-9", "01/01/1385"},
        {"birthDate", "2006-09-06T00:00:00Z", false, "avatar-9", "15/06/1385"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.value.dump());
        auto body = ProfileBody();
        // A null in the table means the member is left out of the body, not sent as JSON null.
        if (c.value.is_null())
            body.erase(c.member);
        else
            body[c.member] = c.value;
        auto data = Map(body);
        EXPECT_EQ(data->isMale, c.isMale);
        EXPECT_EQ(data->avatarId, c.avatarId);
        EXPECT_EQ(data->birthDate, c.birthDate);
    }
}

TEST(ConsumerProfileMappingTest, ABirthDateWithAZoneIsReadInLocalTime) {
    // Tehran, +03:30: a birth date stored as local midnight in UTC keeps its day.
    engine::Time::SetNowSource([] { return engine::DateTime::FromUnixTime(1.7e9, 210); });
    auto body = ProfileBody();
    // The offset of 210 minutes moves 20:30 UTC on 5 September to 00:00 on 6 September, which is
    // 15/06/1385. Taking the date part of the text alone would give the day before.
    body["birthDate"] = "2006-09-05T20:30:00.000Z";
    EXPECT_EQ(Map(body)->birthDate, "15/06/1385");
    body["birthDate"] = "2006-09-05T20:30:00";
    EXPECT_EQ(Map(body)->birthDate, "14/06/1385") << "no zone: read as written";
}

TEST(ConsumerProfileMappingTest, AProfileWithoutWhatTheScreensNeedFails) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"gender", "the profile reply has no \"gender\""},
        {"overallStats", "the profile reply has no \"overallStats\""},
        {"birthDate", "the profile reply has no readable \"birthDate\""},
    };
    for (const auto& [member, message] : cases) {
        SCOPED_TRACE(member);
        auto body = ProfileBody();
        body.erase(member);
        // Uses try and catch instead of EXPECT_THROW because the message is compared as well: it
        // must name the missing member.
        try {
            Map(body);
            ADD_FAILURE() << "mapped without " << member;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // Here the member is present but gives no date: empty text, day first, a month 13, and a time
    // cut off after the hour. Each must throw instead of reaching the "01/01/1" fallback.
    for (const char* unreadable : {"", "25/01/2007", "2007-13-01", "2007-01-25T10"}) {
        SCOPED_TRACE(unreadable);
        auto body = ProfileBody();
        body["birthDate"] = unreadable;
        EXPECT_THROW(Map(body), std::runtime_error);
    }
}

TEST(ToShamsiStringTest, FormatsDayMonthYearOrTheFallback) {
    // The date is optional so that a civil date which could not be built stops the test before it
    // is dereferenced. The rows cover a time of 23:59 that must not move the day, the last day of
    // the 29-day month ending 1402, and a fallback that uses the caller's separator and leaves the
    // year unpadded.
    const struct {
        std::optional<engine::DateTime> date;
        const char* separator;
        const char* text;
    } cases[] = {
        {engine::DateTime::FromCivil(2007, 1, 25, 0, 0, 0), "/", "05/11/1385"},
        {engine::DateTime::FromCivil(2006, 3, 21, 23, 59, 0), "/", "01/01/1385"},
        {engine::DateTime::FromCivil(2024, 3, 19, 12, 0, 0), "-", "29-12-1402"},
        {engine::DateTime{}, "/", "01/01/1"},  // before the calendar's first year: the fallback
        {engine::DateTime{}, ".", "01.01.1"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.date);
        SCOPED_TRACE(c.date->ToIsoString());
        EXPECT_EQ(AuthenticationService::ToShamsiString(*c.date, c.separator), c.text);
    }
}

TEST_F(ConsumerAuthenticationTest, SignUpInstallsTheTokenAndCreditsTheReferrer) {
    const std::string phone = "09125556666";
    EXPECT_FALSE(Await(service->CheckPhoneNumber(phone)));
    CreateUserDto dto;
    dto.otp = NewCode(phone);
    dto.phoneNumber = phone;
    dto.firstName = "رضا";
    dto.lastName = "نوری";
    dto.city = "تبریز";
    dto.degrees = "هفتم";
    dto.birthDate = "2012-05-01";
    dto.gender = "male";
    // This code belongs to the seeded consumer account, whose referral count is read back below.
    dto.referralCode = "LAB20002";
    dto.deviceUuid = kDevice;
    dto.role = "client-student";

    // There was no login in this test, so the profile read further down can get its bearer token
    // only from this sign-up.
    auto registered = Await(service->CreateUser(dto));

    ASSERT_TRUE(registered && registered->Tokens && registered->User);
    Remember(registered->Tokens->AccessToken);
    Remember(registered->Tokens->RefreshToken);
    EXPECT_TRUE(registered->Success);
    EXPECT_FALSE(registered->User->Id.empty());
    EXPECT_TRUE(Await(service->CheckPhoneNumber(phone)));
    auto profile = Await(service->GetUserInfo(phone));
    ASSERT_TRUE(profile) << "the installed token reads the new account's profile";
    EXPECT_EQ(profile->name, "رضا");
    EXPECT_TRUE(profile->isMale);
    // The year 1391 began on 2012-03-20, making 2012-05-01 its day 43; after the 31 days of the
    // first month that is day 12 of month 2.
    EXPECT_EQ(profile->birthDate, "12/02/1391");
    EXPECT_EQ(
        standin::FindAccount(server().Store(), standin::SeededConsumerPhone)->value("countReferralCode", 0),
        1);

    // Sends the same body again, with the code that the first sign-up used.
    auto again = AwaitFailure<LoginException>(service->CreateUser(dto));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ErrorCode(), 401) << "the code was spent by the sign-up";
}

TEST_F(ConsumerAuthenticationTest, ARefusedOrIncompleteSignUpFails) {
    CreateUserDto dto;
    dto.phoneNumber = "09125557777";
    dto.deviceUuid = kDevice;
    dto.otp = "12345";

    // A JSON error body supplies the exception's text, so the server's own message can be shown to
    // the user.
    server().Script("POST", "/users",
                    ScriptedReply::Json(409, {{"message", "این حساب به دستگاه دیگری متصل است"}}).Times(1));
    auto bound = AwaitFailure<LoginException>(service->CreateUser(dto));
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->ErrorCode(), 409);
    EXPECT_STREQ(bound->what(), "این حساب به دستگاه دیگری متصل است");

    // This body is not JSON and offers no message, so the text falls back to the name of the
    // status.
    server().Script("POST", "/users", ScriptedReply::Bytes(503, "upstream down", "text/plain").Times(1));
    auto down = AwaitFailure<LoginException>(service->CreateUser(dto));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->ErrorCode(), 503);
    EXPECT_STREQ(down->what(), "ServiceUnavailable");

    // A success status and "success": true are not enough. Without tokens the sign-up fails, and
    // no bearer token may be left installed.
    server().Script("POST", "/users",
                    ScriptedReply::Json(201, {{"success", true}, {"message", ""}}).Times(1));
    auto noTokens = AwaitFailure<std::runtime_error>(service->CreateUser(dto));
    ASSERT_TRUE(noTokens);
    EXPECT_STREQ(noTokens->what(), "the sign-up reply has no \"tokens\"");
    EXPECT_FALSE(handler->HasAccessToken());

    // A dropped connection has no status to report, so it surfaces as NoAnswerError instead of a
    // LoginException with a code.
    server().Script("POST", "/users", ScriptedReply::Close());
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(service->CreateUser(dto)));
}

TEST_F(ConsumerAuthenticationTest, LogoutDropsTheBearerTokenWhateverTheAnswerAndLeavesTheStore) {
    SignIn();
    // The stored token differs from the one in the handler, so the check below shows that logout
    // clears the handler and leaves the store as it was.
    dataManager->SetValue<AccessToken>("stored-token");

    server().Script("DELETE", "/users/logout", ScriptedReply::Json(500, {{"message", "down"}}).Times(1));
    EXPECT_FALSE(Await(service->Logout()));
    EXPECT_FALSE(handler->HasAccessToken());
    EXPECT_EQ(dataManager->GetValue<AccessToken>().Text(), "stored-token") << "the screen can put it back";

    // The first logout removed the token, so it is taken back from the recorded request. "Bearer "
    // is 7 characters long, hence substr(7).
    handler->SetAccessToken(server().Requests().back().Header("Authorization").substr(7));
    server().Script("DELETE", "/users/logout", ScriptedReply::Close());
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(service->Logout()));
    EXPECT_FALSE(handler->HasAccessToken());
    // The closing script has no Times limit, so it must be removed before the last logout can get
    // a normal answer.
    server().ClearScripts();

    handler->SetAccessToken(server().RequestsTo("/users/logout").front().Header("Authorization").substr(7));
    EXPECT_TRUE(Await(service->Logout()));
    EXPECT_FALSE(handler->HasAccessToken());
}

// RequestOtpCode returns no value, so the proof is that awaiting it does not throw, neither for a
// closed connection nor for status 500. A caller therefore cannot tell from this call whether a
// code was sent.
TEST_F(ConsumerAuthenticationTest, ACodeRequestWithoutAnswerStillCompletes) {
    server().Script("POST", "/users/request-otp", ScriptedReply::Close());
    Await(service->RequestOtpCode(PhoneNumberDto{kPhone}));
    server().Script("POST", "/users/request-otp",
                    ScriptedReply::Json(500, {{"message", "sms gateway down"}}));
    Await(service->RequestOtpCode(PhoneNumberDto{kPhone}));
    EXPECT_GE(server().RequestsTo("/users/request-otp").size(), 2u);
}

}  // namespace
}  // namespace lab::b2c
