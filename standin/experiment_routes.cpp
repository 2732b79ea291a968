/*
 * Serves an experiment's record and keeps one lab report per user and experiment. The handlers
 * first look the experiment up and answer 404 when there is none. A submit checks the whole
 * request against the catalogue, then writes the report row, credits coins and awards a badge;
 * reading the report joins the catalogue's questions with that row. The row's existence is what
 * tells a first submit from a later one.
 */
#include "standin/experiment_routes.h"

#include <string>

#include "standin/achievement_routes.h"
#include "standin/experiment_catalog.h"
#include "standin/rewards.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// The first question of `experiment`'s report whose id is `questionId`, or null.
const nlohmann::json* ReportQuestion(const nlohmann::json& experiment, const std::string& questionId) {
    // The pointer leads into `experiment`, so the caller must keep that document alive while using
    // it.
    for (const auto& question : experiment["report"]["questions"]) {
        if (question["id"] == questionId) return &question;
    }
    return nullptr;
}

void GetReport(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    // Empty until this user has submitted a report for the experiment; the fields below then fall
    // back to blank values.
    const auto stored = server.Store().GetJson(ReportsTable, UserKey(request.subject, id));
    nlohmann::json questions = nlohmann::json::array();
    // The catalogue decides which questions are listed and in what order, so an unanswered one
    // still appears, with an empty answer.
    for (const auto& question : (*experiment)["report"]["questions"]) {
        std::string answer;
        if (stored) {
            for (const auto& given : (*stored)["questions"]) {
                // The loop runs on after a match, so when the row names a question twice the later
                // answer is shown.
                if (given["question_id"] == question["id"]) answer = given.value("answer", "");
            }
        }
        questions.push_back(
            {{"id", question["id"]}, {"question_text", question["question_text"]}, {"answer", answer}});
    }
    reply.SetJson({{"questions", questions},
                   {"score", stored ? stored->value("score", 0) : 0},
                   {"message", stored ? stored->value("message", "") : ""},
                   {"evaluated", stored ? stored->value("evaluated", false) : false}});
}

void SubmitReport(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    const auto& body = request.json;
    if (!body.is_object() || !body.contains("questions") || !body["questions"].is_array() ||
        body["questions"].empty()) {
        return reply.SetMessage(400, "questions must be a list of answers");
    }
    // Answers are gathered here and stored only after the loop, so a 400 for a later answer leaves
    // the previous report, the coins and the badges untouched.
    nlohmann::json answers = nlohmann::json::array();
    for (const auto& given : body["questions"]) {
        if (!given.is_object() || !given.contains("question_id") || !given["question_id"].is_string())
            return reply.SetMessage(400, "every answer needs a question_id");
        const std::string questionId = given["question_id"];
        const nlohmann::json* question = ReportQuestion(*experiment, questionId);
        if (!question) return reply.SetMessage(400, "unknown question " + questionId);
        // An answer that is absent or not a string becomes empty, and the next check rejects it.
        const std::string answer =
            given.contains("answer") && given["answer"].is_string() ? given["answer"] : "";
        if (answer.empty()) return reply.SetMessage(400, "every question needs an answer");
        // The question text comes from the catalogue, not from the client's copy.
        answers.push_back({{"question_id", questionId},
                           {"question_text", (*question)["question_text"]},
                           {"answer", answer}});
    }

    StandInStore& store = server.Store();
    const std::string key = UserKey(request.subject, id);
    // Must be read before PutJson below replaces the row, because the coins, id, creation time and
    // status code depend on it.
    auto previous = store.GetJson(ReportsTable, key);
    // With a report worth 50 coins, the first submit gives 50 and a second gives 0, which is also
    // the "coin" value then stored.
    const int coin = previous ? 0 : (*experiment)["report"].value("coin", 0);
    const std::string now = NowText();
    // A resubmit keeps "_id" and "createdAt" but replaces the answers and resets score, message
    // and evaluation. A new report number is drawn only on the first submit.
    nlohmann::json report = {
        {"_id", previous ? (*previous)["_id"].get<std::string>()
                         : "RP-" + std::to_string(store.NextNumber("reports"))},
        {"experimentId", id},
        {"experimentVersionId", (*experiment)["record"]["currentVersionData"]["_id"]},
        {"questions", answers},
        {"score", 0},
        {"message", ""},
        {"evaluated", false},
        {"coin", coin},
        {"createdAt", previous ? (*previous)["createdAt"].get<std::string>() : now},
        {"updatedAt", now},
    };
    store.PutJson(ReportsTable, key, report);
    if (coin > 0) Credit(store, request.subject, coin, 0);

    nlohmann::json badges = nlohmann::json::array();
    // An empty result adds nothing, so "awardedBadges" may be an empty list.
    if (auto award = AwardBadge(server, request.subject, FirstExperimentBadgeId, "report"))
        badges.push_back(*award);
    // Removed only from the reply; the stored row keeps the flag, which GetReport reads.
    report.erase("evaluated");
    report["awardedBadges"] = badges;
    reply.SetJson(report, previous ? 200 : 201);
}

}  // namespace

void RegisterExperimentRoutes(StandInServer& server) {
    server.Get("/experiments-v2/{id}", [&server](const RouteRequest& request, RouteReply& reply) {
        auto experiment = FindExperiment(server.Store(), request.PathParam("id"));
        if (!experiment) return reply.SetMessage(404, "experiment not found");
        // FindExperiment returned a copy, so the host's URLs are written into this reply and not
        // into the store or the catalogue.
        NamePicturesOnHost((*experiment)["record"], request.headers.Get("Host"));
        reply.SetJson((*experiment)["record"]);
    });
    server.Get("/experiments-v2/{id}/{v}/report", [&server](const RouteRequest& request, RouteReply& reply) {
        GetReport(server, request, reply);
    });
    server.Post(
        "/experiments-v2/{id}/{v}/submit-report",
        [&server](const RouteRequest& request, RouteReply& reply) { SubmitReport(server, request, reply); });
}

}  // namespace standin
