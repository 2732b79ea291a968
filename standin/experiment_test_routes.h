// An experiment's test levels with each user's progress (bearer routes; levels from
// experiment_catalog.h).
//
//   GET  "/experiments-v2/{id}/test/{v}"                {"tests": [{"_id", "experimentVersionId",
//        "level", "time", "diamond", "coin", "isActive", "questions", "userProgress": {"status",
//        "currentQuestionIndex", "answeredQuestions", "totalQuestions", "startedAt",
//        "lastActivityAt", "timeSpent", "answers": [{"question_id", "question_text", "user_answer"}],
//        "canResume"}}], "totalRewards": {"diamond", "coin"}}; status "not_started", "in_progress"
//        or "completed"
//   POST "/experiments-v2/{id}/test/{v}/save-progress"  {"level", "answers", "currentQuestionIndex"}:
//        keeps the answers (one per question, the latest wins) and the index; 200 {"success": true};
//        400 for an unknown level or question, 409 for a completed level
//   POST "/experiments-v2/{id}/test/{v}/submit"         {"answers": [...]}: the level of the answers'
//        questions is completed with them and the saved ones; 200 {"score", "message", "diamond",
//        "coin", "awardedBadges"} with the level's rewards credited on its first completion only;
//        400 without answers or for questions of no level, 409 for a completed level
//
// Table "testProgress": user + "|" + experiment + "|" + level -> the progress record.
#pragma once

namespace standin {

class StandInServer;

inline constexpr const char* TestProgressTable = "testProgress";

void RegisterExperimentTestRoutes(StandInServer& server);

}  // namespace standin
