/*
 * Tests the progress client against the server's routes: the models it reads, the paths it
 * requests and the cases in which it fails. The fixture installs the client through its installer
 * and stores one known progress value.
 */
#include "services/world_progress/world_progress_service.h"

#include <gtest/gtest.h>

#include "services/client_support/signed_in_client_test.h"
#include "services/world_progress/world_progress_installer.h"
#include "standin/world_routes.h"

namespace lab {
namespace {

using standin::ScriptedReply;

class WorldProgressServiceTest : public testing::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        WorldProgressInstaller().InstallerService();
        service = ServiceLocator::FindService<IWorldProgressService>();
        ASSERT_TRUE(service);
        // Only this experiment gets progress, so the tests expect 40 for it and 0 for the one
        // after it.
        standin::SetExperimentProgress(server().Store(), kUserId, standin::NewtonExperimentId, 40);
    }

    std::shared_ptr<IWorldProgressService> service;
};

TEST_F(WorldProgressServiceTest, AWorldListsTheProgressOfEachExperiment) {
    const auto progress = Await(service->GetWorldProgress("world-motion"));

    EXPECT_EQ(server().LastRequest()->target, "/world/world-motion/progress");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->WorldId, "world-motion");
    ASSERT_EQ(progress->Experiments.size(), 4u);
    EXPECT_EQ(progress->Experiments[1].ExperimentId, standin::NewtonExperimentId);
    EXPECT_EQ(progress->Experiments[1].Progress, 40);
    EXPECT_EQ(progress->Experiments[2].Progress, 0);

    const auto one = Await(service->GetExperimentProgress(standin::NewtonExperimentId));
    EXPECT_EQ(server().LastRequest()->target,
              std::string("/world/experiments/") + standin::NewtonExperimentId + "/progress");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->ExperimentId, standin::NewtonExperimentId);
    EXPECT_EQ(one->Progress, 40);
}

TEST_F(WorldProgressServiceTest, IdsStayInsideTheirPathSegment) {
    // Each id must stay one path segment. The slash in "a/b" becomes %2F, ".." becomes %2E%2E and
    // cannot climb to the parent path, and the four Persian letters become eight encoded UTF-8
    // bytes.
    const std::pair<const char*, const char*> ids[] = {
        {"a/b", "/world/a%2Fb/progress"},
        {"x?y=1#z", "/world/x%3Fy%3D1%23z/progress"},
        {"..", "/world/%2E%2E/progress"},
        {"جهان", "/world/%D8%AC%D9%87%D8%A7%D9%86/progress"},
    };
    for (const auto& [id, target] : ids) {
        SCOPED_TRACE(id);
        // The result is ignored, as only the requested target matters here; the ids need not name
        // existing worlds.
        Await(service->GetWorldProgress(id));
        EXPECT_EQ(server().LastRequest()->target, target);
    }
    Await(service->GetExperimentProgress("e/1"));
    EXPECT_EQ(server().LastRequest()->target, "/world/experiments/e%2F1/progress");
}

TEST_F(WorldProgressServiceTest, NoAnswerOrAnUnreadableBodyFails) {
    // A closed connection gives no response at all, whereas the script below gives one with status
    // 200 whose HTML cannot be read as progress. Both must fail.
    server().Script("GET", "/world/{id}/progress", ScriptedReply::Close());
    EXPECT_TRUE(Fails(service->GetWorldProgress("world-motion")));
    server().ClearScripts();
    server().Script("GET", "/world/experiments/{id}/progress",
                    ScriptedReply::Bytes(200, "<html></html>", "text/html").Times(1));
    EXPECT_TRUE(Fails(service->GetExperimentProgress(standin::NewtonExperimentId)));
}

}  // namespace
}  // namespace lab
