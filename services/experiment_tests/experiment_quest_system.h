// The experiment-test client.
//
// Rules it keeps:
// - `_quests` is one list object handed to every caller; GetQuest empties it first, so a failed
//   fetch leaves it empty and the last reply (`_retrieveTestsModel`) as it was.
// - `_retrieveTestsModel` is the last reply as fetched, with every question, so the count of a
//   level's questions and the review see what the server sent.
// - Sending chooses from the last reply: the answers saved before (an in-progress level's
//   currentQuestionIndex) plus these ones against the level's question count. A progress save
//   reports that sum as the new index, so a resumed level can still be finished.
// - A save or a submit counts only with a successful answer; otherwise it fails and stores nothing.
//   The submit's badges are stored before it returns; the result (`QuestCompleteData`) lands
//   through the dispatcher after it returned.
// - At logout (the store cleared) the last reply and the levels are dropped, and answers still on
//   their way store nothing.
// - Build it with std::make_shared: calls in flight hold it weakly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/client_support/store_clear_watch.h"
#include "services/experiment_tests/i_experiment_quests_system.h"

namespace lab {

class ExperimentQuestSystem : public IExperimentQuestsSystem,
                              public std::enable_shared_from_this<ExperimentQuestSystem> {
  public:
    // Looks up IDataManager and IHttpRequestHandler in the registry and loads the question bank.
    ExperimentQuestSystem();

    engine::Task<std::shared_ptr<QuestLevelList>> GetQuest(std::string experimentId) override;
    engine::Task<std::vector<quests::AnsweredQuestionModel>> GetQuestAnswered(
        std::string experimentId) override;
    bool IsAnswerTrue(const std::string& experimentId, int quetLevel, const quests::QuestModel& model,
                      int answerIndex) override;
    engine::Task<std::shared_ptr<QuestResultModel>> SendAnswerToServer(quests::AnswerParentModel answers,
                                                                       std::string experimentId, int level,
                                                                       std::string testId) override;

    // The built-in question bank; null when the app carries none.
    const std::shared_ptr<quests::QuestContainer>& container() const { return _container; }

  private:
    void GenerateQuests(quests::RetrieveTestsModel& data);
    static void FilterCompletedQuests(quests::Test& test);
    // Stores the result later, through the dispatcher, unless the store was cleared since `asked`.
    void SaveData(std::shared_ptr<QuestResultModel> result, StoreClearWatch::Since asked);

    std::shared_ptr<QuestLevelList> _quests = std::make_shared<QuestLevelList>();
    std::optional<quests::RetrieveTestsModel> _retrieveTestsModel;
    std::shared_ptr<quests::QuestContainer> _container;
    std::shared_ptr<IDataManager> _dataManager;
    std::shared_ptr<IHttpRequestHandler> _httpRequestHandler;
    StoreClearWatch _storeCleared;
};

}  // namespace lab
