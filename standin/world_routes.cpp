/*
 * Answers the world and progress requests by joining the fixed demo worlds with the asking user's
 * stored percentages. Each user has one JSON object of percentages, and both the reading and the
 * writing function load it through ProgressOf, so an absent or malformed entry counts as no
 * progress. The worlds are only read here, which lets the helpers hand out references and pointers
 * into them. Routes that take an id check it against both lists first, since a progress lookup
 * alone cannot tell an unknown id from an experiment not yet started.
 */
#include "standin/world_routes.h"

#include <string>

#include "standin/demo_data.h"
#include "standin/stand_in_server.h"

namespace standin {
namespace {

// The worlds of the demo data's list "public" or "school".
const nlohmann::json& Worlds(const char* list) {
    // Returns a reference into the demo data, not a copy; FindWorld depends on this, because its
    // pointer must stay valid after the search. A list name the data lacks makes at() throw.
    return DemoData("worlds").at(list);
}

// Mixes fields of the demo experiment, constants shared by every experiment and the user's own
// progress. Absent text fields become empty strings, but absent "rewards" throw. The course id is
// derived from the slug: "lens" gives "course-lens".
nlohmann::json ExperimentJson(StandInServer& server, const nlohmann::json& experiment,
                              std::string_view userId) {
    const std::string picture = server.BaseUrl() + "/pictures/experiment.png";
    const std::string id = experiment.value("id", "");
    const std::string description = experiment.value("description", "");
    return {{"id", id},
            {"slug", experiment.value("slug", "")},
            {"unique_name", experiment.value("unique_name", "")},
            {"courseId", "course-" + experiment.value("slug", "")},
            {"courseName", experiment.value("courseName", "")},
            {"grade", "هفتم"},
            {"version", 1},
            {"title", experiment.value("title", "")},
            {"description", description},
            {"longDescription", description},
            {"preview_image", picture},
            {"video", ""},
            {"images", {picture}},
            {"isPublished", true},
            {"missionDiamond", 3},
            {"createdAt", "2024-09-01T08:30:00.000Z"},
            {"updatedAt", "2024-10-12T14:05:00.000Z"},
            {"rewards", DemoData("worlds").at("rewards")},
            {"studentsCompletedCount", 42},
            {"reportsCount", 7},
            {"progress", ExperimentProgressOf(server.Store(), userId, id)}};
}

nlohmann::json WorldsJson(StandInServer& server, const nlohmann::json& worlds, std::string_view userId) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& world : worlds) {
        nlohmann::json experiments = nlohmann::json::array();
        // Every experiment reads the user's progress from the store again, so a world with four
        // experiments costs four reads. A world without an "experiments" entry throws instead of
        // being listed as empty.
        for (const auto& experiment : world.at("experiments"))
            experiments.push_back(ExperimentJson(server, experiment, userId));
        list.push_back({{"id", world.value("id", "")},
                        {"slug", world.value("slug", "")},
                        {"image", server.BaseUrl() + "/pictures/world.png"},
                        {"description", world.value("description", "")},
                        {"coin", world.value("coin", 0)},
                        {"diamond", world.value("diamond", 0)},
                        {"lock", world.value("lock", false)},
                        {"experimentsData", std::move(experiments)}});
    }
    return list;
}

// The result points into the demo data, so callers must not delete it; it is null when neither
// list has the id. The public list is searched first and wins if both hold the same id.
const nlohmann::json* FindWorld(std::string_view id) {
    for (const char* list : {"public", "school"})
        for (const auto& world : Worlds(list))
            if (world.value("id", "") == id) return &world;
    return nullptr;
}

nlohmann::json ProgressOf(const StandInStore& store, std::string_view userId) {
    auto stored = store.GetJson(ExperimentProgressTable, userId);
    // Anything but an object is treated as empty, so callers can look up and assign by key without
    // checking the type; assigning by a string key on an array would throw.
    return stored && stored->is_object() ? *stored : nlohmann::json::object();
}

}  // namespace

int ExperimentProgressOf(const StandInStore& store, std::string_view userId, std::string_view experimentId) {
    const nlohmann::json progress = ProgressOf(store, userId);
    auto found = progress.find(std::string(experimentId));
    // A percentage stored as anything but an integer, such as 42.5 or "42", reads as 0, just like
    // a missing one.
    return found != progress.end() && found->is_number_integer() ? found->get<int>() : 0;
}

void SetExperimentProgress(StandInStore& store, std::string_view userId, std::string_view experimentId,
                           int percent) {
    // Loads the whole object and writes it back so the user's other experiments keep their values:
    // setting "b" to 50 on {"a":20} stores {"a":20,"b":50}. The percentage and the id are stored
    // as given, so limits on them are up to the caller.
    nlohmann::json progress = ProgressOf(store, userId);
    progress[std::string(experimentId)] = percent;
    store.PutJson(ExperimentProgressTable, userId, progress);
}

bool IsWorldExperiment(std::string_view experimentId) {
    for (const char* list : {"public", "school"})
        for (const auto& world : Worlds(list))
            for (const auto& experiment : world.at("experiments"))
                if (experiment.value("id", "") == experimentId) return true;
    return false;
}

void RegisterWorldRoutes(StandInServer& server) {
    server.Get("/world", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(WorldsJson(server, Worlds("public"), request.subject));
    });
    server.Get("/world/school", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(WorldsJson(server, Worlds("school"), request.subject));
    });
    server.Get("/world/{worldId}/progress", [&server](const RouteRequest& request, RouteReply& reply) {
        const nlohmann::json* world = FindWorld(request.PathParam("worldId"));
        if (!world) {
            reply.SetMessage(404, "no such world");
            return;
        }
        nlohmann::json experiments = nlohmann::json::array();
        // Lists every experiment of the world, with 0 for those the user has not started, so the
        // reader needs no defaults of its own.
        for (const auto& experiment : world->at("experiments")) {
            const std::string id = experiment.value("id", "");
            experiments.push_back({{"experimentId", id},
                                   {"progress", ExperimentProgressOf(server.Store(), request.subject, id)}});
        }
        reply.SetJson({{"worldId", world->value("id", "")}, {"experiments", std::move(experiments)}});
    });
    server.Get("/world/experiments/{experimentId}/progress",
               [&server](const RouteRequest& request, RouteReply& reply) {
                   const std::string id = request.PathParam("experimentId");
                   // Without this test an unknown id would be answered with progress 0 instead of
                   // a 404.
                   if (!IsWorldExperiment(id)) {
                       reply.SetMessage(404, "no such experiment");
                       return;
                   }
                   reply.SetJson({{"experimentId", id},
                                  {"progress", ExperimentProgressOf(server.Store(), request.subject, id)}});
               });
}

}  // namespace standin
