/*
 * Serves an experiment's test levels and moves a user's progress on a level from "not_started"
 * through "in_progress" to "completed". Saving and submitting share one path: find the level, load
 * its progress or a blank one, merge the given answers, then write the record back. Submitting
 * also scores the merged answers and pays the level's rewards. A completed record refuses both
 * operations with 409, and this keeps the rewards from being paid twice.
 */
#include "standin/experiment_test_routes.h"

#include <string>

#include "standin/achievement_routes.h"
#include "standin/experiment_catalog.h"
#include "standin/rewards.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// The record of a level the user has not touched. It has the fields of a stored one, so callers
// can read or extend either without checking which they got.
nlohmann::json NoProgress(const nlohmann::json& level) {
    return {{"status", "not_started"}, {"currentQuestionIndex", 0},
            {"answeredQuestions", 0},  {"totalQuestions", level["questions"].size()},
            {"startedAt", nullptr},    {"lastActivityAt", nullptr},
            {"timeSpent", 0},          {"answers", nlohmann::json::array()},
            {"canResume", false}};
}

// The pointer leads into `experiment` and is valid only as long as that document lives; null when
// no level has the number.
const nlohmann::json* FindLevel(const nlohmann::json& experiment, int number) {
    for (const auto& level : experiment["tests"]) {
        if (level["level"] == number) return &level;
    }
    return nullptr;
}

// Searches this level only, so a question of another level gives null, which MergeAnswers turns
// into an error.
const nlohmann::json* FindQuestion(const nlohmann::json& level, const std::string& questionId) {
    for (const auto& question : level["questions"]) {
        if (question["_id"] == questionId) return &question;
    }
    return nullptr;
}

// The level holding the question `questionId`, or null.
const nlohmann::json* LevelOfQuestion(const nlohmann::json& experiment, const std::string& questionId) {
    for (const auto& level : experiment["tests"]) {
        if (FindQuestion(level, questionId)) return &level;
    }
    return nullptr;
}

// Uses the level's number, not its "_id": user "u1", experiment "A" and level 2 give "u1|A|2".
std::string ProgressKey(const RouteRequest& request, const std::string& id, const nlohmann::json& level) {
    return UserKey(request.subject, id, std::to_string(level["level"].get<int>()));
}

// Returns a copy and does not store the blank record, so reading a level leaves no row behind.
nlohmann::json ProgressOf(const StandInStore& store, const std::string& key, const nlohmann::json& level) {
    if (auto stored = store.GetJson(TestProgressTable, key)) return *stored;
    return NoProgress(level);
}

// Merges `given` into `progress["answers"]` (one per question, the latest wins); false with
// `error` set when an answer is malformed or names a question of another level.
bool MergeAnswers(const nlohmann::json& level, const nlohmann::json& given, nlohmann::json& progress,
                  std::string& error) {
    if (!given.is_array()) {
        error = "answers must be a list";
        return false;
    }
    // Answers are merged one at a time, so a failure midway leaves `progress` partly changed.
    // Callers therefore pass a copy and store it only when the result is true.
    nlohmann::json& answers = progress["answers"];
    for (const auto& answer : given) {
        if (!answer.is_object() || !answer.contains("question_id") || !answer["question_id"].is_string()) {
            error = "every answer needs a question_id";
            return false;
        }
        const std::string questionId = answer["question_id"];
        const nlohmann::json* question = FindQuestion(level, questionId);
        if (!question) {
            error =
                "question " + questionId + " is not in level " + std::to_string(level["level"].get<int>());
            return false;
        }
        // The question text is taken from the catalogue, and a missing "user_answer" is kept as an
        // empty string.
        nlohmann::json kept = {{"question_id", questionId},
                               {"question_text", (*question)["question_text"]},
                               {"user_answer", answer.value("user_answer", "")}};
        bool replaced = false;
        // Replacing in place keeps one entry per question. Saved answers q1=a and q2=b merged with
        // q1=c give q1=c and q2=b, so the count stays 2.
        for (auto& existing : answers) {
            if (existing["question_id"] == questionId) {
                existing = kept;
                replaced = true;
            }
        }
        if (!replaced) answers.push_back(std::move(kept));
    }
    progress["answeredQuestions"] = answers.size();
    progress["lastActivityAt"] = NowText();
    // Set by the first merge only; later ones move just "lastActivityAt".
    if (progress["startedAt"].is_null()) progress["startedAt"] = progress["lastActivityAt"];
    return true;
}

void GetTests(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    nlohmann::json tests = nlohmann::json::array();
    int coin = 0;
    int diamond = 0;
    for (const auto& level : (*experiment)["tests"]) {
        // Works on a copy, since the version, active flag and user's progress belong to the reply
        // and not to the catalogue.
        nlohmann::json test = level;
        test["experimentVersionId"] = (*experiment)["record"]["currentVersionData"]["_id"];
        test["isActive"] = true;
        test["userProgress"] = ProgressOf(server.Store(), ProgressKey(request, id, level), level);
        tests.push_back(std::move(test));
        // The totals cover all levels of the experiment, whether or not the user has completed
        // them.
        coin += level["coin"].get<int>();
        diamond += level["diamond"].get<int>();
    }
    reply.SetJson({{"tests", tests}, {"totalRewards", {{"diamond", diamond}, {"coin", coin}}}});
}

void SaveProgress(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    const auto& body = request.json;
    if (!body.is_object() || !body.contains("level") || !body["level"].is_number_integer())
        return reply.SetMessage(400, "level must be a level number");
    const nlohmann::json* level = FindLevel(*experiment, body["level"].get<int>());
    if (!level) return reply.SetMessage(400, "no such level");
    const std::string key = ProgressKey(request, id, *level);
    nlohmann::json progress = ProgressOf(server.Store(), key, *level);
    // Checked before merging, so a late save cannot reopen a completed level or change its
    // answers.
    if (progress["status"] == "completed") return reply.SetMessage(409, "the level is completed");
    std::string error;
    // "answers" may be left out: the empty list still updates the activity time and lets a client
    // save only its position.
    if (!MergeAnswers(*level, body.value("answers", nlohmann::json::array()), progress, error))
        return reply.SetMessage(400, error);
    progress["status"] = "in_progress";
    progress["canResume"] = true;
    // A save without an index puts the position back to 0.
    progress["currentQuestionIndex"] = body.value("currentQuestionIndex", 0);
    server.Store().PutJson(TestProgressTable, key, progress);
    reply.SetJson({{"success", true}});
}

void Submit(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    const auto& body = request.json;
    if (!body.is_object() || !body.contains("answers") || !body["answers"].is_array() ||
        body["answers"].empty())
        return reply.SetMessage(400, "answers must be a list of answers");
    // A submit carries no level number, so the first answer's question selects the level.
    // MergeAnswers then rejects the request if another answer belongs to a different level.
    const auto& first = body["answers"][0];
    const nlohmann::json* level =
        first.is_object() && first.contains("question_id") && first["question_id"].is_string()
            ? LevelOfQuestion(*experiment, first["question_id"].get<std::string>())
            : nullptr;
    if (!level) return reply.SetMessage(400, "the answers name no question of this test");
    const std::string key = ProgressKey(request, id, *level);
    nlohmann::json progress = ProgressOf(server.Store(), key, *level);
    // This check guards the rewards below: once the completed record is stored, a repeated submit
    // ends here.
    if (progress["status"] == "completed") return reply.SetMessage(409, "the level is completed");
    std::string error;
    if (!MergeAnswers(*level, body["answers"], progress, error)) return reply.SetMessage(400, error);

    int score = 0;
    // Scores the merged list, not just the request's answers. If q1 was saved earlier and only q2
    // is submitted, two right answers give a score of 2.
    for (const auto& answer : progress["answers"]) {
        const nlohmann::json* question = FindQuestion(*level, answer["question_id"].get<std::string>());
        if (question && (*question)["correct_answer"] == answer["user_answer"]) ++score;
    }
    progress["status"] = "completed";
    progress["canResume"] = false;
    // One past the last answered position when questions are answered in order: three answers give
    // index 3.
    progress["currentQuestionIndex"] = progress["answers"].size();
    StandInStore& store = server.Store();
    store.PutJson(TestProgressTable, key, progress);
    const int coin = (*level)["coin"].get<int>();
    const int diamond = (*level)["diamond"].get<int>();
    // The full reward is paid whatever the score; completing the level is what counts.
    Credit(store, request.subject, coin, diamond);
    nlohmann::json badges = nlohmann::json::array();
    // The last argument differs from the "report" passed by the lab-report route, though both name
    // the same badge.
    if (auto award = AwardBadge(server, request.subject, FirstExperimentBadgeId, "test"))
        badges.push_back(*award);
    reply.SetJson({{"score", score},
                   {"message", "آزمون با موفقیت ثبت شد"},
                   {"diamond", diamond},
                   {"coin", coin},
                   {"awardedBadges", badges}});
}

}  // namespace

void RegisterExperimentTestRoutes(StandInServer& server) {
    server.Get("/experiments-v2/{id}/test/{v}", [&server](const RouteRequest& request, RouteReply& reply) {
        GetTests(server, request, reply);
    });
    server.Post(
        "/experiments-v2/{id}/test/{v}/save-progress",
        [&server](const RouteRequest& request, RouteReply& reply) { SaveProgress(server, request, reply); });
    server.Post(
        "/experiments-v2/{id}/test/{v}/submit",
        [&server](const RouteRequest& request, RouteReply& reply) { Submit(server, request, reply); });
}

}  // namespace standin
