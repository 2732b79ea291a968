#include "services/auth/auth_service_imp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/auth/account_test_fixture.h"
#include "services/b2c_user_authentication/authentication_service.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class AuthServiceTest : public testing::AccountTest {
  protected:
    // The base set-up has to run first, since it fills in the handler and data store that both
    // clients are built on.
    void SetUp() override {
        AccountTest::SetUp();
        auth = std::make_shared<AuthServiceImp>(dataManager);
        consumer = std::make_shared<b2c::AuthenticationService>(handler, dataManager);
    }

    // Asks for a new code on every call, because a code is spent by its first successful login.
    // The device is whichever identifier SystemInfo holds at that moment.
    std::shared_ptr<LoginResponse> SignIn(const std::string& phone) {
        const std::string code = NewCode(phone);
        auto login = Await(auth->Login(phone, code));
        if (login) {
            Remember(login->AccessToken);
            Remember(login->RefreshToken);
        }
        return login;
    }

    std::shared_ptr<AuthServiceImp> auth;
    std::shared_ptr<b2c::AuthenticationService> consumer;
};

const std::string kSchoolPhone(standin::SeededSchoolPhone);
const std::string kConsumerPhone(standin::SeededConsumerPhone);

TEST_F(AuthServiceTest, BothVariantsLogInWithACodeAndInstallTheToken) {
    using LoginCall = std::function<engine::Task<std::shared_ptr<LoginResponse>>(std::string, std::string)>;
    // Both logins are wrapped in one call type so that the same checks run on each. The phones
    // differ because each variant signs in with its own seeded account.
    const std::vector<std::tuple<const char*, std::string, LoginCall>> variants = {
        {"school AuthService", kSchoolPhone, [&](std::string p, std::string c) { return auth->Login(p, c); }},
        {"consumer client", kConsumerPhone,
         [&](std::string p, std::string c) { return consumer->Login(p, c); }},
    };
    for (const auto& [name, phone, login] : variants) {
        SCOPED_TRACE(name);
        // The pipeline is shared, so the token from the first round would otherwise let the second
        // round pass without installing its own.
        handler->RemoveAccessToken();
        EXPECT_FALSE(AcceptsToken());

        auto reply = Await(login(phone, NewCode(phone)));

        ASSERT_TRUE(reply);
        Remember(reply->AccessToken);
        Remember(reply->RefreshToken);
        EXPECT_FALSE(reply->AccessToken.empty());
        EXPECT_FALSE(reply->RefreshToken.empty());
        EXPECT_EQ(reply->User.PhoneNumber, phone);
        EXPECT_FALSE(reply->User.Id.empty());
        EXPECT_TRUE(AcceptsToken()) << "the issued token goes with the next protected call";
        // The last login request is the one just made. The caller passed only phone and code, so
        // the device id in the body was added by the client.
        const auto sent = server().RequestsTo("/auth/login").back().Json();
        EXPECT_EQ(sent["deviceUuid"], kDevice);
        EXPECT_EQ(sent["phoneNumber"], phone);
    }
}

// The exception's text is the body's message where there is one, and otherwise the name of the
// status: the 502 page gives "BadGateway" and the 400 with only an "error" member gives
// "BadRequest".
TEST_F(AuthServiceTest, ARefusedLoginRaisesLoginExceptionWithTheStatusWhateverTheBody) {
    struct Case {
        const char* why;
        ScriptedReply reply;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"bound to another device",
         ScriptedReply::Json(409, {{"message", "این حساب به دستگاه دیگری متصل است"}}), 409,
         "این حساب به دستگاه دیگری متصل است"},
        {"300 passes the pipeline but not the login", ScriptedReply::Json(300, {{"message", "moved"}}), 300,
         "moved"},
        {"a proxy page", ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html"), 502,
         "BadGateway"},
        {"an empty body", ScriptedReply::Bytes(401, "", "application/json"), 401, "Unauthorized"},
        {"JSON without a message", ScriptedReply::Json(400, {{"error", "x"}}), 400, "BadRequest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        server().ClearScripts();
        server().Script("POST", "/auth/login", c.reply);

        auto error = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, "12345"));

        ASSERT_TRUE(error);
        EXPECT_EQ(error->ErrorCode(), c.status);
        EXPECT_EQ(std::string(error->what()), c.message);
        EXPECT_FALSE(handler->HasAccessToken());
    }
}

// Covers two different outcomes: a 200 with an empty access token still returns the parsed reply
// but leaves the pipeline without a token, while a closed connection throws.
TEST_F(AuthServiceTest, ALoginWithoutAnswerOrTokenInstallsNothing) {
    server().Script(
        "POST", "/auth/login",
        ScriptedReply::Json(200, {{"accessToken", ""}, {"refreshToken", "RT-x"}, {"user", {{"id", "u-1"}}}}));
    auto reply = Await(auth->Login(kSchoolPhone, "12345"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->User.Id, "u-1");
    EXPECT_FALSE(handler->HasAccessToken());

    // The newer script takes over the route although the earlier one was not cleared.
    server().Script("POST", "/auth/login", ScriptedReply::Close());
    auto error = AwaitFailure<NoAnswerError>(auth->Login(kSchoolPhone, "12345"));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "no answer to POST /auth/login");
}

TEST_F(AuthServiceTest, TheStandInRefusesASpentExpiredOrOverTriedCode) {
    // Spent: a code signs in once.
    const std::string spent = NewCode(kSchoolPhone);
    // The first login has to succeed for the second to prove anything: it is what spends the code.
    Remember(Await(auth->Login(kSchoolPhone, spent))->AccessToken);
    auto reused = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, spent));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->ErrorCode(), 401);

    // Expired: ten minutes after it was issued.
    const std::string late = NewCode(kSchoolPhone);
    standin::ExpireOneTimeCode(server().Store(), kSchoolPhone);
    auto expired = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, late));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->ErrorCode(), 401);
    EXPECT_EQ(std::string(expired->what()), "کد تأیید منقضی شده است؛ کد تازه بخواهید");

    // Over-tried: four wrong tries leave the code usable, the fifth ends it.
    const std::string right = NewCode(kSchoolPhone);
    // Shifts each digit by one, so 12345 becomes 23456 and 9 wraps to 0; the result can never
    // equal the right code.
    const std::string wrong = testing::WrongCode(right);
    // With a limit of five, attempts 1 to 4 get the "wrong code" text and attempt 5 gets the "ask
    // for a new one" text. The status is 401 throughout, so only the message tells them apart.
    for (int attempt = 1; attempt <= standin::OneTimeCodeWrongTries; ++attempt) {
        auto refused = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, wrong));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->ErrorCode(), 401);
        EXPECT_EQ(std::string(refused->what()), attempt < standin::OneTimeCodeWrongTries
                                                    ? "کد تأیید اشتباه است"
                                                    : "کد تأیید چند بار اشتباه وارد شد؛ کد تازه بخواهید");
    }
    auto gone = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, right));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->ErrorCode(), 401) << "the right code no longer helps: a new one is needed";
    EXPECT_TRUE(SignIn(kSchoolPhone)) << "a new code works";
}

TEST_F(AuthServiceTest, AnAccountBoundToAnotherDeviceIsReleasedWithACode) {
    auto first = SignIn(kSchoolPhone);
    ASSERT_TRUE(first);

    // Login sends the identifier held by SystemInfo, so changing it makes the following calls come
    // from a second device while the account is still bound to the first.
    engine::SystemInfo::SetDeviceUniqueIdentifier(kOtherDevice);
    auto refused = AwaitFailure<LoginException>(auth->Login(kSchoolPhone, NewCode(kSchoolPhone)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ErrorCode(), 409);

    EXPECT_EQ(Await(auth->RemoveUUIDPhone(RemoveUUID{kSchoolPhone, kOtherDevice})), 204);
    // Reads the newest Info line, so it must stay directly after the call it checks.
    EXPECT_EQ(log().Texts(engine::LogLevel::Info).back(), "204") << "the first step logs its status number";
    EXPECT_EQ(Await(auth->RemoveUUIDPhone(RemoveUUID{"09120000000", kOtherDevice})), 404);

    const std::string code = NewCode(kSchoolPhone);
    const std::string wrong = testing::WrongCode(code);
    // One wrong try is within the limit, so the same right code still works on the next call.
    EXPECT_EQ(Await(auth->RemoveUUIDOTP(RemoveUUIDWithOTP{kSchoolPhone, kOtherDevice, wrong})), 401);
    EXPECT_EQ(Await(auth->RemoveUUIDOTP(RemoveUUIDWithOTP{kSchoolPhone, kOtherDevice, code})), 200);

    // The old device's session ends with the move.
    handler->SetAccessToken(first->AccessToken);
    EXPECT_FALSE(AcceptsToken());
    // The renewal is tried with the original device id, so the 401 comes from the ended session
    // and not from a device mismatch.
    EXPECT_EQ(Await(auth->RefreshToken(RefreshTokenDto{first->RefreshToken, kDevice}))->StatusCode, 401);
    EXPECT_TRUE(SignIn(kSchoolPhone)) << "this device signs in now";
}

TEST_F(AuthServiceTest, ARenewalRotatesTheRefreshTokenAndStoresTheNewOne) {
    auto login = SignIn(kSchoolPhone);
    ASSERT_TRUE(login);

    auto renewed = Await(auth->RefreshToken(RefreshTokenDto{login->RefreshToken, kDevice}));

    ASSERT_TRUE(renewed);
    Remember(renewed->AccessToken);
    Remember(renewed->RefreshToken);
    EXPECT_EQ(renewed->StatusCode, 201) << "the transport status, the body has no statusCode";
    EXPECT_FALSE(renewed->AccessToken.empty());
    EXPECT_NE(renewed->RefreshToken, login->RefreshToken);
    // The client itself writes the rotated token to the store; the test never sets it.
    EXPECT_EQ(dataManager->GetValue<lab::RefreshToken>().Text(), renewed->RefreshToken);

    // Each row breaks one thing: the first uses a token already exchanged, the second pairs the
    // valid token with a wrong device, the third uses a token that was never issued.
    const struct {
        const char* why;
        RefreshTokenDto dto;
    } refusals[] = {
        {"the spent token", {login->RefreshToken, kDevice}},
        {"another device", {renewed->RefreshToken, kOtherDevice}},
        {"an unknown token", {"RT-unknown", kDevice}},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.why);
        auto reply = Await(auth->RefreshToken(r.dto));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->StatusCode, 401);
        EXPECT_TRUE(reply->AccessToken.empty());
        EXPECT_FALSE(reply->RawResponse.empty()) << "the reply comes back as it came";
    }
    // Expiry comes after the table above, because an expired token would be refused from any
    // device and the "another device" row would no longer prove its point.
    standin::ExpireRefreshToken(server().Store(), renewed->RefreshToken);
    EXPECT_EQ(Await(auth->RefreshToken(RefreshTokenDto{renewed->RefreshToken, kDevice}))->StatusCode, 401);
    EXPECT_EQ(dataManager->GetValue<lab::RefreshToken>().Text(), renewed->RefreshToken)
        << "a refused renewal stores nothing";
}

// A body's statusCode wins over the transport status: HTTP 200 with 201 in the body reads as 201,
// while a body without one reads as the HTTP status. A success status without a non-empty access
// token gives null, and its refresh token is not stored.
TEST_F(AuthServiceTest, ARenewalReadsAsTheHttpStatusAndNeedsAnAccessToken) {
    struct Case {
        const char* why;
        ScriptedReply reply;
        bool isNull;
        // Compared only when a reply came back, so the 0 in the null rows is just a filler.
        int status;
        // What the store should hold afterwards; an empty text means that nothing was written.
        std::string storedRefresh;
    };
    const std::vector<Case> cases = {
        {"no answer", ScriptedReply::Close(), true, 0, ""},
        {"renewed", ScriptedReply::Json(200, {{"accessToken", "AT-new"}, {"refreshToken", "RT-new"}}), false,
         200, "RT-new"},
        {"renewed without rotation", ScriptedReply::Json(200, {{"accessToken", "AT-new"}}), false, 200, ""},
        {"the body's own statusCode",
         ScriptedReply::Json(200, {{"statusCode", 201}, {"accessToken", "AT-b"}}), false, 201, ""},
        {"a 500 with a JSON body is no renewal", ScriptedReply::Json(500, {{"message", "down"}}), false, 500,
         ""},
        {"a 400", ScriptedReply::Json(400, {{"message", "bad"}}), false, 400, ""},
        {"renewed without a token counts as no reply", ScriptedReply::Json(200, {{"refreshToken", "RT-x"}}),
         true, 0, ""},
        {"an empty token too", ScriptedReply::Json(201, {{"accessToken", ""}}), true, 0, ""},
    };
    // These tokens are made up in the scripts, so they are registered by hand for the log check at
    // the end.
    for (const char* token : {"AT-new", "RT-new", "AT-b", "RT-x"}) Remember(token);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Without this, the "RT-new" stored by the second row would still be there for the rows
        // that expect an empty store.
        dataManager->RemoveValue<lab::RefreshToken>();
        server().ClearScripts();
        server().Script("POST", "/auth/refresh", c.reply);

        auto reply = Await(auth->RefreshToken(RefreshTokenDto{"RT-old", kDevice}));

        EXPECT_EQ(reply == nullptr, c.isNull);
        if (reply) {
            EXPECT_EQ(reply->StatusCode, c.status);
        }
        EXPECT_EQ(dataManager->GetValue<lab::RefreshToken>().Text(), c.storedRefresh);
    }
    server().ClearScripts();
    server().Script("POST", "/auth/refresh", ScriptedReply::Bytes(500, "<html>down</html>", "text/html"));
    // Differs from login, where an HTML page still ends in a LoginException with its status: here
    // the parse error itself reaches the caller.
    EXPECT_TRUE(AwaitFailure<engine::JsonParseError>(auth->RefreshToken(RefreshTokenDto{"RT-old", kDevice})))
        << "a body that is not JSON fails the renewal";
}

TEST_F(AuthServiceTest, LogOutClearsTheStoreAndTokenOnlyWhenTheServerAccepts) {
    auto login = SignIn(kSchoolPhone);
    ASSERT_TRUE(login);
    // Puts known values in the store so that keeping them after a refusal and losing them after
    // success can both be seen.
    dataManager->SetValue<AccessToken>(login->AccessToken);
    dataManager->SetValue<UserId>("u-school-1");

    // Refusal and lost connection are tried before the accepted logout, since both must leave the
    // token in place and the last one removes it.
    server().Script("DELETE", "/users/logout",
                    ScriptedReply::Json(401, {{"message", "unauthorized"}}).Times(1));
    EXPECT_FALSE(Await(auth->LogOut()));
    EXPECT_TRUE(handler->HasAccessToken());
    EXPECT_EQ(dataManager->GetValue<AccessToken>().Text(), login->AccessToken);

    // The client retries once on a connection that died, so the script closes every one.
    server().Script("DELETE", "/users/logout", ScriptedReply::Close());
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(auth->LogOut()));
    EXPECT_TRUE(handler->HasAccessToken());
    server().ClearScripts();

    EXPECT_TRUE(Await(auth->LogOut()));
    EXPECT_FALSE(handler->HasAccessToken());
    EXPECT_EQ(dataManager->GetValue<AccessToken>().Text(), "");
    EXPECT_EQ(dataManager->GetValue<UserId>().Text(), "");
    // Puts the old token back on purpose: a refusal now shows that the server dropped the session,
    // not merely that the client forgot its token.
    handler->SetAccessToken(login->AccessToken);
    EXPECT_FALSE(AcceptsToken()) << "the server ended the session";
}

}  // namespace
}  // namespace lab
