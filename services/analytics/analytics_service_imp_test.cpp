#include "services/analytics/analytics_service_imp.h"

#include <gtest/gtest.h>

#include <chrono>

#include "services/multi_grade/multi_grade_service_imp.h"
#include "services/testing/client_test.h"
#include "standin/small_client_routes.h"

namespace lab {
namespace {

using namespace std::chrono_literals;
using standin::ScriptedReply;

class SmallUploadsTest : public testing::ClientTest {};

TEST_F(SmallUploadsTest, AnAnalyticsRecordIsPostedWithoutWaitingForTheAnswer) {
    server().Script("POST", "/user-interactions", ScriptedReply::Delay(300ms));
    AnalyticsServiceImp service(handler);
    const engine::Json record = {{"timeInMode", 42.5},
                                 {"activeButtonPanel", engine::Json::array({1, 2})},
                                 {"countToggleArAndRotate", 3},
                                 {"goalPanelData", engine::Json::array()},
                                 {"cameraMovement", engine::Json::object()},
                                 {"questStatusList", engine::Json::array()}};
    service.SendAnalyticsEvent(record);
    EXPECT_EQ(server().RequestCount(), 0u) << "the call returned before anything was sent";

    ASSERT_TRUE(RunUntil([&] { return server().Store().Count(standin::UserInteractionsTable) == 1; }));
    const auto kept = server().Store().GetJson(standin::UserInteractionsTable, "1");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["userId"], kUserId);
    // Parsing the expected text again gives it nlohmann's sorted keys, so a different member order
    // in engine::Json cannot fail the comparison.
    EXPECT_EQ((*kept)["record"].dump(), nlohmann::json::parse(record.dump()).dump());
    EXPECT_EQ(server().LastRequest()->method, "POST");
}

TEST_F(SmallUploadsTest, AFailedUploadOnlyReachesTheLog) {
    server().Script("POST", "/user-interactions", ScriptedReply::Json(500, {{"message", "down"}}));
    AnalyticsServiceImp service(handler);
    service.SendAnalyticsEvent({{"timeInMode", 1}});
    ASSERT_TRUE(RunUntil([&] { return log().Count(engine::LogLevel::Warning, "analytics") > 0; }));
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "interaction analytics upload was answered with status 500"),
        1u);
    // The extra steps give a second attempt time to show up before the requests are counted.
    Step(5);
    EXPECT_EQ(server().RequestsTo("/user-interactions").size(), 1u) << "not tried again";
}

TEST_F(SmallUploadsTest, TheDefaultGradeIsSetOnlyBy200) {
    MultiGradeServiceImp service(handler);
    EXPECT_TRUE(Await(service.SetDegree("هفتم")));
    EXPECT_EQ(server().LastRequest()->method, "PUT");
    EXPECT_EQ(server().LastRequest()->target, "/users/me/default-degree");
    EXPECT_EQ(server().LastRequest()->Json(), (nlohmann::json{{"defaultDegree", "هفتم"}}));
    EXPECT_EQ(server().Store().Get(standin::DefaultDegreesTable, kUserId), "هفتم");

    // 201 and 204 are in the list to show that a test for the whole 2xx range would be wrong here.
    for (int status : {201, 204, 300, 400, 500}) {
        SCOPED_TRACE(status);
        server().ClearScripts();
        server().Script("PUT", "/users/me/default-degree", ScriptedReply::Json(status, {{"message", "m"}}));
        EXPECT_FALSE(Await(service.SetDegree("هشتم")));
    }
    server().ClearScripts();
    // A closed connection makes the task throw instead of yielding false, so callers have two
    // kinds of failure to handle.
    server().Script("PUT", "/users/me/default-degree", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service.SetDegree("نهم"))) << "no answer";
}

}  // namespace
}  // namespace lab
