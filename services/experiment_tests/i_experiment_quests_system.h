// An experiment's multiple-choice test in levels: the levels with the student's progress, the
// check of a chosen answer, the review of completed levels, and sending a level's answers.
//
// The review, the check and the send work on the levels of the last GetQuest, so the exam
// screens call GetQuest for the experiment first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "infrastructure/models/quest_result_model.h"
#include "infrastructure/service_locator.h"
#include "services/experiment_tests/experiment_test_messages.h"

namespace lab {

class IExperimentQuestsSystem : public Service {
  public:
    using QuestLevelList = std::vector<quests::QuestLevelModel>;

    // The levels, in the server's order; an in-progress level offers only its unanswered
    // questions. Each call empties and refills the same list object.
    virtual engine::Task<std::shared_ptr<QuestLevelList>> GetQuest(std::string experimentId) = 0;
    // The answers of the completed levels of the last GetQuest (the argument is not used).
    virtual engine::Task<std::vector<quests::AnsweredQuestionModel>> GetQuestAnswered(
        std::string experimentId) = 0;
    // False when the level or the question is not among the last GetQuest's levels.
    virtual bool IsAnswerTrue(const std::string& experimentId, int quetLevel, const quests::QuestModel& model,
                              int answerIndex) = 0;
    // Submits the level when these answers complete it, else saves them as progress. Fails
    // without a successful answer, storing nothing.
    virtual engine::Task<std::shared_ptr<QuestResultModel>> SendAnswerToServer(
        quests::AnswerParentModel answers, std::string experimentId, int level, std::string testId) = 0;
};

}  // namespace lab
