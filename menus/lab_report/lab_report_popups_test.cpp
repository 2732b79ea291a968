// The lab-report popups against the stand-in's questionnaire of experiment "A": the send button's
// rule, what is posted, the thanks and its coins, a send that fails, and the grade of a sent report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_driver.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "menus/lab_report/lab_report_popups.h"
#include "menus/menu_scene_fixture.h"
#include "services/experiments/retrieve_report_service.h"

namespace lab {
namespace {

// Every test goes through the real popups: OpenForm takes the path a player takes, from info popup
// to form, and Input and CanSend then read the form's own members. Reward supplies the numbers
// that the info popup shows and that the thanks shows later.
class LabReportTest : public testing::MenuSceneTest {
  protected:
    static Report Reward() {
        Report reward;
        reward.Coin = 5;
        reward.TeacherCoin = 10;
        reward.TeacherDiamond = 2;
        return reward;
    }

    static IPopupManager& Popups() { return *ServiceLocator::FindService<IPopupManager>(); }

    // The form as the info popup opens it, once the questionnaire arrived.
    static Popup_SendReport& OpenForm() {
        auto* info = Popups().OpenPopup<Popup_SendReportInfo>(true);
        info->Setup("A", Reward());
        EXPECT_EQ(info->coinText->text(), "5");
        EXPECT_EQ(info->teacherCoinText->text(), "10");
        EXPECT_EQ(info->teacherDiamondText->text(), "2");
        // Setup returns before the questionnaire is there, so the click waits until the popup
        // holds its questions.
        EXPECT_TRUE(RunUntil([info] { return !info->_reportModels.Questions.empty(); }));
        Advance(0.6);
        EXPECT_TRUE(engine::UiDriver::Click(info->openReportButton->gameObject()));
        Advance(0.6);
        return *engine::UiDriver::FindByPath("Popup_SendReport")->GetComponent<Popup_SendReport>();
    }

    // Each _answeredReport entry pairs a question with a Ref to its input presenter. The index
    // must stay below the vector's size, which is 3 for experiment "A".
    static ReportInputPresenter& Input(Popup_SendReport& form, std::size_t i) {
        return *form._answeredReport[i].second.Get();
    }
    static bool CanSend(Popup_SendReport& form) { return form.sendReportButton->interactable(); }
};

TEST_F(LabReportTest, SendIsEnabledOnlyOnceEveryAnswerHoldsACharacter) {
    Popup_SendReport& form = OpenForm();
    // Asserted, not just expected, because the steps below index the inputs 0 to 2.
    ASSERT_EQ(form._answeredReport.size(), 3u);
    EXPECT_EQ(Input(form, 0).headerText->text(), "هدف این آزمایش را با کلمات خودت بنویس.");
    struct Step {
        std::size_t input;
        std::string text;
        bool canSend;
        const char* why;
    };
    // The steps build on each other: a text stays in its input until a later step replaces it.
    // After the third step the inputs hold a word, three words and a space, so sending is allowed;
    // the fourth empties input 1 and the fifth fills it again.
    const std::vector<Step> steps{
        {0, "اندازه گیری", false, "two inputs still empty"},
        {1, "فنر کشیده شد", false, "one input still empty"},
        {2, " ", true, "a space counts as an answer"},
        {1, "", false, "clearing one disables it again"},
        {1, "کشیدگی", true, "all three answered"},
    };
    for (const Step& s : steps) {
        Input(form, s.input).input->SetText(s.text);
        EXPECT_EQ(CanSend(form), s.canSend) << s.why;
    }
}

TEST_F(LabReportTest, StoredAnswersPrefillAndKeepSendDisabledUntilAChange) {
    auto reports = ServiceLocator::FindService<RetrieveReportService>();
    report::SubmitReportModel earlier;
    for (const char* id : {"A-r1", "A-r2", "A-r3"}) earlier.Questions.push_back({id, "سوال", "پاسخ قبلی"});
    auto sent = reports->SendReports(earlier, "A");
    // The send has to be complete before the form opens, or the questionnaire could be fetched
    // without the stored answers.
    ASSERT_TRUE(RunUntil([&] { return sent.IsCompleted(); }));
    Popup_SendReport& form = OpenForm();
    EXPECT_EQ(Input(form, 0).GetInput(), "پاسخ قبلی");
    EXPECT_FALSE(CanSend(form)) << "prefilled, yet nothing changed";
    // One changed answer out of three is enough; the other two keep their prefilled text.
    Input(form, 2).input->SetText("پاسخ تازه");
    EXPECT_TRUE(CanSend(form));
}

TEST_F(LabReportTest, TheTypedAnswersArePostedAndTheThanksShowsTheExperimentsCoin) {
    Popup_SendReport& form = OpenForm();
    const std::vector<std::string> typed{"هدف", "دیدم", "نتیجه"};
    for (std::size_t i = 0; i < typed.size(); ++i) Input(form, i).input->SetText(typed[i]);
    ASSERT_TRUE(engine::UiDriver::Click(form.sendReportButton->gameObject()));
    Advance(0.6);
    // The send button first leads to a confirmation, so the test has to press "بله" (yes) before
    // it can wait for the thanks.
    ASSERT_TRUE(engine::UiDriver::Click("بله"));
    ASSERT_TRUE(
        RunUntil([] { return engine::UiDriver::FindByPath("Popup_FinishReportSuccessfully") != nullptr; }));
    const auto posted = server().RequestsTo("/experiments-v2/A/1/submit-report");
    // Exactly one post is allowed; the assertion also guards posted[0] below.
    ASSERT_EQ(posted.size(), 1u);
    const nlohmann::json body = posted[0].Json();
    // Indexing a const JSON array past its end is undefined, so the size is settled before the
    // answers are read.
    ASSERT_EQ(body["questions"].size(), 3u);
    for (std::size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(body["questions"][i]["answer"], typed[i]);
    EXPECT_EQ(body["questions"][0]["question_id"], "A-r1");
    auto* thanks = engine::UiDriver::FindByPath("Popup_FinishReportSuccessfully")
                       ->GetComponent<Popup_FinishReportSuccessfully>();
    EXPECT_EQ(thanks->coinReward->text(), "5") << "the experiment's coin, whatever the server grants";
    // Comparing whole vectors checks the order and the absence of further events as well: the coin
    // event comes before the award check. The 5 is Reward().Coin.
    EXPECT_EQ(bus.heard, (std::vector<std::string>{"CoinEvent", "CheckAward"}));
    EXPECT_EQ(bus.coins, std::vector<int>{5});
}

TEST_F(LabReportTest, AFailedSendKeepsTheFormWithItsAnswersAndOffersARetry) {
    server().Script("POST", "/experiments-v2/A/1/submit-report",
                    standin::ScriptedReply::Json(500, {}).Times(1));
    Popup_SendReport& form = OpenForm();
    // The plain reference would dangle if the failure closed the form. The Ref can be asked
    // whether the form still lives before it is used again.
    const engine::Ref<Popup_SendReport> kept(form);
    for (std::size_t i = 0; i < 3; ++i) Input(form, i).input->SetText("پاسخ");
    ASSERT_TRUE(engine::UiDriver::Click(form.sendReportButton->gameObject()));
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("بله"));
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_NoInternet") != nullptr; }));
    Advance(0.6);
    ASSERT_TRUE(kept.IsAlive());
    // The last input stands for the typed answers: its text must have survived the failure.
    EXPECT_EQ(Input(*kept.Get(), 2).GetInput(), "پاسخ");
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_FinishReportSuccessfully"), nullptr);
    ASSERT_TRUE(engine::UiDriver::Click("RetryButton"));
    ASSERT_TRUE(
        RunUntil([] { return engine::UiDriver::FindByPath("Popup_FinishReportSuccessfully") != nullptr; }));
    // One failed post and one retry; a higher count would mean that the form sent by itself as
    // well.
    EXPECT_EQ(server().RequestsTo("/experiments-v2/A/1/submit-report").size(), 2u);
}

TEST_F(LabReportTest, TheGradeIsOutOfTwentyToOneDecimal) {
    // The expected grades are score * 20 / 50: 45 gives 18, 21 gives 8.4 and 1 gives 0.4. A whole
    // grade is written without a decimal part, so 50 gives "20" and not "20.0".
    const std::vector<std::pair<int, std::string>> cases{{50, "نمره :20 از 20"},
                                                         {45, "نمره :18 از 20"},
                                                         {21, "نمره :8.4 از 20"},
                                                         {0, "نمره :0 از 20"},
                                                         {1, "نمره :0.4 از 20"}};
    for (const auto& [score, text] : cases)
        EXPECT_EQ(Popup_ShowReportResult::GradeText(score), text) << score;
}

TEST_F(LabReportTest, ASentReportShowsItsAnswersAndTheGradeOnceGraded) {
    // Both rounds send the same score and message, so "evaluated" alone decides whether the
    // teacher's area shows.
    for (const bool graded : {false, true}) {
        nlohmann::json questionnaire = {{"questions",
                                         {{{"id", "A-r1"}, {"question_text", "هدف"}, {"answer", "اندازه"}},
                                          {{"id", "A-r2"}, {"question_text", "دیدی"}, {"answer", "کشیدگی"}}}},
                                        {"score", 45},
                                        {"message", "خوب بود"},
                                        {"evaluated", graded}};
        // Times(1) ties each scripted report to its own round; the next round scripts its own with
        // the other flag.
        server().Script("GET", "/experiments-v2/A/1/report",
                        standin::ScriptedReply::Json(200, questionnaire).Times(1));
        auto* result = Popups().OpenPopup<Popup_ShowReportResult>(true);
        result->Setup("A");
        // Two children mean that the report has arrived and both answer rows are built, so the
        // checks below read finished content.
        ASSERT_TRUE(RunUntil([result] { return result->reportContainer->childCount() == 2; }));
        EXPECT_EQ(result->teacherEvalutedArea->activeSelf(), graded);
        if (graded) {
            EXPECT_EQ(result->score->text(), "نمره :18 از 20");
            EXPECT_EQ(result->teacherMessage->text(), "خوب بود");
        }
        // Child 1 is the second question, so its answer also shows that the rows keep the order of
        // the report.
        auto* row =
            result->reportContainer->GetChild(1)->gameObject().GetComponent<ViewReportDataPresenter>();
        EXPECT_EQ(row->answerText->text(), "کشیدگی");
        // The popup of this round has to go before the next one opens, so that the second round
        // reads a popup set up from its own reply.
        Popups().RemoveAllPopups();
        Advance(0.6);
    }
}

}  // namespace
}  // namespace lab
