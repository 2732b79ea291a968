/*
 * Lists an experiment's missions with the caller's completion marks, and records completions. Both
 * handlers look the experiment up first and share the completions table, whose keys join user,
 * experiment and item type. Whether a key is already there decides if a completion is the first
 * one, and only a first one pays rewards, tries for a badge and moves world progress.
 */
#include "standin/mission_routes.h"

#include <string>

#include "standin/achievement_routes.h"
#include "standin/experiment_catalog.h"
#include "standin/rewards.h"
#include "standin/stand_in_server.h"
#include "standin/world_routes.h"

namespace standin {
namespace {

// Counts by walking the experiment's current missions and looking each one up, so a stored
// completion for a type the experiment does not list is not counted.
int CompletedCount(const StandInStore& store, const std::string& user, const std::string& id,
                   const nlohmann::json& experiment) {
    int completed = 0;
    for (const auto& item : experiment["missions"]) {
        if (store.Has(MissionCompletionsTable, UserKey(user, id, item["type"].get<std::string>())))
            ++completed;
    }
    return completed;
}

void GetMissions(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    nlohmann::json items = nlohmann::json::array();
    int coin = 0;
    int diamond = 0;
    int time = 0;
    for (const auto& item : (*experiment)["missions"]) {
        const std::string type = item["type"];
        // The completion mark is looked up for the user of this request; the rewards and the time
        // come straight from the experiment and are summed below for the totals.
        items.push_back(
            {{"type", type},
             {"coin", item["coin"]},
             {"diamond", item["diamond"]},
             {"time", item["time"]},
             {"completed", server.Store().Has(MissionCompletionsTable, UserKey(request.subject, id, type))}});
        coin += item["coin"].get<int>();
        diamond += item["diamond"].get<int>();
        time += item["time"].get<int>();
    }
    reply.SetJson({{"id", "missions-" + id},
                   {"experimentId", id},
                   {"version", 1},
                   {"items", items},
                   {"totalCoin", coin},
                   {"totalDiamond", diamond},
                   {"totalTime", time},
                   {"commentCoin", 20},
                   {"createdAt", "2024-09-01T08:30:00.000Z"},
                   {"updatedAt", "2024-10-12T14:05:00.000Z"}});
}

void CompleteMission(StandInServer& server, const RouteRequest& request, RouteReply& reply) {
    const std::string id = request.PathParam("id");
    auto experiment = FindExperiment(server.Store(), id);
    if (!experiment) return reply.SetMessage(404, "experiment not found");
    const auto& body = request.json;
    // The checks run from left to right, so the body is known to be an object holding the field
    // before its type is read.
    if (!body.is_object() || !body.contains("itemType") || !body["itemType"].is_string())
        return reply.SetMessage(400, "itemType must be a mission item type");
    const std::string type = body["itemType"];
    const nlohmann::json* item = nullptr;
    for (const auto& candidate : (*experiment)["missions"]) {
        // Points into the experiment held above, which has to stay alive and unchanged while item
        // is used.
        if (candidate["type"] == type) item = &candidate;
    }
    if (!item) return reply.SetMessage(400, "the experiment has no mission item " + type);

    StandInStore& store = server.Store();
    const std::string key = UserKey(request.subject, id, type);
    // Must be read before the completion is stored below, otherwise no completion would count as
    // the first.
    const bool first = !store.Has(MissionCompletionsTable, key);
    nlohmann::json badges = nlohmann::json::array();
    std::string completedAt;
    if (first) {
        completedAt = NowText();
        store.PutJson(MissionCompletionsTable, key, {{"completedAt", completedAt}});
        Credit(store, request.subject, (*item)["coin"].get<int>(), (*item)["diamond"].get<int>());
        // AwardBadge may return nothing, in which case the reply's badge list stays empty.
        if (auto award = AwardBadge(server, request.subject, FirstExperimentBadgeId, "mission"))
            badges.push_back(*award);
    } else {
        // A repeat answers with the time stored by the first completion, not the current one.
        completedAt = store.GetJson(MissionCompletionsTable, key)->value("completedAt", "");
    }
    // Counted after the store was written, so a first completion is included in its own total.
    const int completed = CompletedCount(store, request.subject, id, *experiment);
    const int total = static_cast<int>((*experiment)["missions"].size());
    // Whole-number percentage, rounded down: 1 of 3 gives 33, 2 of 3 gives 66 and 3 of 3 gives
    // 100. Multiplying before dividing matters, since 1 / 3 alone would be 0. Repeats leave the
    // progress as it is.
    if (first && total > 0 && IsWorldExperiment(id))
        SetExperimentProgress(store, request.subject, id, completed * 100 / total);
    reply.SetJson({{"message", first ? "mission completed" : "mission already completed"},
                   {"item",
                    {{"type", type},
                     {"coin", first ? (*item)["coin"].get<int>() : 0},
                     {"diamond", first ? (*item)["diamond"].get<int>() : 0},
                     {"time", (*item)["time"]},
                     {"completedAt", completedAt}}},
                   {"totalCompleted", completed},
                   {"totalItems", total},
                   {"allCompleted", completed == total},
                   {"awardedBadges", badges}},
                  first ? 201 : 200);
}

}  // namespace

// The handlers keep a reference to the server, so it must outlive its registered routes.
void RegisterMissionRoutes(StandInServer& server) {
    server.Get("/experiments-v2/{id}/{v}/mission", [&server](const RouteRequest& request, RouteReply& reply) {
        GetMissions(server, request, reply);
    });
    server.Post("/experiments-v2/{id}/{v}/mission/complete",
                [&server](const RouteRequest& request, RouteReply& reply) {
                    CompleteMission(server, request, reply);
                });
}

}  // namespace standin
