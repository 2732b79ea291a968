/*
 * Checks the comment client from the outside: the call returns nothing, so the tests run frames
 * and look at the server's requests or the log.
 */
#include "services/submit_comment/submit_comment_imp.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "services/testing/client_test.h"
#include "standin/course_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class SubmitCommentImpTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        service = std::make_shared<SubmitCommentImp>();
    }

    // Uses "at least", so an extra request does not make the wait run out; the checks that follow
    // look at the last request.
    bool RunUntilSent(std::size_t count) {
        return RunUntil([&] { return server().RequestCount() >= count; }, 20.0);
    }

    std::shared_ptr<SubmitCommentImp> service;
};

TEST_F(SubmitCommentImpTest, TheCommentAndItsStarsArePostedToTheMissionOfTheExperiment) {
    // No frame has run between this call and the next check, so a request counted there would mean
    // the call had waited.
    service->SubmitComment("A", "آزمایش خوبی بود", 4);
    EXPECT_EQ(server().RequestCount(), 0u) << "the call returns before anything is sent";
    ASSERT_TRUE(RunUntilSent(1));

    const auto request = *server().LastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/experiments-v2/A/1/mission/comment");
    EXPECT_EQ(request.Json(), (nlohmann::json{{"comment_text", "آزمایش خوبی بود"}, {"star", 4}}));
    EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + kToken);
    // The request is recorded before its route runs, so wait for the route's answer.
    ASSERT_TRUE(RunUntil([&] { return server().Store().Count(standin::CommentsTable) == 1u; }));
}

// The slashes become %2F and the question mark %3F, while the dots stay as they are. Unescaped,
// the id would add segments and start a query.
TEST_F(SubmitCommentImpTest, AnIdThatHoldsPathCharactersStaysOneSegment) {
    service->SubmitComment("A/../x?y", "متن", 5);
    ASSERT_TRUE(RunUntilSent(1));
    EXPECT_EQ(server().LastRequest()->target, "/experiments-v2/A%2F..%2Fx%3Fy/1/mission/comment");
}

TEST_F(SubmitCommentImpTest, AFailedSendReachesOnlyTheLog) {
    const std::pair<ScriptedReply, const char*> cases[] = {
        {ScriptedReply::Json(500, {{"message", "down"}}),
         "comment for experiment A was answered with status 500"},
        {ScriptedReply::Close(), "comment for experiment A got no answer"},
    };
    for (const auto& [reply, warning] : cases) {
        SCOPED_TRACE(warning);
        // A fresh capture for each case keeps the first warning out of the second count.
        engine::LogCapture log;
        server().ClearScripts();
        // Not limited to one answer: a connection closed on reuse is tried once more.
        server().Script("POST", "/experiments-v2/{id}/{version}/mission/comment", reply);
        service->SubmitComment("A", "متن", 3);
        // Waits for any warning, so a wrong text fails at the next check instead of using up the
        // twenty seconds.
        ASSERT_TRUE(RunUntil([&] { return log.Count(engine::LogLevel::Warning) > 0; }, 20.0));
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, warning), 1u);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

}  // namespace
}  // namespace lab
