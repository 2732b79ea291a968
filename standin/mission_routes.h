// An experiment's missions per user (bearer routes; experiments from experiment_catalog.h).
//
//   GET  "/experiments-v2/{id}/{v}/mission"           {"id", "experimentId", "version", "items":
//        [{"type", "coin", "diamond", "time", "completed"}], "totalCoin", "totalDiamond",
//        "totalTime" (seconds), "commentCoin", "createdAt", "updatedAt"}
//   POST "/experiments-v2/{id}/{v}/mission/complete"  {"itemType": "3d" | "ar" | "cube"}
//        -> {"message", "item": {"type", "coin", "diamond", "time", "completedAt"}, "totalCompleted",
//           "totalItems", "allCompleted", "awardedBadges"}: 201 and the item's rewards credited the
//           first time, 200 with no rewards afterwards (a completed mission stays completed);
//           400 for an item type the experiment has not, 404 for an unknown experiment. A first
//           completion in an experiment of a world moves the user's progress there to the share of
//           its items completed.
//
// Table "missionCompletions": user + "|" + experiment + "|" + item type -> {"completedAt"}.
#pragma once

namespace standin {

class StandInServer;

inline constexpr const char* MissionCompletionsTable = "missionCompletions";

void RegisterMissionRoutes(StandInServer& server);

}  // namespace standin
