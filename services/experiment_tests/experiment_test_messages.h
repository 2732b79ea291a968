// The messages of the experiment-test calls, and the models the exam screens see.
//
//   GET  "/experiments-v2/<experiment id>/test/1"                -> RetrieveTestsModel
//   POST "/experiments-v2/<experiment id>/test/1/save-progress"  SaveProgressRequestBody -> {}
//   POST "/experiments-v2/<experiment id>/test/1/submit"         AnswerParentModel -> QuizResult
//
// The path carries the experiment id and the constant 1 whatever the level; the level travels
// only in a progress save's body, and a test level's own id never leaves the device.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/data_asset.h"
#include "engine/serial/json_model.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/models/mission_models.h"

namespace lab::quests {

std::string TestsPath(std::string_view experimentId);
std::string SaveProgressPath(std::string_view experimentId);
std::string SubmitPath(std::string_view experimentId);

// The statuses a level's progress is tested for; any other value, or none, is neither.
inline constexpr std::string_view kInProgress = "in_progress";
inline constexpr std::string_view kCompleted = "completed";

// One answer: read inside a level's progress and written in the send bodies.
struct AnswerModel {
    std::string questionId;
    std::string questionText;
    // The text of the chosen option.
    std::string answer;

    static void Describe(engine::Fields<AnswerModel>& f) {
        f.Field("question_id", &AnswerModel::questionId);
        f.Field("question_text", &AnswerModel::questionText);
        f.Field("user_answer", &AnswerModel::answer);
    }
};

// The body of a finished level: one answer per question answered in this sitting.
struct AnswerParentModel {
    std::vector<AnswerModel> answers;

    static void Describe(engine::Fields<AnswerParentModel>& f) {
        f.Field("answers", &AnswerParentModel::answers);
    }
};

struct SaveProgressRequestBody {
    int level = 0;
    std::vector<AnswerModel> answers;
    int currentQuestionIndex = 0;

    static void Describe(engine::Fields<SaveProgressRequestBody>& f) {
        f.Field("level", &SaveProgressRequestBody::level);
        f.Field("answers", &SaveProgressRequestBody::answers);
        f.Field("currentQuestionIndex", &SaveProgressRequestBody::currentQuestionIndex);
    }
};

struct UserProgress {
    std::string Status;
    // In an in-progress level, the index of the next question: the number already answered.
    int CurrentQuestionIndex = 0;
    int AnsweredQuestions = 0;
    int TotalQuestions = 0;
    std::string StartedAt;
    std::string LastActivityAt;
    int TimeSpent = 0;
    // May be absent.
    std::optional<std::vector<AnswerModel>> Answers;
    bool CanResume = false;

    static void Describe(engine::Fields<UserProgress>& f) {
        f.Field("status", &UserProgress::Status);
        f.Field("currentQuestionIndex", &UserProgress::CurrentQuestionIndex);
        f.Field("answeredQuestions", &UserProgress::AnsweredQuestions);
        f.Field("totalQuestions", &UserProgress::TotalQuestions);
        f.Field("startedAt", &UserProgress::StartedAt);
        f.Field("lastActivityAt", &UserProgress::LastActivityAt);
        f.Field("timeSpent", &UserProgress::TimeSpent);
        f.Field("answers", &UserProgress::Answers);
        f.Field("canResume", &UserProgress::CanResume);
    }
};

// One multiple-choice question of a test level.
struct Question {
    std::string Id;
    std::string QuestionText;
    std::vector<std::string> Options;
    // The text of the right option.
    std::string CorrectAnswer;
    int Order = 0;
    int Points = 0;
    bool IsActive = false;

    static void Describe(engine::Fields<Question>& f) {
        f.Field("_id", &Question::Id);
        f.Field("question_text", &Question::QuestionText);
        f.Field("options", &Question::Options);
        f.Field("correct_answer", &Question::CorrectAnswer);
        f.Field("order", &Question::Order);
        f.Field("points", &Question::Points);
        f.Field("isActive", &Question::IsActive);
    }
};

// One level of an experiment's test.
struct Test {
    std::string Id;
    std::string ExperimentVersionId;
    int Level = 0;
    int Time = 0;
    int Diamond = 0;
    int Coin = 0;
    bool IsActive = false;
    // In the server's order.
    std::vector<Question> Questions;
    // Absent reads as a level without progress.
    std::optional<UserProgress> UserProgresses;

    static void Describe(engine::Fields<Test>& f) {
        f.Field("_id", &Test::Id);
        f.Field("experimentVersionId", &Test::ExperimentVersionId);
        f.Field("level", &Test::Level);
        f.Field("time", &Test::Time);
        f.Field("diamond", &Test::Diamond);
        f.Field("coin", &Test::Coin);
        f.Field("isActive", &Test::IsActive);
        f.Field("questions", &Test::Questions);
        f.Field("userProgress", &Test::UserProgresses);
    }

    // The progress status, "" without progress.
    std::string_view Status() const { return UserProgresses ? std::string_view(UserProgresses->Status) : ""; }
};

struct TotalRewards {
    int Diamond = 0;
    int Coin = 0;

    static void Describe(engine::Fields<TotalRewards>& f) {
        f.Field("diamond", &TotalRewards::Diamond);
        f.Field("coin", &TotalRewards::Coin);
    }
};

struct RetrieveTestsModel {
    std::vector<Test> Tests;
    lab::quests::TotalRewards TotalRewards;

    static void Describe(engine::Fields<RetrieveTestsModel>& f) {
        f.Field("tests", &RetrieveTestsModel::Tests);
        f.Field("totalRewards", &RetrieveTestsModel::TotalRewards);
    }
};

// The answer to a finished level.
struct QuizResult {
    int Score = 0;
    std::string Message;
    int Diamond = 0;
    int Coin = 0;
    std::optional<std::vector<AwardedBadge>> awardedBadge;

    static void Describe(engine::Fields<QuizResult>& f) {
        f.Field("score", &QuizResult::Score);
        f.Field("message", &QuizResult::Message);
        f.Field("diamond", &QuizResult::Diamond);
        f.Field("coin", &QuizResult::Coin);
        f.Field("awardedBadges", &QuizResult::awardedBadge);
    }
};

class RetrieveTests : public HttpRequest {
  public:
    explicit RetrieveTests(std::string_view experimentId)
        : HttpRequest(nullptr, TestsPath(experimentId), HttpMethod::Get) {}
};

class SaveProgressRequest : public HttpRequest {
  public:
    SaveProgressRequest(const SaveProgressRequestBody& body, std::string_view experimentId)
        : HttpRequest(body, SaveProgressPath(experimentId), HttpMethod::Post) {}
};

class SendAnswerRequest : public HttpRequest {
  public:
    SendAnswerRequest(const AnswerParentModel& body, std::string_view experimentId)
        : HttpRequest(body, SubmitPath(experimentId), HttpMethod::Post) {}
};

// One question as the exam screens see it.
struct QuestModel {
    std::string id;
    std::string Description;
    // Empty for every question built from the server's levels.
    std::string Image;
    std::vector<std::string> Choices;
    // The index of the right choice, -1 when no choice matches.
    int trueAnswer = -1;
};

// One level as the screens see it.
struct QuestLevelModel {
    std::vector<QuestModel> Quests;
    int Coin = 0;
    int Diamond = 0;
    int time = 0;
    // The level's experiment version id.
    std::string experimentId;
    int level = 0;
    std::string TestId;
    bool canStartThisLevel = false;
    bool isCompleted = false;
};

// One reviewed answer of a completed level.
struct AnsweredQuestionModel {
    std::string id;
    int questionLevel = 0;
    // -1 when the student's answer is not among the choices.
    int myAnswer = -1;
    // -1 when the right answer is not among the choices.
    int correctAnswer = -1;
    bool isTrueAnswer = false;
    // Every answer of that level.
    std::vector<AnswerModel> questions;
};

// The built-in question bank, "QuestsCOnfig/QuestContainer". Kept by the service; the levels the
// student sits always come from the server.
struct QuestConfig {
    int questID = 0;
    int exprimentId = 0;
    int questLevel = 0;
    std::vector<std::string> choice;
    std::string description;
    int trueAnswer = 0;

    static void Describe(engine::Fields<QuestConfig>& f) {
        f.Field("questID", &QuestConfig::questID);
        f.Field("exprimentId", &QuestConfig::exprimentId);
        f.Field("questLevel", &QuestConfig::questLevel);
        f.Field("choice", &QuestConfig::choice);
        f.Field("description", &QuestConfig::description);
        f.Field("trueAnswer", &QuestConfig::trueAnswer);
    }
};

struct QuestLevelConfig {
    std::vector<QuestConfig> Quests;
    int time = 0;
    int reward = 0;
    int level = 0;
    std::string experimentId;

    static void Describe(engine::Fields<QuestLevelConfig>& f) {
        f.Field("Quests", &QuestLevelConfig::Quests);
        f.Field("time", &QuestLevelConfig::time);
        f.Field("reward", &QuestLevelConfig::reward);
        f.Field("level", &QuestLevelConfig::level);
        f.Field("experimentId", &QuestLevelConfig::experimentId);
    }
};

class QuestContainer : public engine::DataAsset {
  public:
    static constexpr std::string_view kAssetName = "QuestsCOnfig/QuestContainer";

    std::vector<QuestLevelConfig> quests;

    static void Describe(engine::Fields<QuestContainer>& f) { f.Field("quests", &QuestContainer::quests); }
};

}  // namespace lab::quests
