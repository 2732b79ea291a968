// The experiment open road through both adapters: the school card and a consumer-page host, over
// the probe's answers, the content on the device, the catalogue's sizes and the entry's right to
// be downloaded, as one table of outcomes, stored choices and log lines.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_shell/content_delivery/popup_experiment_download_info.h"
#include "engine/core/object.h"
#include "engine/ui/ui_driver.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "infrastructure/popups/popup_loading_popup.h"
#include "infrastructure/popups/popup_no_internet.h"
#include "infrastructure/service_locator.h"
#include "menus/choose_experiment/single_experiment_presenter.h"
#include "menus/menu_popups.h"
#include "menus/open_road/experiment_open_road.h"
#include "standin/content_shelf.h"
#include "testing/lab_test.h"

namespace lab {
namespace {

using meta::ChooseExperiment::SingleExperimentPresenter;
using namespace std::chrono_literals;

// The consumer twin's side: the page builds its model from the world's entry and runs the road.
class ConsumerRoadHost : public engine::Component {
  public:
    // The outcome steps in the order they ran, so a test can see a missing or a doubled outcome as
    // well as a wrong one.
    std::vector<std::string> outcomes;
    ExperimentOpenRoad road;
    RoadmapModel model;

    // Builds the request as the consumer side does: the same id serves for the download lookup and
    // for both stored values, and the scene is the key to be sized.
    void OnClickExperiment() {
        OpenRoadRequest request;
        request.twin = OpenRoadTwin::ConsumerPage;
        request.model = model;
        request.downloadedId = model.id;
        request.contentKey = model.scene;
        request.selectedExperiment = model.id;
        request.selectedExperimentId = model.id;
        engine::Ref<ConsumerRoadHost> self(*this);
        OpenRoadOutcomes steps;
        steps.downloadExperiment = [self](std::int64_t size) {
            self->outcomes.push_back("offer " + std::to_string(size));
        };
        steps.showUnableDownloadImage = [self] { self->outcomes.push_back("unavailable"); };
        steps.open = [self] { self->outcomes.push_back("open"); };
        // Goes back through OnClickExperiment, so a retry builds a fresh request rather than
        // reusing the one moved into the finished run.
        steps.retry = [self] { self->OnClickExperiment(); };
        road.Start(*this, std::move(request), std::move(steps));
    }
};

// One call of the download offer, as the recorder in SetUp received it.
struct Offer {
    std::string id;
    std::int64_t size;
    bool canDownload;
};

// Puts three sized entries in the catalogue and swaps the download offer for a recorder, so tests
// read offers from a list instead of from a popup. The card's open callback is recorded the same
// way in openedIds.
class OpenRoadTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        SetupLayer();
        // Sizes as the catalogue lists them; nothing is downloaded, so each is what a query answers.
        standin::ContentShelf(server().Store())
            .PutCatalog({
                {"version", 1},
                {"keys",
                 {{"Five", {{"bundle", "five.bundle"}}},
                  {"Big", {{"bundle", "big.bundle"}}},
                  {"Nothing", {{"bundle", "nothing.bundle"}}}}},
                {"bundles",
                 {{"five.bundle", Bundle(5767168)},
                  {"big.bundle", Bundle(52428800)},
                  {"nothing.bundle", Bundle(0)}}},
            });
        // The recorder keeps the completion step instead of running it, so a test decides when the
        // download is finished.
        menu_popups::SetDownloadOfferOpener(
            [this](const RoadmapModel& model, std::int64_t size, std::function<void()> onComplete, bool can) {
                offers.push_back({model.id, size, can});
                finishDownload = std::move(onComplete);
            });
    }

    void TearDown() override {
        // The recorder captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        menu_popups::SetDownloadOfferOpener(nullptr);
        LabTest::TearDown();
    }

    // The hash is 64 characters, the length of a SHA-256 in hexadecimal; only the size matters to
    // these tests.
    static nlohmann::json Bundle(std::int64_t size) {
        return {{"size", size}, {"sha256", std::string(64, 'a')}};
    }

    // The id "rm-1" and the value "E1" differ on purpose in effect: the stored
    // SelectedExperimentId tells which of the two an adapter used.
    static RoadmapModel Model(std::string key, bool canDownload) {
        return RoadmapModel("نیروسنج", "کوتاه", "بلند", std::move(key), "", {"همه"}, "rm-1", 5, 100,
                            canDownload, "E1", 2);
    }

    static IDataManager& Data() { return *ServiceLocator::FindService<IDataManager>(); }

    SingleExperimentPresenter& Card(const RoadmapModel& model) {
        auto& card = engine::GameObject::Create("Card").AddComponent<SingleExperimentPresenter>();
        card.Setup(model, 0, nullptr);
        card.SetOpenExperimentCallback([this](RoadmapModel opened) { openedIds.push_back(opened.id); });
        return card;
    }

    std::vector<Offer> offers;
    std::function<void()> finishDownload;
    std::vector<std::string> openedIds;
};

// Each row runs one full road on a fresh host and then checks the outcome, the stored choice and
// the log. For example, a school entry that is on the device, has size 0 and may be downloaded
// must give just "open", with "rm-1" and "E1" stored.
TEST_F(OpenRoadTest, EveryOutcomeOfAnAnsweredProbe) {
    enum class Size { Zero, Some, Failed };
    struct Case {
        OpenRoadTwin twin;
        bool downloaded;
        Size size;
        bool canDownload;
        const char* outcome;  // "offer <bytes>", "unavailable", "open", "retry"
        const char* why;
    };
    const auto school = OpenRoadTwin::SchoolCard;
    const auto consumer = OpenRoadTwin::ConsumerPage;
    const std::vector<Case> cases{
        {school, false, Size::Some, true, "offer 5767168", "content to fetch is offered"},
        {school, false, Size::Some, false, "offer 5767168", "a locked entry is offered without its button"},
        {school, false, Size::Zero, true, "unavailable", "nothing to fetch and nothing here"},
        {school, false, Size::Failed, true, "retry", "a size query that failed says nothing"},
        {school, true, Size::Zero, true, "open", "the downloaded flag wins over size 0"},
        {school, true, Size::Some, true, "open", "on the device, whatever the catalogue says"},
        {school, true, Size::Failed, true, "open", "on the device, without the catalogue"},
        {school, true, Size::Zero, false, "unavailable", "the school card opens only a downloadable entry"},
        {consumer, false, Size::Some, true, "offer 5767168", "content to fetch is offered"},
        {consumer, false, Size::Zero, true, "unavailable", "nothing to fetch and nothing here"},
        {consumer, false, Size::Failed, true, "retry", "a size query that failed says nothing"},
        {consumer, true, Size::Zero, false, "open", "the consumer page opens whatever the entry says"},
        {consumer, true, Size::Failed, true, "open", "on the device, without the catalogue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // "Missing" is not in the catalogue, which is how a row makes the size query fail while
        // the probe still succeeds.
        const std::string key = c.size == Size::Zero ? "Nothing" : c.size == Size::Some ? "Five" : "Missing";
        const RoadmapModel model = Model(key, c.canDownload);
        // Both values are emptied for each row; otherwise the "rm-1" of an earlier row would make
        // a retry row look as if it had stored something.
        Data().SetValue<SelectedExperiment>(std::string());
        Data().SetValue<SelectedExperimentId>(std::string());
        Data().SetValue<DownloadedExperiment>(std::make_shared<std::vector<std::string>>(
            c.downloaded ? std::vector<std::string>{"rm-1"} : std::vector<std::string>{}));
        // Only the consumer road logs the failed query as an error, so only there must the test
        // announce it.
        if (c.twin == consumer && c.size == Size::Failed)
            ExpectError("no content is listed for the key 'Missing'");
        offers.clear();
        openedIds.clear();
        std::vector<std::string> outcomes;
        engine::GameObject* host = nullptr;
        if (c.twin == school) {
            SingleExperimentPresenter& card = Card(model);
            host = &card.gameObject();
            card.OpenExperimentPanel();
            // Checked without advancing time: the run gets as far as opening the loading popup
            // within the tap itself.
            EXPECT_NE(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr)
                << "the road opens behind it";
            // There is no await between closing the loading popup and calling the outcome step, so
            // once the popup is gone the outcome has been recorded too.
            ASSERT_TRUE(
                RunUntil([&] { return engine::UiDriver::FindByPath("Popup_LoadingPopup") == nullptr; }));
            for (const Offer& offer : offers) outcomes.push_back("offer " + std::to_string(offer.size));
            for (std::size_t i = 0; i < openedIds.size(); ++i) outcomes.push_back("open");
        } else {
            auto& page = engine::GameObject::Create("Page").AddComponent<ConsumerRoadHost>();
            host = &page.gameObject();
            page.model = model;
            page.OnClickExperiment();
            ASSERT_TRUE(
                RunUntil([&] { return engine::UiDriver::FindByPath("Popup_LoadingPopup") == nullptr; }));
            outcomes = page.outcomes;
        }
        Advance(0.6);
        const bool retry = engine::UiDriver::FindByPath("Popup_NoInternet") != nullptr;
        // Neither host records a retry by itself, since the step runs only on a tap; the
        // connection dialog on screen stands for it.
        if (retry) outcomes.push_back("retry");
        if (c.twin == school && std::string(c.outcome) == "unavailable") {
            // The card's unavailable outcome is the offer popup with size 0 and no download button.
            ASSERT_EQ(offers.size(), 1u);
            EXPECT_EQ(offers[0].size, 0);
            EXPECT_FALSE(offers[0].canDownload);
            outcomes = {"unavailable"};
        }
        // Compares the whole list, so a second outcome in the same run fails the row as well.
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome});
        if (c.twin == school && !offers.empty() && offers[0].size > 0) {
            EXPECT_EQ(offers[0].canDownload, c.canDownload) << "the offer's button follows the entry";
        }

        // The school card stores "E1" as the experiment id and the consumer host stores "rm-1"; a
        // retry leaves both empty.
        const bool stored = std::string(c.outcome) != "retry";
        EXPECT_EQ(Data().GetValue<SelectedExperiment>().Text(), stored ? "rm-1" : "");
        EXPECT_EQ(Data().GetValue<SelectedExperimentId>().Text(),
                  stored ? (c.twin == school ? "E1" : "rm-1") : "");

        const std::vector<std::string> lines = c.twin == school
                                                   ? std::vector<std::string>{"addressable name : " + key}
                                                   : std::vector<std::string>{"Unique Name :" + key};
        for (const std::string& line : lines) EXPECT_TRUE(log().Contains(line)) << line;
        // These three lines are written before the outcome is chosen, so they are expected for an
        // opened, an offered and an unavailable entry alike.
        if (c.twin == school && c.size != Size::Failed) {
            EXPECT_TRUE(log().Contains(std::string("is asset exist: ") + (c.downloaded ? "true" : "false")));
            EXPECT_TRUE(log().Contains(std::string("can download ") + (c.canDownload ? "true" : "false")));
            EXPECT_TRUE(log().Contains(c.size == Size::Some ? "download size 5767168" : "download size 0"));
        }
        if (c.twin == consumer) {
            EXPECT_TRUE(log().Contains(c.size == Size::Failed ? "Status: Failed" : "Status: Succeeded"));
            // Limited to content not on the device: a downloaded entry with size 0 takes the open
            // branch and does not log this line.
            if (!c.downloaded && c.size == Size::Zero) {
                EXPECT_TRUE(log().Contains("SHow Unble Download"));
            }
        }

        // The next row looks popups up by the same paths, so a dialog left over from this one
        // would be taken for its own.
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        engine::Object::Destroy(*host);
        Advance(0.6);
        // Verified inside the loop, while the row's trace text is still attached to a mismatch.
        VerifyLog();
    }
}

// Three ways for the probe to fail, each run through both adapters with the content on the device,
// to show that a failed probe ends the road before the downloaded flag is used.
TEST_F(OpenRoadTest, AProbeThatFailsOffersARetryAndStoresNothing) {
    using standin::ScriptedReply;
    const std::vector<std::pair<ScriptedReply, const char*>> cases{
        {ScriptedReply::Json(500, {{"message", "down"}}), "an error status"},
        {ScriptedReply::Close(), "a closed connection"},
        {ScriptedReply::Delay(3000ms), "an answer after the 2 s time-out"},
    };
    for (const auto& [reply, why] : cases) {
        SCOPED_TRACE(why);
        // Drops the script of the previous failure, so that this reply is the one that answers.
        server().ClearScripts();
        server().Script("HEAD", "/health", reply);
        for (const OpenRoadTwin twin : {OpenRoadTwin::SchoolCard, OpenRoadTwin::ConsumerPage}) {
            Data().SetValue<DownloadedExperiment>(std::make_shared<std::vector<std::string>>(1, "rm-1"));
            // Created in the school pass too, where it stays idle and its outcome list is empty
            // from the start; there openedIds is the telling check.
            auto& page = engine::GameObject::Create("Page").AddComponent<ConsumerRoadHost>();
            page.model = Model("Five", true);
            SingleExperimentPresenter* card = nullptr;
            if (twin == OpenRoadTwin::SchoolCard) card = &Card(Model("Five", true));
            const auto started = std::chrono::steady_clock::now();
            if (card)
                card->OpenExperimentPanel();
            else
                page.OnClickExperiment();
            ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_NoInternet") != nullptr; }));
            // The limit lies between the 2 s time-out and the 3 s reply: ending before 2.9 s means
            // the run did not wait for the answer.
            if (std::string(why).find("time-out") != std::string::npos) {
                EXPECT_LT(std::chrono::steady_clock::now() - started, 2900ms)
                    << "the time-out bounds the wait";
            }
            Advance(0.6);
            EXPECT_EQ(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
            EXPECT_TRUE(page.outcomes.empty());
            EXPECT_TRUE(openedIds.empty()) << "on the device, yet not opened offline";
            EXPECT_EQ(Data().GetValue<SelectedExperiment>().Text(), "");
            // Needs a log that starts anew for each pass: a "No Internet" from the consumer pass
            // before would make the following school pass fail.
            EXPECT_EQ(log().Contains("No Internet"), twin == OpenRoadTwin::ConsumerPage);
            // The catalogue would be fetched for the size query, so no request for it means the
            // run ended at the probe.
            EXPECT_EQ(server().RequestsTo("/storage/addressables/catalog.json").size(), 0u)
                << "the size is not asked";
            ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
            engine::Object::Destroy(page.gameObject());
            if (card) engine::Object::Destroy(card->gameObject());
            Advance(0.6);
            VerifyLog();
        }
    }
}

// Only the first probe is scripted to fail, so the second reaches the server's ordinary answer and
// the road goes on to an offer of 5767168 bytes.
TEST_F(OpenRoadTest, RetryRunsTheRoadAgainWithANewLoadingPopupAndProbe) {
    server().Script("HEAD", "/health", standin::ScriptedReply::Json(500, {}).Times(1));
    SingleExperimentPresenter& card = Card(Model("Five", true));
    card.OpenExperimentPanel();
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_NoInternet") != nullptr; }));
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("RetryButton"));
    // Seen straight after the tap, which also shows that the first run had ended: a run still
    // going on would have refused the retry.
    EXPECT_NE(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr) << "a new loading popup";
    ASSERT_TRUE(RunUntil([&] { return !offers.empty(); }));
    // One request from the failed run and one from the retry; the second run does not reuse the
    // earlier answer.
    EXPECT_EQ(server().RequestsTo("/health").size(), 2u);
    EXPECT_EQ(offers[0].size, 5767168);
    // The choice is stored after the offer callback but with no await between, so it is there as
    // soon as the offer is seen.
    EXPECT_EQ(Data().GetValue<SelectedExperiment>().Text(), "rm-1");
}

TEST_F(OpenRoadTest, ATapWhileTheRoadRunsStartsNothing) {
    // The delayed answer keeps the first run waiting at its probe while the other calls arrive.
    server().Script("HEAD", "/health", standin::ScriptedReply::Delay(300ms));
    SingleExperimentPresenter& card = Card(Model("Big", true));
    card.OpenExperimentPanel();
    card.OpenExperimentPanel();
    // A second way into the road, which must be refused like the repeated tap.
    card.CheckIfExperimentDownloaded();
    ASSERT_TRUE(RunUntil([&] { return !offers.empty(); }));
    // Gives a wrongly started second run time to show up before the requests and offers are
    // counted.
    Advance(1.0);
    EXPECT_EQ(server().RequestsTo("/health").size(), 1u);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].size, 52428800);
    // The guard must be released when the run ends, or the card would answer just one tap in its
    // life.
    card.OpenExperimentPanel();
    ASSERT_TRUE(RunUntil([&] { return offers.size() == 2; })) << "a tap after the road ended runs it again";
}

// The road's size reaches the offer as the student reads it: whole megabytes.
TEST_F(OpenRoadTest, TheOfferShowsTheSizeInWholeMegabytes) {
    // Takes the recorder out, so that the real offer popup opens and its text can be read.
    menu_popups::SetDownloadOfferOpener(nullptr);
    // 52428800 / 1048576 is exactly 50, while 5767168 / 1048576 is 5.5 and is shown as 5: the
    // fraction is dropped, not rounded up.
    for (const auto& [key, shown] : {std::pair{"Big", "50مگابایت "}, std::pair{"Five", "5مگابایت "}}) {
        SCOPED_TRACE(key);
        SingleExperimentPresenter& card = Card(Model(key, true));
        card.OpenExperimentPanel();
        ASSERT_TRUE(
            RunUntil([] { return engine::FindObjectOfType<Popup_ExperimentDownloadInfo>() != nullptr; }));
        auto* offer = engine::FindObjectOfType<Popup_ExperimentDownloadInfo>();
        ASSERT_NE(offer->downloadInfoText.Get(), nullptr);
        EXPECT_EQ(offer->downloadInfoText->text(), shown);
        Advance(0.6);
        // The search by type would otherwise find the first pass's popup, with its 50, during the
        // second pass.
        ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
        engine::Object::Destroy(card.gameObject());
        Advance(0.6);
    }
}

TEST_F(OpenRoadTest, AFinishedDownloadShowsTheMarkThenOpens) {
    SingleExperimentPresenter& card = Card(Model("Five", true));
    card.downloadImage = &engine::GameObject::Create("Downloaded", card.gameObject());
    card.stepsParent = &engine::GameObject::Create("Steps", card.gameObject());
    // Card has already run Setup once, before these two objects were assigned, so it is run again
    // for the mark to get its starting state.
    card.Setup(Model("Five", true), 0, nullptr);
    EXPECT_FALSE(card.downloadImage->activeSelf());
    card.OpenExperimentPanel();
    // The completion step arrives with the offer, so its presence means that the road has reached
    // the offer.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(finishDownload); }));
    EXPECT_TRUE(openedIds.empty());
    // Plays the part of a finished download; up to here the experiment must not have been opened.
    finishDownload();
    EXPECT_TRUE(card.downloadImage->activeSelf());
    EXPECT_TRUE(card.stepsParent->activeSelf());
    EXPECT_EQ(openedIds, std::vector<std::string>{"rm-1"});
}

// Destroying the card stops its routine in the middle of the probe. The frame goes with it, and
// the destructor of the loading cover in that frame finishes the popup.
TEST_F(OpenRoadTest, ARunWhoseHostGoesTakesItsLoadingPopupAlong) {
    server().Script("HEAD", "/health", standin::ScriptedReply::Delay(300ms));
    SingleExperimentPresenter& card = Card(Model("Five", true));
    card.OpenExperimentPanel();
    Advance(0.6);
    // Makes sure that the run is still under way; a popup already gone would make the last checks
    // prove nothing.
    ASSERT_NE(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    engine::Object::Destroy(card.gameObject());
    Advance(0.6);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_LoadingPopup"), nullptr);
    EXPECT_TRUE(offers.empty());
}

}  // namespace
}  // namespace lab
