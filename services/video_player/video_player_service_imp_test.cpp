/*
 * Tests how URLs leave the app, through the download link and through the video popup, and how the
 * Exynos chip is recognised. The URL tests serve configuration entries, run a service, step the
 * main loop and compare the list of opened URLs. The chip test sets the device description
 * directly and needs no server.
 */
#include "services/video_player/video_player_service_imp.h"

#include <gtest/gtest.h>

#include "engine/device/system_info.h"
#include "engine/device/url_opener.h"
#include "engine/ui/button.h"
#include "infrastructure/config/config_service_imp.h"
#include "services/download_link/download_link_service_imp.h"
#include "services/testing/client_test.h"
#include "services/testing/config_entries.h"
#include "services/video_player/popup_video_player_exynos.h"

namespace lab {
namespace {

using testing::Dropped;
using testing::EntriesWith;

class UrlHandOffTest : public testing::ClientTest {
  protected:
    // Builds a new configuration service per call, so a test calls Serve first and then constructs
    // its client on entries that no earlier instance has read.
    std::shared_ptr<ConfigService> FreshConfig() { return std::make_shared<ConfigServiceImp>(handler); }
    void Serve(const nlohmann::json& entries) { testing::ServeConfigEntries(server(), entries); }
    static const std::vector<std::string>& Opened() { return engine::UrlOpener::openedUrls(); }

    // Runs OpenVideoPlayer to its end and finds the popup by type, since the call itself returns
    // no popup. The service is a local and is gone afterwards; the popup works without it.
    Popup_VideoPlayerExynos* OpenPopup(const std::string& url) {
        VideoPlayerServiceImp service(FreshConfig());
        auto opening = service.OpenVideoPlayer(url);
        EXPECT_TRUE(RunUntilDone(opening));
        EXPECT_FALSE(opening.IsFaulted());
        // Gives the popup's opening slide time to run before the test uses it.
        Advance(1.0);
        auto* popup = engine::FindObjectOfType<Popup_VideoPlayerExynos>();
        EXPECT_NE(popup, nullptr);
        return popup;
    }
};

TEST_F(UrlHandOffTest, TheDownloadLinkIsOpenedOnTheMainThreadQueue) {
    DownloadLinkServiceImp service(FreshConfig());
    service.OpenDownloadLink();
    EXPECT_TRUE(Opened().empty()) << "the call returns before anything is opened";
    ASSERT_TRUE(RunUntil([] { return !Opened().empty(); }));
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://download.example.org/virtual-lab/latest.apk"});
}

TEST_F(UrlHandOffTest, WithoutADownloadLinkNothingIsOpened) {
    Serve(EntriesWith("downloadLink", Dropped()));
    DownloadLinkServiceImp service(FreshConfig());
    service.OpenDownloadLink();
    // The log line shows that the missing entry has been noticed. The five further steps give a
    // wrongly queued opening the chance to run, so the empty list means something.
    ASSERT_TRUE(RunUntil([&] { return log().Contains("no \"downloadLink\" entry"); }));
    Step(5);
    EXPECT_TRUE(Opened().empty());
}

TEST_F(UrlHandOffTest, TheVideoPopupOpensWithoutAPlayerEntryAndHandsTheUrlToTheSystem) {
    // With the entry dropped, the popup must still open: a missing entry is not a failure, unlike
    // one of the wrong shape.
    Serve(EntriesWith("exynosVideoPlayer", Dropped()));
    const std::string url = "https://media.example.org/experiments/A.mp4";
    Popup_VideoPlayerExynos* popup = OpenPopup(url);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->videoUrl, url);

    // Invoke runs the click handler at once, but the handler only queues the opening, so the list
    // stays empty until the next Step.
    popup->buttonOpen->onClick.Invoke();
    EXPECT_TRUE(Opened().empty()) << "handed over through the main-thread queue";
    Step();
    EXPECT_EQ(Opened(), std::vector<std::string>{url});
    EXPECT_TRUE(log().Contains(url));
    EXPECT_FALSE(popup->isClosing()) << "the popup stays open";

    popup->buttonClose->onClick.Invoke();
    EXPECT_TRUE(popup->isClosing());
    Advance(1.0);
    EXPECT_EQ(engine::FindObjectOfType<Popup_VideoPlayerExynos>(), nullptr);
    EXPECT_EQ(Opened().size(), 1u);
}

TEST_F(UrlHandOffTest, APlayerEntryOfAnotherShapeFailsBeforeThePopupOpens) {
    // The member holds the list [1, 2] where a bool is expected, so reading the entry fails and
    // the popup manager is never asked.
    Serve(EntriesWith("exynosVideoPlayer", {{"isExynosVideoPlayer", {1, 2}}}));
    VideoPlayerServiceImp service(FreshConfig());
    auto opening = service.OpenVideoPlayer("https://media.example.org/a.mp4");
    ASSERT_TRUE(RunUntilDone(opening));
    EXPECT_TRUE(opening.IsFaulted());
    Step();
    EXPECT_EQ(engine::FindObjectOfType<Popup_VideoPlayerExynos>(), nullptr);
}

TEST_F(UrlHandOffTest, AnExynosChipIsFoundFromTheProcessorOrTheBuildProperties) {
    struct Case {
        const char* why;
        const char* processor;
        const char* hardware;
        const char* board;
        const char* soc;
        bool exynos;
    };
    // Rows follow the order of the checks. "Exynos 2100" is reached only because processor,
    // hardware and board all fail first; the "S5E8825" row pins down the case-sensitive prefix.
    const Case cases[] = {
        {"the processor names it", "Samsung EXYNOS 9611", "", "", "", true},
        {"the hardware names it", "ARMv8", "Exynos850", "", "", true},
        {"the board starts with s5e", "ARMv8", "", "s5e8825", "", true},
        {"S5E in capitals is no match", "ARMv8", "S5E8825", "", "", false},
        {"the chip model names it", "ARMv8", "qcom", "msm", "Exynos 2100", true},
        {"nothing names it", "Qualcomm Snapdragon", "qcom", "kona", "SM8250", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::CpuInfo info;
        info.processorType = c.processor;
        // All three properties are set for each row, so a value from the row before cannot decide
        // the result.
        info.buildProperties = {{"HARDWARE", c.hardware}, {"BOARD", c.board}, {"SOC_MODEL", c.soc}};
        engine::SystemInfo::SetCpuInfo(info);
        EXPECT_EQ(VideoPlayerServiceImp::IsExynos(), c.exynos);
    }
}

}  // namespace
}  // namespace lab
