/*
 * Runs the permission service against a scripted server and a data store kept in a temporary
 * folder. A restart builds a new store from that same folder, so only what was really persisted
 * carries over between checks. The tests set the device's permissions, run a check, and then
 * compare two things: the reports the server has received and the names the store remembers.
 */
#include "infrastructure/config/permission_service_android.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/device/permissions.h"
#include "engine/testing/test_support.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/http/http_client_request.h"
#include "infrastructure/register_data_fields.h"
#include "standin/config_routes.h"
#include "testing/net_test.h"

namespace lab {
namespace {

using engine::Permissions;
using standin::ScriptedReply;
using Names = std::vector<std::string>;

class PermissionServiceAndroidTest : public lab::testing::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        standin::RegisterConfigRoutes(server);
        // Ties the reports to user U1, whose row in the server's store is read back in the first
        // test.
        server.AddToken("AT-1", "U1");
        handler = std::make_shared<HttpClientRequest>(server.BaseUrl());
        handler->SetAccessToken("AT-1");
        // Comes last because it hands the handler to the new service.
        Restart();
    }

    // A new start of the app: the data store restored from its folder, a new service.
    void Restart() {
        dataManager = std::make_shared<DataManager>(
            RegisterDataFields(DataFieldStorage::InFolder(folder.Path())).GetData());
        service = std::make_shared<PermissionServiceAndroid>(dataManager, handler);
    }
    // Returns void because ASSERT_TRUE can only be used in such a function; on failure it leaves
    // this helper, not the calling test.
    void Check() {
        auto task = service->CheckPermissionChanged();
        ASSERT_TRUE(RunUntilDone(task));
        task.Result();
    }
    static void Grant(bool camera, bool notifications) {
        Permissions::SetGranted(Permissions::Camera, camera);
        Permissions::SetNotificationsEnabled(notifications);
    }
    Names Have() { return *dataManager->GetValue<PermissionHave>().Value; }
    std::vector<nlohmann::json> Reports() const {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : server.RequestsTo("/users/device-permission"))
            bodies.push_back(request.Json());
        return bodies;
    }
    // Notifications come first here, the reverse of Grant and SendPermission: Body(true, false)
    // means notifications on and camera off.
    static nlohmann::json Body(bool notif, bool cam) {
        return {{"notificationApp", notif}, {"cameraApp", cam}};
    }

    // Declared before the data store, so it is destroyed after it.
    engine::testing::TempDir folder;
    std::shared_ptr<HttpClientRequest> handler;
    std::shared_ptr<DataManager> dataManager;
    std::shared_ptr<PermissionServiceAndroid> service;
};

TEST_F(PermissionServiceAndroidTest, ReportsOnlyChangesAndRemembersWhatWasAccepted) {
    struct Step {
        const char* why;
        bool camera;
        bool notifications;
        std::vector<nlohmann::json> reports;  // all reports so far
        Names have;
    };
    // The rows build on each other, since each starts from the names the previous one stored. In
    // the fourth, both names are stored and the camera is now off, so one report is added and only
    // "notificationApp" remains.
    const Step steps[] = {
        {"nothing granted on a first start: nothing to tell", false, false, {}, {}},
        {"both granted", true, true, {Body(true, true)}, {"cameraApp", "notificationApp"}},
        {"the next start with the same answers",
         true,
         true,
         {Body(true, true)},
         {"cameraApp", "notificationApp"}},
        {"camera revoked", false, true, {Body(true, true), Body(true, false)}, {"notificationApp"}},
        {"notifications off, camera back",
         true,
         false,
         {Body(true, true), Body(true, false), Body(false, true)},
         {"cameraApp"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        Grant(step.camera, step.notifications);
        Restart();
        Check();
        EXPECT_EQ(Reports(), step.reports);
        EXPECT_EQ(Have(), step.have);
    }
    // The server ends up with the last report alone: notifications off, camera on.
    EXPECT_EQ(server.Store().GetJson(standin::DevicePermissionsTable, "U1"), Body(false, true));
}

TEST_F(PermissionServiceAndroidTest, LogsTheCurrentAndLastValues) {
    Grant(true, false);
    // Must exist before the check runs in order to catch its lines. The texts are matched
    // literally, spelling and double spaces included.
    engine::LogCapture log;
    Check();
    EXPECT_TRUE(log.Contains("CameraPermission   Now: True last : False "));
    EXPECT_TRUE(log.Contains("NotifPermision   Now: False last : False "));
}

TEST_F(PermissionServiceAndroidTest, AReportThatIsNotAcceptedIsSentAgainNextStart) {
    struct Case {
        const char* why;
        ScriptedReply reply;
    };
    const Case cases[] = {
        {"server error", ScriptedReply::Json(500, {{"message", "down"}})},
        {"300 is success to the pipeline but not an accepted report", ScriptedReply::Json(300, {})},
    };
    Grant(true, true);
    // Runs through the whole test, as the request log is not cleared: 1 and 2 after the two
    // refused reports, still 2 while offline, 3 once the network is back.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server.Script("POST", "/users/device-permission", ScriptedReply(c.reply).Times(1));
        Restart();
        Check();
        EXPECT_EQ(Reports().size(), ++sent);
        // Nothing is remembered, so the next restart sees the same difference and sends again.
        EXPECT_EQ(Have(), Names{});
    }

    // No answer: offline in a start scene the report is tried and nothing comes back.
    engine::SceneManager::LoadScene("SplashScreen", [](engine::Scene&) {});
    engine::Runtime::Get().Step();
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    Restart();
    Check();
    // The offline attempt never reaches the server.
    EXPECT_EQ(Reports().size(), sent);
    EXPECT_EQ(Have(), Names{});

    engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    Restart();
    Check();
    EXPECT_EQ(Reports().size(), ++sent);
    EXPECT_EQ(Have(), (Names{"cameraApp", "notificationApp"}));
}

TEST_F(PermissionServiceAndroidTest, AFailedPermissionQueryEndsWithAnErrorAndSendsNothing) {
    Permissions::SetPermissionQuery(Permissions::Camera, [] { return std::optional<bool>(); });
    // Makes sure there is a change to report: without the failed camera query this check would
    // send one.
    Permissions::SetNotificationsEnabled(true);
    auto task = service->CheckPermissionChanged();
    RunUntilDone(task);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Have(), Names{});
}

TEST_F(PermissionServiceAndroidTest, SendPermissionTellsWhetherTheReportWasAccepted) {
    auto accepted = service->SendPermission(true, false);
    ASSERT_TRUE(RunUntilDone(accepted));
    EXPECT_TRUE(accepted.Result());
    // The camera-first arguments (true, false) arrive as notifications off and camera on.
    EXPECT_EQ(Reports().back(), Body(false, true));

    // The refusal comes back as false, not as a fault.
    handler->RemoveAccessToken();
    auto refused = service->SendPermission(true, false);
    ASSERT_TRUE(RunUntilDone(refused));
    EXPECT_FALSE(refused.Result()) << "401 without the bearer token";
}

}  // namespace
}  // namespace lab
