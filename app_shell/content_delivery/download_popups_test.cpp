// The download offer, the download with its progress and the pause dialog, over the stand-in's
// content server and the popup templates the app ships.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_shell/content_delivery/content_delivery_test_fixture.h"
#include "app_shell/content_delivery/popup_download_experiment.h"
#include "app_shell/content_delivery/popup_experiment_download_info.h"
#include "app_shell/content_delivery/popup_resume_download.h"
#include "engine/net/network.h"
#include "engine/ui/ratio_fitter.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "standin/content_shelf.h"

namespace lab {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kKey = testing::kSampleKey;
const std::string kBundlePath = std::string("/storage/addressables/") + testing::kSampleBundle;

// SizeText divides whole numbers by 1048576, so one byte short of a megabyte still reads 0, and
// 5767168, which is five and a half megabytes, reads 5. The last case is 3221225472 bytes, more
// than a signed 32-bit number holds, so it fails if the size is ever narrowed on the way.
TEST(DownloadTexts, MegabytesDropTheRemainder) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0مگابایت "},
        {1048575, "0مگابایت "},
        {1048576, "1مگابایت "},
        {5767168, "5مگابایت "},
        {1073741824LL * 3, "3072مگابایت "},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Popup_ExperimentDownloadInfo::SizeText(bytes), text) << bytes;
}

// The eighths are exact in binary, so times 100 they are true halves: 62.5 goes down to 62 and
// 37.5 up to 38, the even neighbour each time. Rounding halves upward would give 63 and 13 and
// fail here. 0.994 is an ordinary case, 99.4 to 99.
TEST(DownloadTexts, PercentRoundsHalvesToEven) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0%"},    {0.625f, "62%"}, {0.375f, "38%"}, {0.125f, "12%"},
        {0.875f, "88%"}, {0.994f, "99%"}, {1.0f, "100%"},
    };
    for (const auto& [fraction, text] : cases)
        EXPECT_EQ(Popup_DownloadExperiment::PercentText(fraction), text);
}

class DownloadPopupsTest : public testing::ContentDeliveryTest {
  protected:
    void SetUp() override {
        ContentDeliveryTest::SetUp();
        standin::PublishOptions options;
        // The padding and the pacing below work together: 512 KiB in pieces of 32 KiB is 16
        // pieces, so a download spans several steps and the tests can see it part of the way. With
        // a small or unpaced bundle the progress and stop tests could find it already finished.
        options.padToBytes = 512 * 1024;
        testing::PublishSampleExperiment(server(), options);
        standin::ContentShelf shelf(server().Store());
        shelf.SetPacing({32 * 1024, std::chrono::milliseconds(5)});
    }

    // The scene is the key that SetUp publishes, so the download finds real content, and the id
    // "R2" is what the tests look for in the recorded list.
    RoadmapModel Entry() {
        RoadmapModel entry;
        entry.id = "R2";
        entry.title = "کلیه";
        entry.LongDescription = "کار کلیه ها";
        entry.scene = kKey;
        entry.imagePreview = server().BaseUrl() + "/pictures/experiment.png";
        return entry;
    }

    // A popup in its closing slide is still in the manager's list, so it has to be filtered out or
    // a dismissed popup would count as open. The cast gives null for other types and for an empty
    // reference, and both are skipped.
    template <class T>
    std::vector<T*> Open() const {
        std::vector<T*> found;
        for (const auto& ref : Manager()._popups)
            if (auto* popup = dynamic_cast<T*>(ref.Get()); popup && !popup->isClosing())
                found.push_back(popup);
        return found;
    }

    // Returns a copy, so a later download does not change what a test holds. The stored list is
    // dereferenced unchecked and must exist even before the first download.
    std::vector<std::string> Downloaded() const {
        return *ServiceLocator::FindService<IDataManager>()->GetValue<DownloadedExperiment>().Value;
    }

    // Opens the offer for Entry() and taps download; the download popup it opened.
    Popup_DownloadExperiment* StartDownload() {
        auto* info = manager->OpenPopup<Popup_ExperimentDownloadInfo>(true);
        info->Setup(
            Entry(), 5767168, [this] { ++completions; }, true);
        info->downloadButton->onClick.Invoke();
        auto popups = Open<Popup_DownloadExperiment>();
        // Null unless exactly one download popup is open, so a missing or doubled popup shows up
        // in the caller's assertion.
        return popups.size() == 1 ? popups[0] : nullptr;
    }

    static std::string ProgressOf(const Popup_DownloadExperiment& popup) {
        return popup.progressText->text();
    }

    // Goes through the button's listener rather than calling OnPauseButton, so the binding made in
    // Setup is tested too. Null unless exactly one dialog is open.
    Popup_ResumeDownload* Pause(Popup_DownloadExperiment& popup) {
        popup.pauseButton->onClick.Invoke();
        auto dialogs = Open<Popup_ResumeDownload>();
        return dialogs.size() == 1 ? dialogs[0] : nullptr;
    }

    // Counted up by the callback given to the offer. Each test gets its own fixture object and so
    // starts from 0.
    int completions = 0;
};

TEST_F(DownloadPopupsTest, TheOfferShowsTheEntryItsSizeAndPicture) {
    auto* info = manager->OpenPopup<Popup_ExperimentDownloadInfo>(true);
    info->Setup(Entry(), 5767168, nullptr, true);
    EXPECT_EQ(info->headerText->text(), "کلیه");
    EXPECT_EQ(info->descriptionText->text(), "کار کلیه ها");
    EXPECT_EQ(info->downloadInfoText->text(), "5مگابایت ");
    EXPECT_TRUE(info->downloadButton->gameObject().activeSelf());
    EXPECT_FALSE(info->cannotDownload->gameObject().activeSelf());
    // The stand-in's pictures are 3 by 2.
    auto* fitter = info->image->gameObject().GetComponent<engine::AspectRatioFitter>();
    // Setup only starts the fetch, so the texture stays null until the picture arrives, and the
    // ratio is checked after that.
    ASSERT_TRUE(RunUntil([&] { return info->image->texture() != nullptr; }));
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 1.5f);
}

// The two list forms pass canDownload to Setup. The study-closet overload has no such argument and
// shows the button in every case.
TEST_F(DownloadPopupsTest, WhichControlShowsFollowsTheForm) {
    struct Case {
        const char* form;
        bool button;
    };
    for (const Case& c : {Case{"list, can download", true}, Case{"list, cannot download", false},
                          Case{"study closet", true}}) {
        SCOPED_TRACE(c.form);
        auto* info = manager->OpenPopup<Popup_ExperimentDownloadInfo>(false);
        if (std::string(c.form) == "study closet") {
            StudyClosetItemModel item;
            item.Name = "ویدیو";
            item.brief = "خلاصه";
            info->Setup(item, 0, nullptr);
            EXPECT_EQ(info->headerText->text(), "ویدیو");
            EXPECT_EQ(info->descriptionText->text(), "خلاصه");
            // This form shows the popup's own texture at once, so there is nothing to wait for.
            EXPECT_EQ(info->image->texture(), info->textureDownload);
        } else {
            info->Setup(Entry(), 0, nullptr, c.button);
        }
        EXPECT_EQ(info->downloadButton->gameObject().activeSelf(), c.button);
        EXPECT_EQ(info->cannotDownload->gameObject().activeSelf(), !c.button);
        // The 0.6 seconds let the closing slide end, so that a popup of one case is not left over
        // in the next.
        manager->RemoveAllPopups();
        Advance(0.6);
    }
}

TEST_F(DownloadPopupsTest, ADownloadShowsItsProgressRecordsTheIdClosesAndCompletes) {
    // An id already there is appended again.
    ServiceLocator::FindService<IDataManager>()->GetValue<DownloadedExperiment>().AddItem("R2");
    auto* info = manager->OpenPopup<Popup_ExperimentDownloadInfo>(true);
    info->Setup(
        Entry(), 5767168, [this] { ++completions; }, true);
    // The popups are destroyed while the test runs. A Ref then turns false, where a raw pointer
    // would dangle.
    engine::Ref<Popup_ExperimentDownloadInfo> offer(info);
    info->downloadButton->onClick.Invoke();
    // A second tap during the closing slide starts nothing more.
    info->downloadButton->onClick.Invoke();
    ASSERT_EQ(Open<Popup_DownloadExperiment>().size(), 1u);
    engine::Ref<Popup_DownloadExperiment> popup(Open<Popup_DownloadExperiment>()[0]);
    EXPECT_TRUE(offer->isClosing());
    EXPECT_EQ(popup->title->text(), "کلیه");
    EXPECT_EQ(popup->Id, "R2");
    EXPECT_EQ(popup->sceneAddress, kKey);

    std::vector<std::string> seen;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Samples the label at each check and keeps a text only when it differs from the last
            // one kept, so the size of the list is the number of changes seen. The popup is tested
            // first because it may be gone.
            if (popup && (seen.empty() || seen.back() != ProgressOf(*popup)))
                seen.push_back(ProgressOf(*popup));
            return completions > 0;
        },
        30));
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(Downloaded(), ElementsAre("R2", "R2"));
    // OnDownloadCompleted closes the popup before it runs the callback, so once completions is 1
    // the popup must be closing or gone.
    EXPECT_TRUE(!popup || popup->isClosing());
    // Some percentages between the ends showed on the way.
    EXPECT_GE(seen.size(), 3u) << ::testing::PrintToString(seen);
    // Had the second tap got through, the bundle would have been requested by a second download as
    // well.
    EXPECT_EQ(server().RequestsTo(kBundlePath).size(), 1u);
    Advance(0.6);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(offer);
}

TEST_F(DownloadPopupsTest, ResumeOnlyClosesTheDialogAndTheDownloadGoesOn) {
    engine::Ref<Popup_DownloadExperiment> popup = StartDownload();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(RunUntil([&] { return popup->progress->value() > 0.0f; }, 30));
    Popup_ResumeDownload* dialog = Pause(*popup);
    ASSERT_NE(dialog, nullptr);
    // Progress has to rise while the dialog is open, which shows that pausing does not hold the
    // download.
    const float before = popup->progress->value();
    Advance(0.1);
    EXPECT_GT(popup->progress->value(), before);
    dialog->closeButtons[0]->onClick.Invoke();
    EXPECT_TRUE(dialog->isClosing());
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 30));
    EXPECT_THAT(Downloaded(), ElementsAre("R2"));
}

TEST_F(DownloadPopupsTest, StopGivesTheDownloadUpAndClosesBoth) {
    engine::Ref<Popup_DownloadExperiment> popup = StartDownload();
    ASSERT_TRUE(popup);
    // After three steps the download is still under way, so stop takes the branch of StopDownload
    // that releases the handle.
    Step(3);
    engine::Ref<Popup_ResumeDownload> dialog = Pause(*popup);
    dialog->stopButton->onClick.Invoke();
    EXPECT_TRUE(popup->isClosing());
    EXPECT_FALSE(popup->downloadHandle.IsValid());
    // Far longer than the paced download needs, so a completion that survived the stop would show
    // in the checks below.
    Advance(2.0);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(Downloaded().empty());
}

TEST_F(DownloadPopupsTest, AFinishUnderTheDialogCompletesAndStopThenOnlyClosesTheDialog) {
    engine::Ref<Popup_DownloadExperiment> popup = StartDownload();
    ASSERT_TRUE(popup);
    engine::Ref<Popup_ResumeDownload> dialog = Pause(*popup);
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 30));
    Advance(0.6);
    EXPECT_FALSE(popup);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isClosing());
    // The callback behind this button holds a Ref to the download popup, which is gone by now, so
    // it does nothing. The count stays at 1 and the id stays recorded.
    dialog->stopButton->onClick.Invoke();
    Advance(0.6);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(completions, 1);
    EXPECT_THAT(Downloaded(), ElementsAre("R2"));
}

// The two cases take different paths to the same state: offline there is no valid handle and
// DownloadAndLoadScene returns early, while the 500 starts a download that OnDownloadCompleted
// sees fail.
TEST_F(DownloadPopupsTest, AFailedOrUnstartedDownloadShowsZeroLogsWhyAndStaysUntilStopped) {
    struct Case {
        const char* why;
        bool offline;
        const char* logged;
    };
    for (const Case& c :
         {Case{"offline", true, "the device is offline"}, Case{"a 500", false, "HTTP/1.1 500"}}) {
        SCOPED_TRACE(c.why);
        if (c.offline) {
            // Offline, the preview picture cannot be had either.
            ExpectError("Image download failed");
            engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
        } else {
            server().Script("GET", kBundlePath, standin::ScriptedReply::Json(500, {{"message", "down"}}));
        }
        engine::Ref<Popup_DownloadExperiment> popup = StartDownload();
        ASSERT_TRUE(popup);
        // Offline the flag is already false when StartDownload returns. With the 500 it turns
        // false when the operation completes.
        ASSERT_TRUE(RunUntil([&] { return !popup->isDownloading; }, 30));
        // Time enough for a closing slide, so a popup that had closed itself would be gone at the
        // next check.
        Advance(0.6);
        ASSERT_TRUE(popup);
        EXPECT_FALSE(popup->isClosing());
        EXPECT_EQ(ProgressOf(*popup), "0%");
        EXPECT_FLOAT_EQ(popup->progress->value(), 0.0f);
        EXPECT_TRUE(log().Contains(c.logged));
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(Downloaded().empty());
        // The way out: pause, then stop.
        Pause(*popup)->stopButton->onClick.Invoke();
        Advance(0.6);
        EXPECT_FALSE(popup);
        // Reachability is global and the script belongs to the shared server, so both are put back
        // before the next case.
        engine::Network::SetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        server().ClearScripts();
    }
}

}  // namespace
}  // namespace lab
