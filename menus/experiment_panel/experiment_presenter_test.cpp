// The experiment detail panel in the school menu scene, opened for entries of the stand-in's road
// map: the opening and what it stores, the cards, the media strip, the level list and its locks,
// the review offer, the no-test message, the lab-report choice and the close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/experiment_panel/popup_open_quest_detail.h"
#include "menus/lab_report/lab_report_popups.h"
#include "menus/menu_scene_fixture.h"
#include "menus/quest/quest_experiment_presenter.h"
#include "services/experiments/retrieve_report_service.h"
#include "standin/mission_routes.h"

namespace lab {
namespace {

// Each test loads the menu scene first, then opens the panel for an entry and checks what it
// stored and shows. Server replies that a case changes have to be in place before the opening that
// fetches them.
class PanelTest : public testing::MenuSceneTest {
  protected:
    static RoadmapModel Entry(int progress = 0, std::string scene = "ForceGauge") {
        return RoadmapModel("نیروسنج", "کوتاه", "اندازه‌گیری نیرو", std::move(scene), "",
                            {"همه", "فیزیک"}, "rm-1", 5, 100, true, "A", progress);
    }

    // Returns once the opening has completed and another 0.6 s have passed. That is longer than
    // the 0.5 s of kSlideSeconds, so position and menu state can be checked without waiting again.
    void Open(const RoadmapModel& entry) {
        Panel().SetupExperimentPageInfo(entry);
        ASSERT_TRUE(RunUntil([] { return Panel().isOpened(); }));
        Advance(0.6);
    }

    // Collects the level buttons afresh on each call and skips empty references. Index 0 is level
    // 1. Call it again after the levels may have been reloaded instead of keeping the earlier
    // pointers.
    static std::vector<QuestLevelButtonPresenter*> Levels() {
        std::vector<QuestLevelButtonPresenter*> levels;
        for (const auto& button : Panel()._createdButtons)
            if (button) levels.push_back(button.Get());
        return levels;
    }

    static ExperimentDetailPresenter& Card(std::size_t index) {
        return *Panel().experimentDetails[index].Get();
    }

    // The default experiment "A" with changes, served alone.
    void Serve(const std::function<void(nlohmann::json&)>& change) {
        // The change edits a local copy, so what one case alters does not carry over into the next
        // call.
        nlohmann::json entry = DefaultExperiment("A");
        change(entry);
        PutExperiment("A", entry);
    }

    // Asks for logical text, so Persian literals can be searched for as they are typed here.
    static std::string Screen() { return engine::UiDriver::Snapshot({.logicalText = true}); }
};

TEST_F(PanelTest, TheOpeningFetchesInOrderStoresAndSlidesIn) {
    LoadMenu();
    // Drops what loading the menu asked for, leaving only the requests of the opening.
    server().ClearRequests();
    Open(Entry());
    std::vector<std::string> paths;
    // rfind with position 0 matches only at the start of the path, so other requests, such as
    // those for pictures, do not disturb the order being checked.
    for (const auto& request : server().Requests())
        if (request.path.rfind("/experiments-v2/", 0) == 0)
            paths.push_back(request.method + " " + request.path);
    // Comparing whole lists checks the order and also that no further experiment request was made.
    EXPECT_EQ(paths, (std::vector<std::string>{"GET /experiments-v2/A", "GET /experiments-v2/A/1/mission",
                                               "GET /experiments-v2/A/test/1"}));
    // A fatal check, because the next line dereferences the value.
    ASSERT_NE(Data().GetValue<CurrentExperiment>().Value, nullptr);
    EXPECT_EQ(Data().GetValue<CurrentExperiment>().Value->Id, "A");
    ASSERT_NE(Data().GetValue<CurrentMission>().Value, nullptr);
    EXPECT_EQ(Data().GetValue<CurrentMission>().Value->Items.size(), 3u);
    EXPECT_EQ(Panel().transform().localPosition().y, 0.0f);
    EXPECT_FALSE(Panel().menu->activeSelf()) << "the menu goes once the panel is in";
    EXPECT_EQ(Panel().title->text(), "نیروسنج");
    EXPECT_EQ(Panel().description->text(), "اندازه‌گیری نیرو");
    // Cards: the missions' coins and minutes, the tests' coins and count, the report's two coins.
    EXPECT_EQ(Card(0).rewardtext->text(), "120");
    // The missions take 1020 seconds in total, and 1020 / 60 gives 17.
    EXPECT_EQ(Card(0).info->text(), "17دقیقه زمان");
    EXPECT_EQ(Card(1).rewardtext->text(), "90");
    EXPECT_EQ(Card(1).info->text(), "3 سطح");
    EXPECT_EQ(Card(2).rewardtext->text(), "15");
    EXPECT_EQ(Card(2).info->text(), "");
}

TEST_F(PanelTest, ACardAboveTheProgressIsDisabledAndACompletedMissionCountsAsOne) {
    // The tests card needs progress 1, so the cases sit on both sides of that: 0 is too low, 0
    // with a completed mission item counts as 1, and 2 is enough.
    struct Case {
        int progress;
        bool missionDone;
        bool testsEnabled;
        const char* why;
    };
    const std::vector<Case> cases{
        {0, false, false, "progress 0 leaves the tests card (from 1) disabled"},
        {0, true, true, "a completed mission item counts as progress 1"},
        {2, false, true, "progress 2 enables it"},
    };
    LoadMenu();
    for (const Case& c : cases) {
        // Removes stored completions, so only the entry's progress and the scripted reply decide
        // the outcome.
        server().Store().Clear(standin::MissionCompletionsTable);
        // The scripted mission has one item, already completed. It is served a single time, so the
        // case after it gets the usual reply again.
        if (c.missionDone)
            server().Script(
                "GET", "/experiments-v2/A/1/mission",
                standin::ScriptedReply::Json(200, {{"id", "m"},
                                                   {"experimentId", "A"},
                                                   {"totalTime", 600},
                                                   {"items", {{{"type", "3d"}, {"completed", true}}}}})
                    .Times(1));
        Open(Entry(c.progress));
        // The missions card stays enabled even at progress 0.
        EXPECT_TRUE(Card(0).canActivate) << c.why;
        EXPECT_EQ(Card(1).canActivate, c.testsEnabled) << c.why;
        EXPECT_EQ(Card(1).activateDetail->activeSelf(), c.testsEnabled) << c.why;
        EXPECT_EQ(Card(1).deactivateDetail->activeSelf(), !c.testsEnabled) << c.why;
        EXPECT_EQ(Card(1).btn->interactable(), c.testsEnabled) << c.why;
    }
}

TEST_F(PanelTest, TheMediaStripHasAPagePerPictureAfterTheFixedOneAndHidesAMissingVideo) {
    // The expected page count is the pictures plus the fixed page: 0 pictures give 1, and 3 give
    // 4.
    struct Case {
        std::vector<std::string> images;
        std::string video;
        int pages;
    };
    const std::vector<Case> cases{
        {{}, "", 1},
        {{"/pictures/experiment.png", "/pictures/experiment.png", "/pictures/experiment.png"},
         "https://v/1.mp4",
         4}};
    LoadMenu();
    for (const Case& c : cases) {
        // Capturing the case by reference is fine here, since Serve runs the change before it
        // returns.
        Serve([&](nlohmann::json& e) {
            e["record"]["currentVersionData"]["images"] = c.images;
            e["record"]["currentVersionData"]["video"] = c.video;
        });
        Open(Entry());
        ExperimentMediaManager& media = *Panel().experimentMediaManager.Get();
        EXPECT_EQ(media.imageContainer->transform().childCount(), c.pages);
        EXPECT_EQ(media.pageNumberContainer->transform().childCount(), c.pages);
        // Has to stop the test on a wrong size, because the lines below index the dots up to pages
        // - 1.
        ASSERT_EQ(media._pageNumbers.size(), static_cast<std::size_t>(c.pages));
        EXPECT_TRUE(media._pageNumbers[0]->activate->activeSelf()) << "dot 0 is current";
        for (int i = 1; i < c.pages; ++i) EXPECT_FALSE(media._pageNumbers[i]->activate->activeSelf());
        EXPECT_EQ(media.videoPlayerObj->activeSelf(), !c.video.empty());
    }
}

TEST_F(PanelTest, TutorialsHideTheTestAndReportCards) {
    LoadMenu();
    Open(Entry(0, "Tutorial3D"));
    EXPECT_FALSE(Panel().buttonQuestion->activeSelf());
    EXPECT_FALSE(Panel().buttonReport->activeSelf());
    EXPECT_TRUE(log().Contains("Tutorial MODE ACTIVE"));
    // Opening an ordinary scene on the same panel shows that the cards are switched back on and do
    // not stay hidden after a tutorial.
    Open(Entry(0, "ForceGauge"));
    EXPECT_TRUE(Panel().buttonQuestion->activeSelf());
    EXPECT_TRUE(Panel().buttonReport->activeSelf());
}

TEST_F(PanelTest, LaterLevelsAreLockedUntilTheOneBeforeIsCompleted) {
    LoadMenu();
    Open(Entry(2));
    Panel().OpenQuestLevelSelectPanel();
    Advance(0.6);
    // These pointers serve the checks before the submission only; the later ones call Levels()
    // again.
    const auto levels = Levels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0]->levelText->text(), "آزمون شماره ی 1");
    EXPECT_EQ(levels[0]->infoText->text(), "3 سوال 2 دقیقه");
    EXPECT_TRUE(levels[0]->StartButton->interactable());
    EXPECT_FALSE(levels[0]->lockImage->activeSelf());
    EXPECT_FALSE(levels[1]->StartButton->interactable());
    EXPECT_TRUE(levels[1]->lockImage->activeSelf());

    // Level 1 submitted: the list shows it completed and level 2 open, without reopening.
    auto quests = ServiceLocator::FindService<IExperimentQuestsSystem>();
    quests::AnswerParentModel answers;
    // Sends the first choice for every question. The test looks at completion, not at the score.
    for (const auto& q : Panel()._quest[0].Quests)
        answers.answers.push_back({q.id, q.Description, q.Choices[0]});
    auto sent = quests->SendAnswerToServer(answers, "A", 1, Panel()._quest[0].TestId);
    ASSERT_TRUE(RunUntil([&] { return sent.IsCompleted(); }));
    // The answers went straight to the service, past the test screen, so the event that makes the
    // panel reload its levels is raised by hand.
    ServiceLocator::FindService<IEventManager>()->Propagate(FinishQuest());
    // The size is tested first, so a poll that lands while the list is short never indexes into
    // it.
    ASSERT_TRUE(RunUntil([] { return Levels().size() == 3 && Levels()[0]->completed->activeSelf(); }));
    EXPECT_TRUE(Levels()[1]->StartButton->interactable());
}

// Minutes are cut, not rounded: 599 / 60 is 9 with 59 seconds left over. The level list and the
// popup must agree on it.
TEST_F(PanelTest, ALevelOf599SecondsShowsNineMinutes) {
    Serve([](nlohmann::json& e) { e["tests"][0]["time"] = 599; });
    LoadMenu();
    Open(Entry(2));
    EXPECT_EQ(Levels()[0]->infoText->text(), "3 سوال 9 دقیقه");
    Panel().StartQuest(1);
    Advance(0.6);
    auto* detail =
        engine::UiDriver::FindByPath("Popup_OpenQuestDetail")->GetComponent<Popup_OpenQuestDetail>();
    EXPECT_EQ(detail->timeText->text(), "9");
    EXPECT_EQ(detail->levelQuestText->text(), "شروع آزمون سطح 1");
    EXPECT_EQ(detail->questCountText->text(), "3");
    // The click closes the popup and then runs the callback that the panel handed over, which
    // brings up the test screen.
    ASSERT_TRUE(engine::UiDriver::Click(detail->startQuest->gameObject()));
    Advance(0.6);
    EXPECT_TRUE(Panel().QuestExperimentPresenter->gameObject().activeSelf()) << "start opens the test screen";
}

TEST_F(PanelTest, ACompletedLevelAsksForAReviewAndNoLevelSaysSo) {
    LoadMenu();
    Open(Entry(2));
    // Marks the loaded level directly, which spares the test a submission.
    Panel()._quest[0].isCompleted = true;
    Panel().StartQuest(1);
    Advance(0.6);
    EXPECT_NE(Screen().find("مرور سوالات"), std::string::npos) << Screen();
    // Answers no, so the test screen must stay closed.
    ASSERT_TRUE(engine::UiDriver::Click("خیر"));
    Advance(0.6);
    EXPECT_FALSE(Panel().QuestExperimentPresenter->gameObject().activeSelf());
    // Three levels are loaded, so 9 is out of range and must open no popup.
    Panel().StartQuest(9);
    Advance(0.6);
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_OpenQuestDetail"), nullptr)
        << "a level that is not loaded is ignored";

    // With the tests emptied, the next opening loads no levels, and asking for the list gives a
    // message in its place.
    Serve([](nlohmann::json& e) { e["tests"] = nlohmann::json::array(); });
    Open(Entry(2));
    Panel().OpenQuestLevelSelectPanel();
    Advance(0.6);
    EXPECT_NE(Screen().find("نبود آزمون"), std::string::npos) << Screen();
    EXPECT_FALSE(Panel().questLevelSelect->activeSelf());
}

TEST_F(PanelTest, ControlsDoNothingBeforeAnOpeningCompleted) {
    LoadMenu();
    // The third fetch of the opening is cut off. The first two succeed, so the experiment is
    // stored although the opening never completes.
    server().Script("GET", "/experiments-v2/A/test/1", standin::ScriptedReply::Close());
    Panel().SetupExperimentPageInfo(Entry(2));
    // Open() would not do here, as it waits for a completed opening. Waiting for the request and
    // then a further second gives the failure time to be handled.
    ASSERT_TRUE(RunUntil([&] { return !server().RequestsTo("/experiments-v2/A/test/1").empty(); }));
    Advance(1.0);
    EXPECT_FALSE(Panel().isOpened());
    Panel().StartExperiment();
    Panel().OpenQuestLevelSelectPanel();
    Panel().StartQuest(1);
    Panel().OpenReport();
    Panel().PlayVideo();
    Advance(0.6);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_Message"), nullptr);
    ASSERT_NE(Data().GetValue<CurrentExperiment>().Value, nullptr)
        << "what was stored before the failure stays";
}

TEST_F(PanelTest, StartOpensTheLaunchWithTheMissionTotals) {
    LoadMenu();
    Open(Entry(2));
    // Clicking the button, not calling StartExperiment, covers the listener as well.
    ASSERT_TRUE(engine::UiDriver::Click(Panel().experimentButton->gameObject()));
    ASSERT_EQ(launches.size(), 1u);
    // The launch gets seconds, where the card shows the same total as 17 minutes.
    EXPECT_EQ(launches[0].totalTime, 1020);
    EXPECT_EQ(launches[0].coin, 120);
    EXPECT_EQ(launches[0].scene, "ForceGauge");
}

TEST_F(PanelTest, TheReportButtonOffersTheFormOrAReviewOfWhatWasSent) {
    LoadMenu();
    Open(Entry(2));
    Panel().OpenReport();
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_SendReportInfo") != nullptr; }));
    // Clears the form away, so the popups found later come from the second OpenReport.
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    Advance(0.6);
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    report::SubmitReportModel answers;
    for (const char* id : {"A-r1", "A-r2", "A-r3"}) answers.Questions.push_back({id, "سوال", "پاسخ"});
    auto sent = reports->SendReports(answers, "A");
    ASSERT_TRUE(RunUntil([&] { return sent.IsCompleted(); }));
    Panel().OpenReport();
    // The panel has to learn from the server that a report was sent, so the offer is polled for.
    ASSERT_TRUE(RunUntil([] { return Screen().find("مرور گزارش") != std::string::npos; }));
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("بله"));
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_ShowReportResult") != nullptr; }));
}

TEST_F(PanelTest, ClosingRaisesOneBackToRoadMapAndForgetsTheExperimentStart) {
    LoadMenu();
    Open(Entry(2));
    // Set after the opening on purpose: a 1 beforehand would leave the menu on, and the check that
    // closing brings it back would prove nothing.
    Data().SetValue<IsExperimentStart>(1);
    bus.heard.clear();
    ASSERT_TRUE(engine::UiDriver::Click(Panel().closePanel->gameObject()));
    // Comparing the whole list fails on a repeated event as well as on a different one.
    EXPECT_EQ(bus.heard, std::vector<std::string>{"BackToRoadMap"});
    EXPECT_EQ(Data().GetValue<IsExperimentStart>().Value, -1);
    // The menu is back as soon as the click is handled, while the panel itself goes inactive only
    // after the slide out.
    EXPECT_TRUE(Panel().menu->activeSelf());
    Advance(0.6);
    EXPECT_FALSE(Panel().gameObject().activeSelf());
    EXPECT_FLOAT_EQ(Panel().transform().localPosition().y, -2000.0f);
}

TEST_F(PanelTest, AfterAnExperimentThePanelShowsAtOnceAndLeavesTheMenu) {
    LoadMenu();
    Data().SetValue<IsExperimentStart>(1);
    // Calls the setup directly, because the 0.6 s that Open() adds would let a slide finish
    // unnoticed.
    Panel().SetupExperimentPageInfo(Entry(2));
    ASSERT_TRUE(RunUntil([] { return Panel().isOpened(); }));
    EXPECT_EQ(Panel().transform().localPosition().y, 0.0f) << "no slide";
    // Gives a slide, had one started, time to end and switch the menu off.
    Advance(0.6);
    EXPECT_TRUE(Panel().menu->activeSelf());
}

}  // namespace
}  // namespace lab
