// The experiment record and its lab report (bearer routes; experiments from experiment_catalog.h).
//
//   GET  "/experiments-v2/{id}"                  the record; 404 {"message"} for an unknown id
//   GET  "/experiments-v2/{id}/{v}/report"       {"questions": [{"id", "question_text", "answer"}],
//                                                "score", "message", "evaluated"} with the user's answers
//   POST "/experiments-v2/{id}/{v}/submit-report" {"questions": [{"question_id", "question_text", "answer"}]}
//        -> the stored report {"_id", "experimentId", "experimentVersionId", "questions", "score",
//           "message", "coin", "createdAt", "updatedAt", "awardedBadges"}; the report's coins are
//           credited on the first submit only; 400 when a question is unknown or unanswered.
//
// Table "reports": user + "|" + experiment -> the stored report.
#pragma once

namespace standin {

class StandInServer;

inline constexpr const char* ReportsTable = "reports";

void RegisterExperimentRoutes(StandInServer& server);

}  // namespace standin
