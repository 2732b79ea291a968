/*
 * Runs AuthenticationService against a scripted server and checks both what callers get back and
 * what was sent. The fixture builds the service over the handler and data manager of AccountTest,
 * so tests can look at the installed token and the offline copy directly. Server scripts replace a
 * normal reply where a test needs a broken answer or none. The mapping and date tests need no
 * server: they feed JSON or text straight to the static mapping and to ParseProfileDateTime.
 */
#include "services/user_authentication/authentication_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/network.h"
#include "services/auth/account_test_fixture.h"
#include "services/auth/auth_service_imp.h"
#include "services/user_authentication/user_profile_text.h"

namespace lab {
namespace {

using standin::ScriptedReply;

// An account the server already knows: the phone check below answers true for it.
const std::string kPhone(standin::SeededSchoolPhone);

class SchoolAuthenticationTest : public testing::AccountTest {
  protected:
    void SetUp() override {
        // The base goes first, because the service is built from its handler and dataManager.
        AccountTest::SetUp();
        service = std::make_shared<AuthenticationService>(handler, dataManager);
    }

    // Signs in through AuthServiceImp, not the service under test. A failed ASSERT here returns
    // from this helper only, and the calling test goes on.
    void SignIn() {
        auto login = Await(AuthServiceImp(dataManager).Login(kPhone, NewCode(kPhone)));
        ASSERT_TRUE(login);
        Remember(login->AccessToken);
        Remember(login->RefreshToken);
    }

    // Counts the profile requests the server has received, which shows whether a call was answered
    // from a copy.
    std::size_t ProfileFetches() { return server().RequestsTo("/user-profile").size(); }

    std::shared_ptr<AuthenticationService> service;
};

TEST_F(SchoolAuthenticationTest, EveryOnlineAskFetchesAndStoresTheProfile) {
    SignIn();
    auto first = Await(service->GetUserInfo(kPhone));
    auto second = Await(service->GetUserInfo(kPhone));

    ASSERT_TRUE(first && second);
    // Compares pointers: two calls must give two objects, not one that is reused.
    EXPECT_NE(first, second);
    EXPECT_EQ(ProfileFetches(), 2u);
    // Pointer equality again: the later profile replaced the first, and the stored object is the
    // very one the caller holds.
    EXPECT_EQ(dataManager->GetValue<OfflineUserInfo>().Value, second);
    EXPECT_TRUE(server().RequestsTo("/user-profile").front().body.empty()) << "the phone number is not sent";

    EXPECT_EQ(second->Id, "u-school-1");
    EXPECT_EQ(second->name, "علی");
    EXPECT_EQ(second->lastName, "رضایی");
    EXPECT_TRUE(second->isMale);
    EXPECT_EQ(second->degree, "هفتم");
    EXPECT_EQ(second->degrees, std::vector<std::string>{"هفتم"});
    EXPECT_EQ(second->schoolName, "دبیرستان علامه حلی");
    EXPECT_EQ(second->SchoolId, "school-1");
    EXPECT_EQ(second->avatarId, "avatar-m1");
    EXPECT_EQ(second->city, "تهران");
    ASSERT_EQ(second->teachers.size(), 2u);
    EXPECT_EQ(second->teachers[1].name, "حسن");
    EXPECT_EQ(second->teachers[1].lastName, "موسوی");
    EXPECT_EQ(second->teachers[1].subjectName, "ریاضی");
    ASSERT_EQ(second->Schools.size(), 1u);
    // ToUserProfileData fills neither of these two, so they stay empty after a fetch.
    EXPECT_TRUE(second->birthDate.empty());
    EXPECT_TRUE(second->WorldAccess.empty());
}

// A complete reply from which the cases below remove parts. Its totalTimeSpent, 9000000000, is
// beyond a 32-bit integer, so reading it needs the 64-bit field.
nlohmann::json SchoolProfileBody() {
    return {
        {"id", "u-3"},
        {"firstName", "زهرا"},
        {"lastName", "کاظمی"},
        {"gender", "FEMALE"},
        {"city", "یزد"},
        {"degree", "نهم"},
        {"degrees", {"هشتم", "نهم"}},
        {"referralCode", "LAB3"},
        {"school",
         {{"id", "s-9"},
          {"name", "فرزانگان"},
          {"teachers",
           {{{"firstName", "الف"}, {"lastName", "یک"}, {"subject", "فیزیک"}},
            {{"firstName", "ب"}, {"lastName", "دو"}, {"subject", "شیمی"}},
            {{"firstName", "پ"}, {"lastName", "سه"}, {"subject", "زیست"}}}}}},
        {"overallStats",
         {{"totalCoins", 15}, {"totalDiamonds", 2}, {"averageScore", 17.5}, {"totalTimeSpent", 9000000000}}},
        {"avatar", {{"id", "avatar-4"}}}};
}

// Goes through text and the JSON reader instead of filling a StudentProfile by hand, so the key
// names in the Describe methods are tested along with the mapping.
std::shared_ptr<UserProfileData> Map(const nlohmann::json& body) {
    StudentProfile profile;
    engine::JsonModel::Read(engine::JsonModel::ParseText(body.dump()), profile);
    return AuthenticationService::ToUserProfileData(profile);
}

TEST(SchoolProfileMappingTest, SchoolTeachersAndAvatarAreOptional) {
    auto full = Map(SchoolProfileBody());
    EXPECT_FALSE(full->isMale) << "FEMALE in any case";
    EXPECT_EQ(full->totalCoin, 15);
    EXPECT_EQ(full->totalDiamond, 2);
    ASSERT_EQ(full->teachers.size(), 3u);
    const char* subjects[] = {"فیزیک", "شیمی", "زیست"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(full->teachers[i].subjectName, subjects[i]) << "in the reply's order";
    // The mapping never sets these two counters, so they keep their initial zero.
    EXPECT_EQ(full->totalPurchasedCoins, 0);
    EXPECT_EQ(full->countReferralCode, 0);

    // Each case edits the full body and lists what should remain. Removing the school also removes
    // its teachers, hence 0 there, while the avatar is independent of it.
    const struct {
        const char* why;
        std::function<void(nlohmann::json&)> change;
        std::string schoolName, schoolId, avatarId;
        std::size_t teachers;
    } cases[] = {
        {"no school", [](nlohmann::json& b) { b.erase("school"); }, "", "", "avatar-4", 0},
        {"a school without teachers", [](nlohmann::json& b) { b["school"].erase("teachers"); }, "فرزانگان",
         "s-9", "avatar-4", 0},
        {"no avatar", [](nlohmann::json& b) { b.erase("avatar"); }, "فرزانگان", "s-9", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh body for each case, so that one removal does not carry over into the next.
        auto body = SchoolProfileBody();
        c.change(body);
        auto data = Map(body);
        EXPECT_EQ(data->schoolName, c.schoolName);
        EXPECT_EQ(data->SchoolId, c.schoolId);
        EXPECT_EQ(data->avatarId, c.avatarId);
        EXPECT_EQ(data->teachers.size(), c.teachers);
    }
    // Unlike the optional parts, either of these missing makes the mapping throw.
    for (const char* required : {"gender", "overallStats"}) {
        auto body = SchoolProfileBody();
        body.erase(required);
        EXPECT_THROW(Map(body), std::runtime_error) << required;
    }
}

TEST_F(SchoolAuthenticationTest, AProfileThatCannotBeReadFailsAndKeepsTheStoredCopy) {
    SignIn();
    // Fills the offline copy with a good profile, which each failure below must leave alone.
    auto stored = Await(service->GetUserInfo(kPhone));
    // The cases fail at different steps: the first in the mapping, the second in parsing the body,
    // the third because no reply arrives.
    const struct {
        const char* why;
        ScriptedReply reply;
    } cases[] = {
        {"no gender", ScriptedReply::Json(200, {{"id", "u-1"}, {"overallStats", nlohmann::json::object()}})},
        {"not JSON", ScriptedReply::Bytes(200, "<html/>", "text/html")},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Drops the previous case's script, so only this case's reply can be served.
        server().ClearScripts();
        server().Script("GET", "/user-profile", c.reply);
        auto task = service->GetUserInfo(kPhone);
        // The task is run to its end and then inspected, because a fault is the expected result
        // here.
        ASSERT_TRUE(RunUntilDone(task));
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_EQ(dataManager->GetValue<OfflineUserInfo>().Value, stored);
    }
}

TEST_F(SchoolAuthenticationTest, OfflineTheStoredCopyComesWithoutARequest) {
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    // Nothing has been stored yet, so the result is null and not an error.
    EXPECT_EQ(Await(service->GetUserInfo(kPhone)), nullptr);
    auto stored = std::make_shared<UserProfileData>();
    stored->name = "آفلاین";
    dataManager->SetValue<OfflineUserInfo>(stored);
    EXPECT_EQ(Await(service->GetUserInfo(kPhone)), stored);
    // Holds only because this test does not sign in, which would send requests of its own.
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(SchoolAuthenticationTest, VerifyingACodeInstallsAReturnedToken) {
    auto verified = Await(service->VerifyOtpCode(VerifyOtpDto{kPhone, NewCode(kPhone)}));
    ASSERT_TRUE(verified);
    Remember(verified->AccessToken);
    EXPECT_TRUE(verified->Success);
    EXPECT_EQ(verified->UserId, "u-school-1");
    // Shows that VerifyOtpCode itself installed the token, as no SignIn was called.
    EXPECT_TRUE(AcceptsToken());

    // Clears the token from the first half; otherwise the check after the wrong code would find
    // that one.
    handler->RemoveAccessToken();
    auto wrong = Await(service->VerifyOtpCode(VerifyOtpDto{kPhone, testing::WrongCode(NewCode(kPhone))}));
    // A wrong code is an ordinary result with Success false and a message, not a failed task.
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->Success);
    EXPECT_EQ(wrong->Message, "کد تأیید اشتباه است");
    EXPECT_FALSE(handler->HasAccessToken());

    // A successful reply with an empty token: the response is returned, but nothing is installed.
    server().Script("POST", "/users/verify-otp",
                    ScriptedReply::Json(200, {{"Success", true}, {"AccessToken", ""}, {"UserId", "u-1"}}));
    EXPECT_EQ(Await(service->VerifyOtpCode(VerifyOtpDto{kPhone, "12345"}))->UserId, "u-1");
    EXPECT_FALSE(handler->HasAccessToken());
    server().Script("POST", "/users/verify-otp", ScriptedReply::Close());
    // With no reply there is nothing to return, so here the task fails with NoAnswerError.
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(service->VerifyOtpCode(VerifyOtpDto{kPhone, "12345"})));
}

TEST_F(SchoolAuthenticationTest, TheProfileUpdateGoesToTheUsersOwnPath) {
    SignIn();
    UpdateUserInfoDto dto;
    dto.firstName = "علیرضا";
    dto.city = "قم";
    dto.school = "دبیرستان البرز";
    Await(service->UpdateUserInfo(dto, "u-school-1"));

    // Reads the profile back from the server, so the new values come from there and not from the
    // DTO.
    auto profile = Await(service->GetUserInfo(kPhone));
    EXPECT_EQ(profile->name, "علیرضا");
    EXPECT_EQ(profile->city, "قم");
    EXPECT_EQ(profile->schoolName, "دبیرستان البرز");
    const auto sent = server().RequestsTo("/users/u-school-1").front();
    EXPECT_EQ(sent.method, "PUT");
    // The DTO's member is called school, but its key in the body is "schoolName".
    EXPECT_EQ(sent.Json()["schoolName"], "دبیرستان البرز");

    // An id is one path segment, whatever it holds; neither a refusal nor no answer is an error.
    Await(service->UpdateUserInfo(dto, "../users/u 2?x=1"));
    // Each "/" becomes %2F, the space %20, "?" %3F and "=" %3D, while the dots stay, so the id
    // cannot add path segments or a query.
    EXPECT_EQ(server().LastRequest()->target, "/users/..%2Fusers%2Fu%202%3Fx%3D1");
    server().Script("PUT", "/users/{id}", ScriptedReply::Close());
    Await(service->UpdateUserInfo(dto, "u-school-1"));
}

TEST_F(SchoolAuthenticationTest, SignUpAndThePhoneCheck) {
    // Unknown to the server until the CreateUser call below, so the check changes from false to
    // true.
    const std::string phone = "09128889999";
    EXPECT_TRUE(Await(service->CheckPhoneNumber(kPhone)));
    EXPECT_FALSE(Await(service->CheckPhoneNumber(phone)));

    Await(service->CreateUser(CreateUserDto{phone, "مینا", UserGender::female, "کرج", "هشتم", "شاهد"}));

    EXPECT_TRUE(Await(service->CheckPhoneNumber(phone)));
    EXPECT_EQ(server().RequestsTo("/users").back().Json()["gender"], 1)
        << "the gender goes out as its number";
    // Signing up does not sign in: no token is installed.
    EXPECT_FALSE(handler->HasAccessToken());
    // The same phone a second time, and then a closed connection: CreateUser completes in both
    // cases.
    Await(service->CreateUser(CreateUserDto{phone, "مینا", UserGender::female, "کرج", "هشتم", "شاهد"}));
    server().Script("POST", "/users", ScriptedReply::Close());
    Await(service->CreateUser(CreateUserDto{phone, "مینا", UserGender::female, "کرج", "هشتم", "شاهد"}));
    server().Script("POST", "/users/check", ScriptedReply::Close());
    // The phone check owes its caller an answer, so a closed connection is a failure here.
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(service->CheckPhoneNumber(phone)));
}

TEST(ProfileDateTimeTest, ReadsIsoDatesAndTimes) {
    // Fixes the local offset at 210 minutes, +03:30, so the expected texts do not depend on the
    // machine's zone.
    engine::Time::SetNowSource([] { return engine::DateTime::FromUnixTime(1.7e9, 210); });
    // Texts without a zone keep their clock time. Those with one are moved to +03:30: 05:00 at
    // +05:00 is 00:00 UTC, which gives 03:30, and 05:00 at -0130 is 06:30 UTC, which gives 10:00.
    const struct {
        const char* text;
        const char* local;  // as ToIsoString writes it, or "" when refused
    } cases[] = {
        {"2006-09-06", "2006-09-06T00:00:00"},
        {"2006-09-06T08:15", "2006-09-06T08:15:00"},
        {"2006-09-06 08:15:30.25", "2006-09-06T08:15:30.25"},
        {"2006-09-05T20:30:00Z", "2006-09-06T00:00:00+03:30"},
        {"2006-09-05T20:30:00.000Z", "2006-09-06T00:00:00+03:30"},
        {"2006-09-06T05:00:00+05:00", "2006-09-06T03:30:00+03:30"},
        {"2006-09-06T05:00:00-0130", "2006-09-06T10:00:00+03:30"},
        {"", ""},
        {"2006-9-6", ""},
        {"2006-02-30", ""},
        {"2006-09-06T25:00", ""},
        {"2006-09-06T08:15:00+5", ""},
        {"2006-09-06T08:15:00.", ""},
        {"2006-09-06x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = ParseProfileDateTime(c.text);
        // A refused text is compared as "", matching the table's empty entries.
        EXPECT_EQ(parsed ? parsed->ToIsoString() : "", c.local);
    }
}

}  // namespace
}  // namespace lab
