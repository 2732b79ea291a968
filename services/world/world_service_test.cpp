/*
 * Tests the world lists from the installer through to the parsed models, against the server's own
 * routes and against scripted replies. The first test checks paths and contents, the second which
 * bodies count as a list.
 */
#include "services/world/world_service.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "services/client_support/signed_in_client_test.h"
#include "services/world/world_service_installer.h"
#include "standin/world_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class WorldServiceTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        // The installer looks up its two dependencies immediately, so it runs after the base
        // fixture has been set up.
        SignedInClientTest::SetUp();
        WorldServiceInstaller().InstallerService();
        service = ServiceLocator::FindService<IWorldService>();
        ASSERT_TRUE(service);
    }

    std::shared_ptr<IWorldService> service;
};

TEST_F(WorldServiceTest, BothListsAreReadWithTheirExperiments) {
    // Stored before the request, so the 60 must come back in the pendulum entry, the third
    // experiment of the first world.
    standin::SetExperimentProgress(server().Store(), kUserId, standin::PendulumExperimentId, 60);
    // Created before the call so that the line logged while parsing is captured.
    engine::LogCapture lines;

    const auto worlds = Await(service->GetWorld());

    ASSERT_TRUE(worlds);
    EXPECT_EQ(server().LastRequest()->target, "/world");
    ASSERT_EQ(worlds->Worlds.size(), 5u);
    const ExperienceItem& motion = worlds->Worlds[0];
    EXPECT_EQ(motion.Id, "world-motion");
    EXPECT_EQ(motion.Slug, "دنیای حرکت");
    EXPECT_EQ(motion.Diamond, 0) << "a free world";
    EXPECT_FALSE(motion.isSchool) << "the server never sends it";
    EXPECT_TRUE(worlds->Worlds[1].Lock);
    ASSERT_EQ(motion.ExperimentsData.size(), 4u);
    EXPECT_EQ(motion.ExperimentsData[0].UniqueName, "Tutorial3D");
    const ExperimentItem& pendulum = motion.ExperimentsData[2];
    EXPECT_EQ(pendulum.Id, standin::PendulumExperimentId);
    EXPECT_EQ(pendulum.CourseName, "فیزیک");
    EXPECT_EQ(pendulum.Progress, 60);
    EXPECT_EQ(pendulum.Rewards.Missions.size(), 3u);
    EXPECT_EQ(pendulum.Rewards.Report.TeacherCoin, 20);
    EXPECT_EQ(worlds->StatusCode, 0) << "built around the list, not the answer";
    EXPECT_TRUE(worlds->RawResponse.empty());
    EXPECT_EQ(lines.Count(engine::LogLevel::Info, "parseData ===== [{\"id\":\"world-motion\""), 1u);

    const auto school = Await(service->GetWorldSchool());
    EXPECT_EQ(server().LastRequest()->target, "/world/school");
    ASSERT_EQ(school->Worlds.size(), 1u);
    EXPECT_EQ(school->Worlds[0].ExperimentsData[0].Id, standin::SchoolLensExperimentId);
}

TEST_F(WorldServiceTest, AnEmptyArrayIsAnEmptyListAndAnythingElseFails) {
    // Scripted for one request; zero worlds is a valid answer and must not be taken for a failure.
    server().Script("GET", "/world", ScriptedReply::Json(200, nlohmann::json::array()).Times(1));
    const auto empty = Await(service->GetWorld());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Worlds.empty());

    // The first row wraps the list in an object, which is not the bare array expected. The 500 and
    // 502 rows fail because of their bodies, as the client does not look at the status.
    const std::pair<const char*, ScriptedReply> failures[] = {
        {"an object", ScriptedReply::Json(200, {{"worlds", nlohmann::json::array()}})},
        {"an error object", ScriptedReply::Json(500, {{"message", "down"}})},
        {"a page", ScriptedReply::Bytes(502, "<html>bad gateway</html>", "text/html")},
        {"no answer", ScriptedReply::Close()},
    };
    for (const auto& [what, reply] : failures) {
        SCOPED_TRACE(what);
        server().Script("GET", "/world/school", reply);
        EXPECT_TRUE(Fails(service->GetWorldSchool()));
        // Removes this row's script so that the next row is answered by its own reply.
        server().ClearScripts();
    }
}

}  // namespace
}  // namespace lab
