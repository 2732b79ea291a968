// The experiment test screen in the detail panel of the school menu, on levels the stand-in serves:
// pass and fail, the counter, checking, colours, the right-answer count, the countdown, a review,
// what a send raises, and the result popup's minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "menus/menu_scene_fixture.h"
#include "menus/quest/quest_experiment_presenter.h"
#include "menus/quest/quest_popups.h"

namespace lab {
namespace {

// Level uses this text both as the first option and as the correct answer, so in each question
// built here row 0 is the right one and rows 1 to 3 are wrong.
constexpr const char* kRight = "درست";

// "<prefix><n>", built by appending: GCC 12's release optimiser misreads a literal + std::to_string
// as an overlapping copy and warns.
std::string Numbered(const char* prefix, int n) {
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

nlohmann::json Level(int level, int questions, int seconds) {
    // Made an array from the start, because a default json value is null and would stay null for a
    // level without questions.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= questions; ++i)
        list.push_back({{"_id", Numbered("q", level) + "-" + std::to_string(i)},
                        {"question_text", Numbered("سوال ", i)},
                        {"options", {kRight, "نادرست", "شاید", "هیچ"}},
                        {"correct_answer", kRight},
                        {"order", i},
                        {"points", 1},
                        {"isActive", true}});
    return {{"_id", Numbered("t", level)},
            {"level", level},
            {"time", seconds},
            {"coin", 10 * level},
            {"diamond", level},
            {"isActive", true},
            {"questions", list}};
}

// A menu with one experiment, "A", whose panel is already open when a test begins. Its levels have
// five, five and three questions, so the pass mark of three can be tried against two sizes.
class TestScreenTest : public testing::MenuSceneTest {
  protected:
    // The order matters: the base fixture comes first, then the experiment and its selection are
    // put in place, and after that the menu is loaded and the panel opened on them.
    void SetUp() override {
        MenuSceneTest::SetUp();
        nlohmann::json entry = DefaultExperiment("A");
        entry["tests"] = {Level(1, 5, 300), Level(2, 5, 300), Level(3, 3, 599)};
        PutExperiment("A", entry);
        Data().SetValue<SelectedExperimentId>("A");
        LoadMenu();
        OpenPanel();
    }

    // Also called in the middle of a test, so that the panel takes up the levels with the progress
    // sent since it was last opened.
    void OpenPanel() {
        Panel().SetupExperimentPageInfo(
            RoadmapModel("نیروسنج", "", "", "ForceGauge", "", {"همه"}, "rm-1", 5, 100, true, "A", 2));
        // A fatal assertion leaves this helper but not its caller, so a panel that does not open
        // is reported here and the test still runs on.
        ASSERT_TRUE(RunUntil([] { return Panel().isOpened(); }));
        Advance(0.6);
    }

    static QuestExperimentPresenter& Screen() { return *Panel().QuestExperimentPresenter.Get(); }
    static SingleQuestPresenter& Question() { return *Screen().questPresenter.Get(); }
    static QuestChoicePresenter& Row(int i) { return *Question().choices[static_cast<std::size_t>(i)].Get(); }
    // Reads the button's own flag, so it tells what the screen chose for the button even if a
    // parent object is hidden.
    static bool Shown(const engine::Ref<engine::Button>& button) { return button->gameObject().activeSelf(); }

    // Levels count from 1 and the panel's list from 0, so Take(3) opens _quest[2]. The 0.6 seconds
    // outlast the screen's slide of kSlideSeconds, 0.5.
    void Take(int level) {
        // A copy, so the model given to Setup is not a reference into the panel's own list.
        const quests::QuestLevelModel chosen = Panel()._quest[static_cast<std::size_t>(level - 1)];
        Screen().Setup(chosen);
        Advance(0.6);
    }

    // Answers the shown question (row 0 is right) and checks it.
    static void Answer(bool right) {
        Row(right ? 0 : 1).toggle->SetIsOn(true);
        Screen().CheckAnswerButton();
    }

    // Looked up anew at each use, since the popup is destroyed when it closes and a kept pointer
    // would dangle. Null means no result popup is open.
    static Popup_QuestResult* Result() {
        auto* found = engine::UiDriver::FindByPath("Popup_QuestResult");
        return found ? found->GetComponent<Popup_QuestResult>() : nullptr;
    }
};

// Goes through all three levels on one screen, so each case also shows that the one before it left
// nothing behind. Two right of five fails, three of five passes, and so does three of three.
TEST_F(TestScreenTest, ThreeRightAnswersPassWhateverTheLevelSize) {
    struct Case {
        int level;
        std::vector<bool> answers;
        bool pass;
        const char* count;
    };
    const std::vector<Case> cases{
        {1, {true, true, false, false, false}, false, "2 از 5"},
        {2, {true, false, true, false, true}, true, "3 از 5"},
        {3, {true, true, true}, true, "3 از 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Take(c.level);
        const int n = static_cast<int>(c.answers.size());
        for (int i = 0; i < n; ++i) {
            // The counter is one more than the index: the first of five questions reads "1 از 5".
            EXPECT_EQ(Screen().questionCountText->text(), std::to_string(i + 1) + " از " + std::to_string(n));
            Answer(c.answers[static_cast<std::size_t>(i)]);
            if (i + 1 < n) {
                EXPECT_TRUE(Shown(Screen().nextQuestion));
                Screen().SetupNextQuestion();
            }
        }
        EXPECT_FALSE(Shown(Screen().nextQuestion)) << "no next on the last question";
        EXPECT_TRUE(Shown(Screen().seeFinishExam));
        // Checking the last answer is what starts the send; no further button is pressed. A send
        // forgets the previous result first, so a value found here belongs to this level, and
        // waiting for it means the popup opens with the real rewards.
        ASSERT_TRUE(RunUntil([] { return Data().GetValue<QuestCompleteData>().Value != nullptr; }));
        Screen().OpenPopupResult();
        Advance(0.6);
        ASSERT_NE(Result(), nullptr);
        EXPECT_EQ(Result()->successAnswer->text(), c.count);
        EXPECT_EQ(Result()->PassExam[0]->activeSelf(), c.pass);
        EXPECT_EQ(Result()->FailExam[0]->activeSelf(), !c.pass);
        EXPECT_EQ(Result()->coinRewardText->text(), "+ " + std::to_string(10 * c.level));
        ASSERT_TRUE(engine::UiDriver::Click(Result()->acceptButton->gameObject()));
        Advance(1.2);
        EXPECT_FALSE(Screen().gameObject().activeSelf()) << "the result closes the screen";
        // The index is back at the first question, which the next case relies on for its counter.
        EXPECT_EQ(Screen().currentQuestionIndex, 0);
    }
}

TEST_F(TestScreenTest, CheckingWithoutAChoiceSaysSoAndLeavesTheQuestion) {
    Take(1);
    Screen().CheckAnswerButton();
    Advance(0.6);
    const std::string screen = engine::UiDriver::Snapshot({.logicalText = true});
    EXPECT_NE(screen.find("گزینه ای انتخاب نشده است"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ابتدا یک گزینه را انتخاب نمایید"), std::string::npos) << screen;
    EXPECT_TRUE(Shown(Screen().checkAnswer));
    EXPECT_FALSE(Question().checkAnswer);
    // The notice is cleared away before the rows are tried, so the rest of the test works on the
    // question alone.
    ServiceLocator::FindService<IPopupManager>()->RemoveAllPopups();
    Row(1).toggle->SetIsOn(true);
    Row(2).toggle->SetIsOn(true);
    EXPECT_FALSE(Row(1).toggle->isOn()) << "one choice at a time";
    EXPECT_TRUE(Row(2).toggle->isOn());
}

// With row 1 chosen, three colourings are told apart: the wrong choice, the right answer that was
// not chosen, and row 2, which is neither and stays transparent.
TEST_F(TestScreenTest, AWrongChoiceIsColouredWrongAndTheRightOneRight) {
    Take(1);
    Answer(false);
    EXPECT_EQ(Row(1).answerBackGround->color(), Row(1).wrongAsnwerColor);
    EXPECT_EQ(Row(0).answerBackGround->color(), Row(0).trueAnswerColor);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Row(2).answerBackGround->color(), (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(Question().correctAnswer, 0);
}

// Goes from question 1 to 2, back to 1 and on to 2 again. Showing an answered question again must
// neither count it twice nor store a second answer for it.
TEST_F(TestScreenTest, TheRightCountRisesOnceAcrossBackAndForth) {
    Take(1);
    Answer(true);
    EXPECT_EQ(Question().correctAnswer, 1);
    Screen().SetupNextQuestion();
    Screen().ShowPrevQuestion();
    EXPECT_FALSE(Shown(Screen().checkAnswer)) << "an answered question shows no check";
    EXPECT_TRUE(Row(0).toggle->isOn()) << "the earlier choice shows";
    Screen().SetupNextQuestion();
    EXPECT_EQ(Question().correctAnswer, 1);
    EXPECT_EQ(Screen()._selectedAnswer.size(), 1u);
}

TEST_F(TestScreenTest, TheCountdownChangesAfterASecondReachesZeroAndAsksToLeave) {
    // Taken before Setup, to show that the countdown leaves the old text standing until its first
    // whole second has passed.
    const std::string first = Screen().timer->text();
    // Setup is called directly because Take would use up 0.6 seconds of the time being measured.
    Screen().Setup(Panel()._quest[0]);
    Advance(0.95);
    EXPECT_EQ(Screen().timer->text(), first);
    Advance(0.1);
    EXPECT_EQ(Screen().timer->text(), "04:59") << "minutes first";
    // 0.95 + 0.1 + 299 = 300.05 seconds have passed of the level's 300, so the text has just
    // reached zero. The question to leave comes one tick later, at about 301, which is why it must
    // still be absent here.
    Advance(299.0);
    EXPECT_EQ(Screen().timer->text(), "00:00");
    EXPECT_EQ(engine::UiDriver::FindByPath("Popup_ExitExam"), nullptr);
    Advance(1.0);
    EXPECT_EQ(Screen().timer->text(), "00:00") << "never below zero";
    ASSERT_NE(engine::UiDriver::FindByPath("Popup_ExitExam"), nullptr) << "the time-out asks to leave";
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("StayButton"));
    // Two more seconds would be enough for a countdown that was still running to change the text
    // or ask again.
    Advance(2.0);
    EXPECT_TRUE(Screen().gameObject().activeSelf()) << "closing the question returns to the level";
    EXPECT_EQ(Screen().timer->text(), "00:00") << "without a countdown";
}

// Takes the level in two sittings: one answer is saved by a pause, then the other two complete it.
// Only the completing send may raise events.
TEST_F(TestScreenTest, CompletionRaisesCoinFinishAndAwardInOrderAndASaveNothing) {
    Take(3);
    Answer(true);
    Screen().SetupNextQuestion();
    // Drops what opening the screen and answering raised, so that the check below sees the save
    // alone.
    bus.heard.clear();
    Screen().OnApplicationPause(true);
    ASSERT_TRUE(
        RunUntil([&] { return !server().RequestsTo("/experiments-v2/A/test/1/save-progress").empty(); }));
    // Gives a late event time to arrive; checking as soon as the request was seen could pass too
    // early.
    Advance(0.5);
    EXPECT_TRUE(bus.heard.empty()) << "a save raises nothing";
    Screen().OpenFinishExamPanel();
    Advance(0.6);
    bus.heard.clear();

    OpenPanel();
    Take(3);
    // One of the level's three questions was saved, which leaves two.
    EXPECT_EQ(Screen()._question.Quests.size(), 2u) << "the saved answer is not asked again";
    Answer(true);
    Screen().SetupNextQuestion();
    Answer(true);
    ASSERT_TRUE(RunUntil([&] { return !bus.heard.empty(); }));
    Advance(0.5);
    EXPECT_EQ(bus.heard, (std::vector<std::string>{"CoinEvent", "FinishQuest", "CheckAward"}));
    // One payment of 10 * 3 coins for level 3, and none for the earlier save.
    EXPECT_EQ(bus.coins, std::vector<int>{30});
}

// The level is first completed for real and the panel reopened, so the review runs on answers that
// came back through the panel's own list.
TEST_F(TestScreenTest, AReviewHasNoCountdownAndClosesWithoutAPopup) {
    Take(3);
    for (int i = 0; i < 3; ++i) {
        Answer(true);
        if (i < 2) Screen().SetupNextQuestion();
    }
    ASSERT_TRUE(RunUntil([] { return Data().GetValue<QuestCompleteData>().Value != nullptr; }));
    Screen().OpenFinishExamPanel();
    Advance(0.6);
    OpenPanel();
    ASSERT_TRUE(Panel()._quest[2].isCompleted);
    Take(3);
    EXPECT_FALSE(Screen().timerObject->activeSelf());
    EXPECT_FALSE(Shown(Screen().checkAnswer));
    EXPECT_TRUE(Row(0).toggle->isOn()) << "the stored answer shows";
    Screen().SetupNextQuestion();
    Screen().SetupNextQuestion();
    EXPECT_FALSE(Shown(Screen().nextQuestion));
    EXPECT_TRUE(Shown(Screen().seeFinishExam));
    // The same button that opens the result after a test just closes the screen in a review, where
    // nothing was sent.
    Screen().OpenPopupResult();
    Advance(0.6);
    EXPECT_EQ(Result(), nullptr);
    EXPECT_FALSE(Screen().gameObject().activeSelf());
    Take(1);
    EXPECT_TRUE(Screen().timerObject->activeSelf()) << "the next level taken counts down again";
}

TEST_F(TestScreenTest, AFailedSendKeepsTheAnswersAndOffersARetry) {
    Take(3);
    server().Script("POST", "/experiments-v2/A/test/1/submit",
                    standin::ScriptedReply::Json(500, {}).Times(1));
    for (int i = 0; i < 3; ++i) {
        Answer(true);
        if (i < 2) Screen().SetupNextQuestion();
    }
    ASSERT_TRUE(RunUntil([] { return engine::UiDriver::FindByPath("Popup_NoInternet") != nullptr; }));
    EXPECT_EQ(Screen()._selectedAnswer.size(), 3u);
    EXPECT_EQ(Data().GetValue<QuestCompleteData>().Value, nullptr) << "no earlier result to show";
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click("RetryButton"));
    // The kept answers are emptied once a send has succeeded, so an empty list is the sign that
    // the retry went through.
    ASSERT_TRUE(RunUntil([] { return Screen()._selectedAnswer.empty(); }));
    EXPECT_TRUE(RunUntil([] { return Data().GetValue<QuestCompleteData>().Value != nullptr; }));
}

// The result asked for before the submit answered shows the level's rewards once the answer comes,
// not the nothing stored while the send was on its way.
TEST_F(TestScreenTest, TheResultAskedForDuringTheSendShowsTheRewardsWhenTheyCome) {
    Take(3);
    // Half a second of delay leaves time to open the popup while the submit is still unanswered.
    server().Script("POST", "/experiments-v2/A/test/1/submit",
                    standin::ScriptedReply::Delay(std::chrono::milliseconds(500)).Times(1));
    for (int i = 0; i < 3; ++i) {
        Answer(true);
        if (i < 2) Screen().SetupNextQuestion();
    }
    Screen().OpenPopupResult();
    Step();
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->coinRewardText->text(), "+ 0") << "nothing has come yet";
    ASSERT_TRUE(RunUntil([] { return Result()->coinRewardText->text() == "+ 30"; }))
        << Result()->coinRewardText->text();
    EXPECT_EQ(Result()->diamondRewardText->text(), "+ 3");
    EXPECT_EQ(Result()->successAnswer->text(), "3 از 3");

    // A result opened with nothing on its way keeps what it showed. The answer can come before the
    // popup has finished opening, and a button takes no tap until then.
    Advance(0.6);
    ASSERT_TRUE(engine::UiDriver::Click(Result()->acceptButton->gameObject()));
    Advance(1.2);
    // Stored directly, without a send, so there is no answer for the popup to wait for and it must
    // keep the zero rewards of this empty result.
    Data().SetValue<QuestCompleteData>(std::make_shared<QuestResultModel>());
    Screen().OpenPopupResult();
    Advance(0.6);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Result()->coinRewardText->text(), "+ 0");
}

TEST(QuestResultMinutesTest, RoundsToTheNearestMinuteHalvesToEvenThenAddsOne) {
    // 30 s is 0.5 minutes and rounds down to 0, 90 s is 1.5 and rounds up to 2, 150 s is 2.5 and
    // rounds down to 2. Adding one gives 1, 3 and 3.
    const std::vector<std::pair<float, int>> cases{{0, 1}, {30, 1}, {89, 2}, {90, 3}, {150, 3}, {299, 6}};
    for (const auto& [seconds, minutes] : cases)
        EXPECT_EQ(Popup_QuestResult::ShownMinutes(seconds), minutes) << seconds;
}

}  // namespace
}  // namespace lab
