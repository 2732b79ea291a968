/*
 * Drives the referral client against the test server and checks both its verdicts and its log
 * lines. Calls without a script get the server's own answer for the path; the table rows replace
 * that answer one at a time. Failures are read off the task, because a faulted check is a
 * different result from false.
 */
#include "services/referral_code/referral_code_service.h"

#include <gtest/gtest.h>

#include "services/auth/account_test_fixture.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class ReferralCodeServiceTest : public testing::AccountTest {
  protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The client is built directly on the fixture's handler, so the base SetUp has to run
        // first.
        service = std::make_shared<ReferralCodeServiceImp>(handler);
    }
    std::shared_ptr<ReferralCodeServiceImp> service;
};

TEST_F(ReferralCodeServiceTest, AKnownCodeChecksTrue) {
    EXPECT_TRUE(Await(service->CheckReferralCode(ReferralCodeModel{"LAB20002"})));
    EXPECT_FALSE(Await(service->CheckReferralCode(ReferralCodeModel{"LAB00000"})));
    // The last request is the second check, so its body carries the second code.
    EXPECT_EQ(server().LastRequest()->Json(), (nlohmann::json{{"referralCode", "LAB00000"}}));
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "response CheckReferal Code false"), 1u);
}

TEST_F(ReferralCodeServiceTest, TheCheckReadsTheReplyAsText) {
    // The 201 row passes because success is not limited to 200. The 502 row shows that the body of
    // a refusal is not parsed: HTML would otherwise fault the task instead of giving false.
    const struct {
        const char* why;
        ScriptedReply reply;
        bool valid;
    } cases[] = {
        {"bare true", ScriptedReply::Bytes(200, "true", "application/json"), true},
        {"bare false", ScriptedReply::Bytes(200, "false", "application/json"), false},
        {"quoted false", ScriptedReply::Bytes(200, "\"false\"", "application/json"), false},
        {"another text", ScriptedReply::Bytes(200, "\"valid\"", "application/json"), true},
        {"a number", ScriptedReply::Bytes(201, "1", "application/json"), true},
        {"a refused check, whatever its text", ScriptedReply::Bytes(404, "\"not found\"", "application/json"),
         false},
        {"a refused check that is not JSON", ScriptedReply::Bytes(502, "<html/>", "text/html"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Drops the previous row's reply so that it cannot answer this one.
        server().ClearScripts();
        server().Script("POST", "/users/check/referral-code", c.reply);
        EXPECT_EQ(Await(service->CheckReferralCode(ReferralCodeModel{"LAB1"})), c.valid);
    }
    // These replies have no verdict at all, so they must fault and not count as an invalid code.
    const struct {
        const char* why;
        ScriptedReply reply;
    } failures[] = {
        {"an object", ScriptedReply::Json(200, {{"valid", true}})},
        {"not JSON", ScriptedReply::Bytes(200, "yes", "text/plain")},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.why);
        server().ClearScripts();
        server().Script("POST", "/users/check/referral-code", f.reply);
        auto task = service->CheckReferralCode(ReferralCodeModel{"LAB1"});
        // Stops the test if the task is still pending, since its outcome could not be judged yet.
        ASSERT_TRUE(RunUntilDone(task));
        EXPECT_TRUE(task.IsFaulted());
    }
}

TEST_F(ReferralCodeServiceTest, SendingACodeLogsTheStatusName) {
    Await(service->SendReferralCode(ReferralCodeModel{"LAB20002"}));
    // Has to match the logged text letter for letter, spelling included.
    EXPECT_EQ(log().Count(engine::LogLevel::Info, "response Refferal Code OK"), 1u);
    // Scripted after the first send, so the closed connection affects only the second one.
    server().Script("POST", "/users/check/referral-code", ScriptedReply::Close());
    EXPECT_TRUE(AwaitFailure<NoAnswerError>(service->SendReferralCode(ReferralCodeModel{"LAB20002"})));
}

}  // namespace
}  // namespace lab
