/*
 * Turns the server's tests of an experiment into playable levels, judges choices and sends answers
 * back as partial progress or as a final submit. GetQuest keeps the reply and lets GenerateQuests
 * build the level list from a second copy that it may trim. IsAnswerTrue reads that list, while
 * GetQuestAnswered and SendAnswerToServer read the kept reply, so a GetQuest has to finish before
 * they have data to work on. Calls that wait for the server note the state of the store first and
 * compare it afterwards.
 */
#include "services/experiment_tests/experiment_quest_system.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/data_fields.h"
#include "services/client_support/service_call_error.h"
#include "services/experiment_tests/register_experiment_test_types.h"

namespace lab {
namespace {

using quests::AnswerModel;
using quests::QuestLevelModel;
using quests::QuestModel;

// The position of the first option equal to `text`, or -1.
int IndexOf(const std::vector<std::string>& options, const std::string& text) {
    auto found = std::find(options.begin(), options.end(), text);
    // For the options a, b, c the text "b" gives 1. As -1 is no valid position, callers can test
    // for >= 0.
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

// The data store is checked at construction because the clear watch and the later writes depend on
// it. A missing request handler is accepted here and makes the methods that send throw instead.
std::shared_ptr<IDataManager> RequiredDataManager() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    if (!dataManager) throw std::logic_error("ExperimentQuestSystem needs an IDataManager installed first");
    return dataManager;
}

std::shared_ptr<quests::QuestContainer> LoadContainer() {
    // The types have to be in the registry before the asset that uses them is loaded.
    RegisterExperimentTestTypes(engine::TypeRegistry::Get());
    return engine::Resources::Load<quests::QuestContainer>(quests::QuestContainer::kAssetName);
}

}  // namespace

// Members are initialised in the order the class declares them, so _dataManager is set before
// _storeCleared uses it. _storeCleared is declared last and therefore destroyed first, while the
// members its callback reaches through `this` still exist.
ExperimentQuestSystem::ExperimentQuestSystem()
    : _container(LoadContainer()),
      _dataManager(RequiredDataManager()),
      _httpRequestHandler(ServiceLocator::FindService<IHttpRequestHandler>()),
      _storeCleared(_dataManager, [this] {
          // Cleared in place, not replaced, so a caller that still holds the list sees it empty.
          _quests->clear();
          _retrieveTestsModel.reset();
      }) {}

engine::Task<std::shared_ptr<IExperimentQuestsSystem::QuestLevelList>> ExperimentQuestSystem::GetQuest(
    std::string experimentId) {
    _quests->clear();
    if (!_httpRequestHandler) throw std::logic_error("ExperimentQuestSystem has no IHttpRequestHandler");
    // The service may be destroyed while the request is out. After the co_await, members are
    // reached only through the locked `me`.
    auto self = engine::WeakSelf(this);
    // Taken before the request goes out, so a clear during the wait is noticed.
    const StoreClearWatch::Since asked = _storeCleared.Now();
    auto request = std::make_shared<quests::RetrieveTests>(experimentId);
    std::shared_ptr<HttpResponse> response = co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
    RequireAnswer(response.get(), "GET " + quests::TestsPath(experimentId));
    auto data = response->ParseData<quests::RetrieveTestsModel>();

    auto me = self.Lock();
    if (!me) throw ServiceCallError("the experiment test service is gone");
    // The levels of one user are no answer for the next.
    if (asked.Cleared()) co_return me->_quests;
    // The copy is kept before GenerateQuests trims `data`. For five questions with two answered,
    // the kept reply still counts five while the list offers three.
    me->_retrieveTestsModel = *data;
    me->GenerateQuests(*data);
    co_return me->_quests;
}

void ExperimentQuestSystem::GenerateQuests(quests::RetrieveTestsModel& data) {
    // Cleared again because an overlapping GetQuest may have filled the list during the wait;
    // without this the levels would appear twice.
    _quests->clear();
    for (std::size_t i = 0; i < data.Tests.size(); ++i) {
        quests::Test& test = data.Tests[i];
        // Levels in other states, such as completed or abandoned, keep all their questions.
        if (test.Status() == quests::kInProgress) FilterCompletedQuests(test);

        QuestLevelModel level;
        level.time = test.Time;
        // This is the version id from the reply, not the id GetQuest was asked for; IsAnswerTrue
        // compares against it.
        level.experimentId = test.ExperimentVersionId;
        level.Coin = test.Coin;
        level.Diamond = test.Diamond;
        level.level = test.Level;
        level.TestId = test.Id;
        level.isCompleted = test.Status() == quests::kCompleted;
        // The first entry is open; a later one needs the entry before it in the reply, whatever
        // its level number, to be completed. Completed, in progress, abandoned gives true, true,
        // false.
        level.canStartThisLevel = i == 0 || data.Tests[i - 1].Status() == quests::kCompleted;
        for (const quests::Question& question : test.Questions) {
            QuestModel quest;
            quest.id = question.Id;
            quest.Description = question.QuestionText;
            quest.Choices = question.Options;
            quest.trueAnswer = IndexOf(question.Options, question.CorrectAnswer);
            level.Quests.push_back(std::move(quest));
        }
        _quests->push_back(std::move(level));
    }
}

// Removes the questions that already have a saved answer, right or wrong, and keeps the order of
// the rest. Saved answers to q2 and q4 out of q1 to q5 leave q1, q3 and q5.
void ExperimentQuestSystem::FilterCompletedQuests(quests::Test& test) {
    if (!test.UserProgresses || !test.UserProgresses->Answers) return;
    const std::vector<AnswerModel>& answers = *test.UserProgresses->Answers;
    std::erase_if(test.Questions, [&](const quests::Question& question) {
        return std::any_of(answers.begin(), answers.end(),
                           [&](const AnswerModel& answer) { return answer.questionId == question.Id; });
    });
}

// Judges by the service's own list: only the id of `model` is read, so a trueAnswer carried by the
// caller's copy has no influence. An unknown experiment, level or question counts as wrong.
bool ExperimentQuestSystem::IsAnswerTrue(const std::string& experimentId, int quetLevel,
                                         const quests::QuestModel& model, int answerIndex) {
    auto level = std::find_if(_quests->begin(), _quests->end(), [&](const QuestLevelModel& candidate) {
        return candidate.experimentId == experimentId && candidate.level == quetLevel;
    });
    if (level == _quests->end()) return false;
    auto quest = std::find_if(level->Quests.begin(), level->Quests.end(),
                              [&](const QuestModel& candidate) { return candidate.id == model.id; });
    if (quest == level->Quests.end()) return false;
    // A question without a right choice has no right answer, not even "no choice" (-1).
    return quest->trueAnswer >= 0 && answerIndex == quest->trueAnswer;
}

// Sends no request and ignores the id: the rows come from whichever experiment was fetched last.
engine::Task<std::vector<quests::AnsweredQuestionModel>> ExperimentQuestSystem::GetQuestAnswered(
    std::string) {
    std::vector<quests::AnsweredQuestionModel> review;
    if (!_retrieveTestsModel) co_return review;
    for (const quests::Test& test : _retrieveTestsModel->Tests) {
        // The progress record is dereferenced without a check of its own, which relies on a
        // completed status coming only with such a record.
        if (test.Status() != quests::kCompleted || !test.UserProgresses->Answers) continue;
        const std::vector<AnswerModel>& answers = *test.UserProgresses->Answers;
        for (const AnswerModel& answer : answers) {
            auto question = std::find_if(
                test.Questions.begin(), test.Questions.end(),
                [&](const quests::Question& candidate) { return candidate.Id == answer.questionId; });
            if (question == test.Questions.end()) continue;
            quests::AnsweredQuestionModel row;
            row.id = answer.questionId;
            row.questionLevel = test.Level;
            row.correctAnswer = IndexOf(question->Options, question->CorrectAnswer);
            row.myAnswer = IndexOf(question->Options, answer.answer);
            // An answer is right only against a right choice that exists.
            row.isTrueAnswer = row.correctAnswer >= 0 && row.myAnswer == row.correctAnswer;
            // Each row carries all answers of its level, not just its own.
            row.questions = answers;
            review.push_back(std::move(row));
        }
    }
    co_return review;
}

engine::Task<std::shared_ptr<QuestResultModel>> ExperimentQuestSystem::SendAnswerToServer(
    quests::AnswerParentModel answers, std::string experimentId, int level, std::string testId) {
    if (!_httpRequestHandler) throw std::logic_error("ExperimentQuestSystem has no IHttpRequestHandler");
    if (!_retrieveTestsModel)
        throw std::logic_error("SendAnswerToServer needs the levels of a GetQuest first");
    const std::vector<quests::Test>& tests = _retrieveTestsModel->Tests;
    // The level number finds the saved count and the test id finds the question count, so both
    // arguments should come from the same QuestLevelModel.
    auto ofLevel = std::find_if(tests.begin(), tests.end(),
                                [&](const quests::Test& test) { return test.Level == level; });
    const int saved = ofLevel != tests.end() && ofLevel->Status() == quests::kInProgress
                          ? ofLevel->UserProgresses->CurrentQuestionIndex
                          : 0;
    auto ofId =
        std::find_if(tests.begin(), tests.end(), [&](const quests::Test& test) { return test.Id == testId; });
    if (ofId == tests.end())
        throw std::invalid_argument("no test level \"" + testId + "\" in the last fetched tests");
    // With five questions and a saved index of 2, two new answers give 4 and are saved as
    // progress; three give 5 and submit the level.
    const int answered = saved + static_cast<int>(answers.answers.size());
    const bool finishes = answered == static_cast<int>(ofId->Questions.size());

    // `tests` and both iterators point into the kept reply, which a logout or another fetch may
    // replace during the wait. What is needed from them is computed above, and the badges are
    // stored through the local `dataManager`, even if the service is gone by then.
    auto self = engine::WeakSelf(this);
    std::shared_ptr<IDataManager> dataManager = _dataManager;
    const StoreClearWatch::Since asked = _storeCleared.Now();
    // A progress save leaves this at its defaults, and SaveData stores it all the same.
    auto result = std::make_shared<QuestResultModel>();
    if (!finishes) {
        quests::SaveProgressRequestBody body;
        // The body holds just this call's answers, while the index counts the earlier ones too.
        body.level = level;
        body.answers = answers.answers;
        body.currentQuestionIndex = answered;
        auto request = std::make_shared<quests::SaveProgressRequest>(body, experimentId);
        std::shared_ptr<HttpResponse> response =
            co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
        RequireSuccess(response.get(), "POST " + quests::SaveProgressPath(experimentId));
    } else {
        auto request = std::make_shared<quests::SendAnswerRequest>(answers, experimentId);
        std::shared_ptr<HttpResponse> response =
            co_await _httpRequestHandler->SendRequest<HttpResponse>(request);
        RequireSuccess(response.get(), "POST " + quests::SubmitPath(experimentId));
        auto quiz = response->ParseData<quests::QuizResult>();
        result->IsCompleted = true;
        result->CoinAmount = static_cast<float>(quiz->Coin);
        result->DiamondAmount = static_cast<float>(quiz->Diamond);
        // Without badges in the reply the field gets an empty list.
        std::vector<AwardedBadge> badges = quiz->awardedBadge.value_or(std::vector<AwardedBadge>());
        co_await StoreAwardedBadges(dataManager, asked, std::move(badges));
    }

    // If the service is gone, the caller still gets the result but it is not stored.
    if (auto me = self.Lock()) me->SaveData(result, asked);
    co_return result;
}

void ExperimentQuestSystem::SaveData(std::shared_ptr<QuestResultModel> result, StoreClearWatch::Since asked) {
    // The lambda shares ownership of the result, because the forgotten task may run after the
    // caller has let go of it.
    StoreForTheSameUser(_dataManager, asked, [result](IDataManager& store) {
        store.SetValue<QuestCompleteData>(result);
    }).Forget();
}

}  // namespace lab
