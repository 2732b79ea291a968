#include "services/force_update/force_update_service_imp.h"

#include <gtest/gtest.h>

#include "infrastructure/config/config_service_imp.h"
#include "services/force_update_description/force_update_description_service_imp.h"
#include "services/testing/client_test.h"
#include "services/testing/config_entries.h"
#include "services/tutorial_video/tutorial_video_service_imp.h"

namespace lab {
namespace {

using testing::Dropped;
using testing::EntriesWith;

class ConfigClientsTest : public testing::ClientTest {
  protected:
    // A configuration read afresh, as in a new process.
    std::shared_ptr<ConfigService> FreshConfig() { return std::make_shared<ConfigServiceImp>(handler); }
    // Changes what the server offers, so it has to run before the client asks.
    void Serve(const nlohmann::json& entries) { testing::ServeConfigEntries(server(), entries); }
};

TEST_F(ConfigClientsTest, AnUpdateIsForcedOnlyWhenTheRemoteMinimumIsAboveThisBuild) {
    // Works because Load hands out one shared asset: the services built below see the 12.
    ForceUpdateConfig::Load()->Minimum = 12;
    struct Case {
        const char* why;
        int remote;
        bool forced;
    };
    // 12 against 12 marks the border; only 13 lies above it.
    const Case cases[] = {
        {"equal numbers need no update", 12, false},
        {"a greater minimum forces it", 13, true},
        {"an older minimum does not", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Serve(EntriesWith("minimumBundleVersion", {{"minimumBundleVersion", c.remote}}));
        // A new configuration in each round keeps the previous round's number from being answered
        // again.
        ForceUpdateServiceImp service(FreshConfig());
        EXPECT_EQ(Await(service.CanForceUpdate()), c.forced);
    }
}

TEST_F(ConfigClientsTest, OfflineNoUpdateIsForcedAndTheConfigurationIsNotAsked) {
    SetOnline(false);
    ForceUpdateServiceImp service(FreshConfig());
    EXPECT_FALSE(Await(service.CanForceUpdate()));
    // The asset is built in, so even constructing the service sends nothing.
    EXPECT_EQ(server().RequestCount(), 0u);
}

TEST_F(ConfigClientsTest, TheBuiltInBuildNumberComesFromItsAsset) {
    auto config = ForceUpdateConfig::Load();
    ASSERT_NE(config, nullptr);
    // Holds only if the 12 set in the first test does not carry over into this one.
    EXPECT_EQ(config->Minimum, 5);
    // The stand-in asks for the same build number, so the demo starts without a forced update.
    ForceUpdateServiceImp service(FreshConfig());
    EXPECT_FALSE(Await(service.CanForceUpdate()));
}

TEST_F(ConfigClientsTest, TheUpdateNoticeKeepsItsOptionsInOrder) {
    Serve(EntriesWith("forceUpdateText",
                      {{"forceUpdateText", "نسخه‌ی تازه"},
                       {"forceUpdateOption", {"آزمایش‌های تازه", "رفع اشکال"}}}));
    ForceUpdateDescriptionServiceImp service(FreshConfig());
    const ForceUpdateDescriptionConfigModel notice = Await(service.GetForceUpdateDescription());
    EXPECT_EQ(notice.ForceUpdateText, "نسخه‌ی تازه");
    // Vector equality also compares the order.
    EXPECT_EQ(notice.ForceUpdateOption,
              (std::vector<std::string>{"آزمایش‌های تازه", "رفع اشکال"}));
}

TEST_F(ConfigClientsTest, TutorialVideosComeByName) {
    TutorialVideoServiceImp service(FreshConfig());
    const TutorialVideoModel videos = Await(service.GetTutorialVideo());
    ASSERT_EQ(videos.Videos.size(), 3u);
    EXPECT_EQ(videos.Videos[1].Name, "tutorialMarkerAR");
    EXPECT_EQ(videos.Videos[1].Url, "https://media.example.org/tutorials/marker-ar.mp4");
}

TEST_F(ConfigClientsTest, AMissingEntryOrOneOfAnotherShapeFails) {
    struct Case {
        const char* why;
        const char* key;
        nlohmann::json data;
    };
    // Dropped() takes the entry away; the other rows keep it with a value of the wrong type. In
    // the last row the braces around "name" and "x" form a JSON object, where a list is expected.
    const Case cases[] = {
        {"no minimum", "minimumBundleVersion", Dropped()},
        {"a minimum that is no number", "minimumBundleVersion", {{"minimumBundleVersion", "soon"}}},
        {"no notice", "forceUpdateText", Dropped()},
        {"options that are no list", "forceUpdateText", {{"forceUpdateOption", "one"}}},
        {"no videos", "video", Dropped()},
        {"videos that are no list", "video", {{"videos", {{"name", "x"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Serve(EntriesWith(c.key, c.data));
        // As a std::string, the key is compared by its text and not by its address.
        const std::string key = c.key;
        if (key == "minimumBundleVersion") {
            ForceUpdateServiceImp service(FreshConfig());
            // The failure comes out of the call, after the constructor has already succeeded.
            EXPECT_TRUE(Fails(service.CanForceUpdate()));
        } else if (key == "forceUpdateText") {
            ForceUpdateDescriptionServiceImp service(FreshConfig());
            EXPECT_TRUE(Fails(service.GetForceUpdateDescription()));
        } else {
            TutorialVideoServiceImp service(FreshConfig());
            EXPECT_TRUE(Fails(service.GetTutorialVideo()));
        }
    }
}

}  // namespace
}  // namespace lab
