/*
 * Checks the quest client from fetched levels to stored rewards, over the server and data store of
 * ClientTest. Tests that need exact questions and progress script the reply with the JSON helpers
 * below; the others use the experiments the server already has, where progress carries over from
 * one call to the next. Await runs a call to its result, and Settle lets the queued work finish,
 * which matters wherever a test looks at the stored result.
 */
#include "services/experiment_tests/experiment_quest_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/data_fields.h"
#include "services/experiment_tests/experiment_quest_installer.h"
#include "services/testing/client_test.h"
#include "standin/achievement_routes.h"
#include "standin/coin_wallet.h"

namespace lab {
namespace {

using quests::AnswerModel;
using quests::AnswerParentModel;
using quests::QuestLevelModel;
using standin::ScriptedReply;

// `right` may be a text outside `options`; that is how a question without a right choice is made.
nlohmann::json Question(const std::string& id, nlohmann::json options, const std::string& right) {
    return {{"_id", id}, {"question_text", "پرسش " + id}, {"options", options}, {"correct_answer", right}};
}

// The chosen option travels as its text, not its position, so the service has to look it up among
// the options.
nlohmann::json Answer(const std::string& questionId, const std::string& chosen) {
    return {{"question_id", questionId}, {"question_text", "پرسش " + questionId}, {"user_answer", chosen}};
}

// A level of `questions`, with a progress record unless `status` is null.
nlohmann::json Level(int level, nlohmann::json questions, nlohmann::json status,
                     nlohmann::json answers = nullptr, int currentQuestionIndex = 0) {
    // Ids and rewards follow from the level number: level 2 gets "T2", 2 diamonds and 20 coins.
    // The version id "A-v1" differs from the "A" in the request path, so mixing them up would
    // show.
    nlohmann::json test = {{"_id", "T" + std::to_string(level)},
                           {"experimentVersionId", "A-v1"},
                           {"level", level},
                           {"time", 60},
                           {"diamond", level},
                           {"coin", 10 * level},
                           {"questions", questions}};
    // With a null status the whole progress record is absent, as for a level not yet started. The
    // index is passed separately and is not derived from the answers.
    if (!status.is_null()) {
        test["userProgress"] = {{"status", status}, {"currentQuestionIndex", currentQuestionIndex}};
        if (!answers.is_null()) test["userProgress"]["answers"] = answers;
    }
    return test;
}

// Builds answers by hand from pairs of question id and chosen text, without a fetched level.
AnswerParentModel Chosen(const std::vector<std::pair<std::string, std::string>>& choices) {
    AnswerParentModel answers;
    for (const auto& [questionId, text] : choices) answers.answers.push_back({questionId, "پرسش", text});
    return answers;
}

class ExperimentQuestTest : public testing::ClientTest {
  protected:
    void SetUp() override {
        // The base has to be set up first: the service looks up the data store in its constructor
        // and throws if there is none.
        ClientTest::SetUp();
        service = std::make_shared<ExperimentQuestSystem>();
    }

    void ServeTests(nlohmann::json tests) {
        // The script covers experiment "A" only, which is the default of Levels().
        server().Script(
            "GET", "/experiments-v2/A/test/1",
            ScriptedReply::Json(200, {{"tests", tests}, {"totalRewards", {{"coin", 1}, {"diamond", 1}}}}));
    }

    std::vector<QuestLevelModel> Levels(const std::string& experimentId = "A") {
        // Returns a copy, since the next GetQuest empties the list object the service shares with
        // its callers.
        return *Await(service->GetQuest(experimentId));
    }

    // Answers the level's offered questions with their right choices, `count` of them.
    static AnswerParentModel RightAnswers(const QuestLevelModel& level, std::size_t count) {
        AnswerParentModel answers;
        for (std::size_t i = 0; i < count && i < level.Quests.size(); ++i) {
            const auto& quest = level.Quests[i];
            // Works only for questions that have a right choice: a trueAnswer of -1 becomes a huge
            // index and at() throws.
            answers.answers.push_back({quest.id, quest.Description, quest.Choices.at(quest.trueAnswer)});
        }
        return answers;
    }

    std::shared_ptr<QuestResultModel> Send(const AnswerParentModel& answers, const QuestLevelModel& level) {
        // The level number and the test id come from the same level, as the service looks up one
        // test by each.
        return Await(service->SendAnswerToServer(answers, "A", level.level, level.TestId));
    }

    std::shared_ptr<ExperimentQuestSystem> service;
};

TEST_F(ExperimentQuestTest, LevelsUnlockInOrderAndAnInProgressLevelOffersOnlyItsUnansweredQuestions) {
    // The right answer of q5 is not among its options, so its trueAnswer becomes -1.
    const nlohmann::json five = {Question("q1", {"a", "b"}, "a"), Question("q2", {"a", "b"}, "b"),
                                 Question("q3", {"a", "b"}, "a"), Question("q4", {"a", "b"}, "b"),
                                 Question("q5", {"a", "b", "c"}, "none of them")};
    // In level 2 the saved answer to q2 is right and the one to q4 is wrong; both questions must
    // disappear from the offer.
    ServeTests({Level(1, five, "completed", {Answer("q1", "a")}),
                Level(2, five, "in_progress", {Answer("q2", "b"), Answer("q4", "a")}, 2),
                Level(3, five, "abandoned"), Level(4, five, nullptr)});

    const auto levels = Levels();

    EXPECT_EQ(server().LastRequest()->target, "/experiments-v2/A/test/1");
    struct Row {
        bool canStart;
        bool completed;
        std::vector<std::string> offered;
    };
    // Level 2 is open because level 1 is completed. Level 3 stays shut behind the level in
    // progress, and level 4 behind the abandoned one. Levels 1, 3 and 4 offer all five questions,
    // since only a level in progress is filtered.
    const Row rows[] = {
        {true, true, {"q1", "q2", "q3", "q4", "q5"}},
        {true, false, {"q1", "q3", "q5"}},
        {false, false, {"q1", "q2", "q3", "q4", "q5"}},
        {false, false, {"q1", "q2", "q3", "q4", "q5"}},
    };
    ASSERT_EQ(levels.size(), 4u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        EXPECT_EQ(levels[i].canStartThisLevel, rows[i].canStart);
        EXPECT_EQ(levels[i].isCompleted, rows[i].completed);
        std::vector<std::string> offered;
        for (const auto& quest : levels[i].Quests) offered.push_back(quest.id);
        EXPECT_EQ(offered, rows[i].offered);
        EXPECT_EQ(levels[i].level, static_cast<int>(i) + 1);
        EXPECT_EQ(levels[i].TestId, "T" + std::to_string(i + 1));
        EXPECT_EQ(levels[i].experimentId, "A-v1");
        EXPECT_EQ(levels[i].Coin, 10 * static_cast<int>(i + 1));
    }

    // This is q2 with the options a and b, where "b" is right, hence position 1.
    const auto& quest = levels[0].Quests[1];
    EXPECT_EQ(quest.Description, "پرسش q2");
    EXPECT_EQ(quest.Image, "");
    EXPECT_EQ(quest.trueAnswer, 1);
    EXPECT_TRUE(service->IsAnswerTrue("A-v1", 1, quest, 1));
    EXPECT_FALSE(service->IsAnswerTrue("A-v1", 1, quest, 0));
    const auto& unmatched = levels[0].Quests[4];
    EXPECT_EQ(unmatched.trueAnswer, -1);
    // Covers "no choice" (-1) and each of the three options of q5.
    for (int choice = -1; choice < 3; ++choice) {
        EXPECT_FALSE(service->IsAnswerTrue("A-v1", 1, unmatched, choice))
            << "no choice is right, -1 included";
    }
    // Questions are found by id alone, so a model with nothing but an id is enough here.
    quests::QuestModel stranger;
    stranger.id = "q-unknown";
    EXPECT_FALSE(service->IsAnswerTrue("A-v1", 1, stranger, -1)) << "an unknown question";
    EXPECT_FALSE(service->IsAnswerTrue("A-v1", 9, quest, 1)) << "an unknown level";
    EXPECT_FALSE(service->IsAnswerTrue("B-v1", 1, quest, 1)) << "another experiment";
}

TEST_F(ExperimentQuestTest, TheReviewMarksAnAnswerRightOnlyAgainstARightChoiceThatExists) {
    EXPECT_TRUE(Await(service->GetQuestAnswered("A")).empty()) << "before any fetch";
    // One answer for each outcome: q1 is right, q2 is wrong (0 against 1), and q3 has neither the
    // chosen nor the right text among its options, so both sides are -1 and it must still not
    // count as right. "gone" belongs to no question, and level 2 is still in progress.
    ServeTests(
        {Level(1,
               {Question("q1", {"a", "b"}, "a"), Question("q2", {"a", "b"}, "b"),
                Question("q3", {"a", "b"}, "neither")},
               "completed", {Answer("q1", "a"), Answer("q2", "a"), Answer("q3", "zzz"), Answer("gone", "a")}),
         Level(2, {Question("q4", {"a"}, "a")}, "in_progress", {Answer("q4", "a")}, 1)});
    // Called for its side effect: the fetch fills the reply that GetQuestAnswered reads.
    Levels();

    // The id differs from the fetched one, yet the rows of "A" come back.
    const auto review = Await(service->GetQuestAnswered("ignored"));

    struct Row {
        std::string id;
        int mine;
        int right;
        bool isRight;
    };
    const Row rows[] = {{"q1", 0, 0, true}, {"q2", 0, 1, false}, {"q3", -1, -1, false}};
    ASSERT_EQ(review.size(), 3u)
        << "an answer to a question the level lacks is skipped; levels not completed too";
    for (std::size_t i = 0; i < review.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(review[i].id, rows[i].id);
        EXPECT_EQ(review[i].questionLevel, 1);
        EXPECT_EQ(review[i].myAnswer, rows[i].mine);
        EXPECT_EQ(review[i].correctAnswer, rows[i].right);
        EXPECT_EQ(review[i].isTrueAnswer, rows[i].isRight);
        // All four answers of the level are attached to every row, the one to "gone" included.
        EXPECT_EQ(review[i].questions.size(), 4u);
    }
}

TEST_F(ExperimentQuestTest, AnswersThatFinishALevelSubmitItAndTheRestAreSavedWithTheRunningCount) {
    // Nothing is scripted here, so the server itself keeps the progress between the sittings.
    auto levels = Levels();
    ASSERT_EQ(levels.size(), 3u);
    ASSERT_EQ(levels[0].Quests.size(), 3u);

    // First sitting: one answer of three is saved.
    auto saved = Send(RightAnswers(levels[0], 1), levels[0]);
    // A progress save returns a result with its default values.
    EXPECT_FALSE(saved->IsCompleted);
    EXPECT_EQ(saved->CoinAmount, 0.0f);
    auto request = server().RequestsTo("/experiments-v2/A/test/1/save-progress").back();
    EXPECT_EQ(request.Json()["level"], 1);
    // Nothing was saved before, so the index is 0 + 1.
    EXPECT_EQ(request.Json()["currentQuestionIndex"], 1);
    EXPECT_EQ(request.Json()["answers"].size(), 1u);

    // Second sitting: one more is saved, counting the one before.
    levels = Levels();
    ASSERT_EQ(levels[0].Quests.size(), 2u);
    // The fetch above is what makes the first answer count: the client takes the saved index from
    // its last reply. 1 saved plus 1 new is 2 of 3, so this is again a save.
    Send(RightAnswers(levels[0], 1), levels[0]);
    request = server().RequestsTo("/experiments-v2/A/test/1/save-progress").back();
    EXPECT_EQ(request.Json()["currentQuestionIndex"], 2) << "the answers saved before plus the new ones";

    // Third sitting: the last answer completes the level, so it is submitted.
    levels = Levels();
    ASSERT_EQ(levels[0].Quests.size(), 1u);
    // Level 2 stays shut as long as level 1 is merely in progress.
    EXPECT_FALSE(levels[1].canStartThisLevel);
    // 2 saved plus 1 new reaches the 3 questions of the level, which selects the submit.
    auto result = Send(RightAnswers(levels[0], 1), levels[0]);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsCompleted);
    EXPECT_EQ(result->CoinAmount, 20.0f);
    EXPECT_EQ(result->DiamondAmount, 1.0f);
    const auto submit = server().RequestsTo("/experiments-v2/A/test/1/submit").at(0);
    EXPECT_EQ(submit.Json().size(), 1u) << "only the answers travel";
    // Just the answer of this sitting is sent; the two earlier ones went out with the saves.
    EXPECT_EQ(submit.Json()["answers"].size(), 1u);
    ASSERT_EQ(dataManager->GetValue<AwardedBadgeData>().Value->size(), 1u)
        << "stored before the call returned";
    EXPECT_EQ(dataManager->GetValue<AwardedBadgeData>().Value->at(0).Badge.Id,
              standin::FirstExperimentBadgeId);
    // The value read here was left by an earlier progress save, which is why it exists and says
    // not completed.
    EXPECT_EQ(dataManager->GetValue<QuestCompleteData>().Value->IsCompleted, false)
        << "the result lands after the call returned";
    Settle();
    EXPECT_TRUE(dataManager->GetValue<QuestCompleteData>().Value->IsCompleted);
    EXPECT_EQ(dataManager->GetValue<QuestCompleteData>().Value->CoinAmount, 20.0f);

    levels = Levels();
    EXPECT_TRUE(levels[0].isCompleted);
    EXPECT_TRUE(levels[1].canStartThisLevel);
    // The server's own balance grew by the 20 coins of this one submit.
    EXPECT_EQ(standin::CoinBalance(server().Store(), kUserId), standin::StartingCoins + 20);
}

TEST_F(ExperimentQuestTest, AResumedLevelSubmitsWhenTheSavedAndNewAnswersCoverIt) {
    const nlohmann::json five = {Question("q1", {"a"}, "a"), Question("q2", {"a"}, "a"),
                                 Question("q3", {"a"}, "a"), Question("q4", {"a"}, "a"),
                                 Question("q5", {"a"}, "a")};
    // The saved index is 2 out of five questions, so three more answers are needed to finish.
    ServeTests({Level(1, five, "in_progress", {Answer("q1", "a"), Answer("q2", "a")}, 2)});
    const auto level = Levels()[0];
    // Both endpoints are scripted because the number of answers decides which one is called.
    server().Script("POST", "/experiments-v2/A/test/1/save-progress", ScriptedReply::Json(200, {}));
    server().Script("POST", "/experiments-v2/A/test/1/submit",
                    ScriptedReply::Json(200, {{"score", 5}, {"coin", 30}, {"diamond", 4}}));
    // Puts a badge in the field beforehand, so finding it empty at the end proves that the submit
    // overwrote it.
    dataManager->GetValue<AwardedBadgeData>().Value->push_back(AwardedBadge{});

    // 2 saved plus 2 new is 4 of 5: a progress save.
    auto twoOfThree = Await(service->SendAnswerToServer(Chosen({{"q3", "a"}, {"q4", "a"}}), "A", 1, "T1"));
    ASSERT_TRUE(twoOfThree);
    EXPECT_FALSE(twoOfThree->IsCompleted);
    EXPECT_EQ(
        server().RequestsTo("/experiments-v2/A/test/1/save-progress").at(0).Json()["currentQuestionIndex"],
        4);

    // There was no fetch in between, so the kept reply still says 2 saved, and 2 + 3 reaches 5.
    // The answers to q3 and q4 are therefore sent once more.
    auto all = Await(
        service->SendAnswerToServer(Chosen({{"q3", "a"}, {"q4", "a"}, {"q5", "a"}}), "A", 1, level.TestId));
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->IsCompleted);
    EXPECT_EQ(all->CoinAmount, 30.0f);
    EXPECT_EQ(all->DiamondAmount, 4.0f);
    ASSERT_TRUE(dataManager->GetValue<AwardedBadgeData>().Value);
    EXPECT_TRUE(dataManager->GetValue<AwardedBadgeData>().Value->empty())
        << "a reply without badges empties the field";
}

TEST_F(ExperimentQuestTest, ASendTheServerDidNotAcceptFailsAndStoresNothing) {
    // One fetch serves all cases, as a send does not change the kept reply.
    auto levels = Levels();
    struct Case {
        const char* why;
        const char* path;
        ScriptedReply reply;
        std::size_t answers;
    };
    // The answer count has to fit the path: 3 of 3 leads to the submit, 1 to the save. The refused
    // submit carries coins that must not reach the store, and the HTML reply has status 200, so
    // that case fails only when the body is parsed.
    const Case cases[] = {
        {"a refused submit", "/experiments-v2/A/test/1/submit", ScriptedReply::Json(400, {{"coin", 9}}), 3},
        {"a submit without answer", "/experiments-v2/A/test/1/submit", ScriptedReply::Close(), 3},
        {"a submit that is not JSON", "/experiments-v2/A/test/1/submit",
         ScriptedReply::Bytes(200, "<html/>", "text/html"), 3},
        {"a refused save", "/experiments-v2/A/test/1/save-progress", ScriptedReply::Json(500, {}), 1},
        {"a save without answer", "/experiments-v2/A/test/1/save-progress", ScriptedReply::Close(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        server().Script("POST", c.path, c.reply);
        EXPECT_TRUE(
            Fails(service->SendAnswerToServer(RightAnswers(levels[0], c.answers), "A", 1, levels[0].TestId)));
        // Removes the reply of this case so that it cannot answer a later one.
        server().ClearScripts();
        // The result would be stored through queued work, so without this a wrong store could go
        // unnoticed.
        Settle();
        EXPECT_TRUE(dataManager->GetValue<AwardedBadgeData>().Value->empty());
        EXPECT_EQ(dataManager->GetValue<QuestCompleteData>().Value, nullptr);
    }
    const std::size_t before = server().RequestCount();
    // The answers would finish the level; the unknown test id alone makes the call fail, before a
    // request is built.
    EXPECT_TRUE(Fails(service->SendAnswerToServer(RightAnswers(levels[0], 3), "A", 1, "no-such-test")));
    EXPECT_EQ(server().RequestCount(), before) << "an unknown level sends nothing";
}

TEST_F(ExperimentQuestTest, AfterLogoutNoLevelsOrRepliesOfThePreviousUserRemain) {
    EXPECT_TRUE(Fails(service->SendAnswerToServer(Chosen({{"x", "a"}}), "A", 1, "A-test-1")))
        << "before any fetch";
    // Awaited directly instead of through Levels(), because the test needs the shared list itself
    // and not a copy.
    auto levels = Await(service->GetQuest("A"));
    ASSERT_EQ(levels->size(), 3u);

    // Clearing the store is the signal the service takes as a logout.
    dataManager->RemoveAll();

    EXPECT_TRUE(levels->empty()) << "the list the screens hold is emptied";
    EXPECT_TRUE(Await(service->GetQuestAnswered("A")).empty());
    // The same kind of send needs a kept reply, and the clear has dropped it.
    EXPECT_TRUE(Fails(service->SendAnswerToServer(Chosen({{"A-test-1-q1", "نیوتن"}}), "A", 1, "A-test-1")));
    // Neither the send before the first fetch nor the one after the logout reached the server.
    EXPECT_EQ(Sent("/experiments-v2/A/test/1/submit") + Sent("/experiments-v2/A/test/1/save-progress"), 0u);
}

TEST_F(ExperimentQuestTest, TheInstallerRegistersTheServiceWithTheBuiltInQuestionBank) {
    ExperimentQuestInstaller().InstallerService();
    // The cast down to the concrete class is needed because container() is not reached through the
    // interface.
    auto installed = std::dynamic_pointer_cast<ExperimentQuestSystem>(
        std::shared_ptr<IExperimentQuestsSystem>(ServiceLocator::FindService<IExperimentQuestsSystem>()));
    ASSERT_TRUE(installed);
    ASSERT_TRUE(installed->container()) << "\"QuestsCOnfig/QuestContainer\" is loaded and kept";
    // The bank exists but holds no quests, so the level of "D" below cannot have come from it.
    EXPECT_TRUE(installed->container()->quests.empty());
    EXPECT_EQ(Await(installed->GetQuest("D"))->size(), 1u) << "levels come from the server";
}

}  // namespace
}  // namespace lab
