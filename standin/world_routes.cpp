#include "standin/world_routes.h"

#include <string>
#include <vector>

#include "standin/stand_in_server.h"

namespace standin {
namespace {

struct ExperimentEntry {
    const char* id;
    const char* slug;
    const char* uniqueName;
    const char* courseName;
    const char* title;
    const char* description;
};

struct WorldEntry {
    const char* id;
    const char* slug;
    const char* description;
    int coin;
    int diamond;
    bool lock;
    std::vector<ExperimentEntry> experiments;
};

const std::vector<WorldEntry>& PublicWorlds() {
    static const std::vector<WorldEntry> worlds = {
        {"world-motion",
         "دنیای حرکت",
         "نیرو، حرکت و انرژی",
         300,
         12,
         false,
         {{"exp-tutorial-3d", "tutorial-3d", "Tutorial3D", "فیزیک", "آموزش محیط سه‌بعدی",
           "راه کار با آزمایشگاه"},
          {NewtonExperimentId, "newton-second-law", "PlaceholderExperiment", "فیزیک", "قانون دوم نیوتن",
           "رابطه‌ی نیرو، جرم و شتاب"},
          {PendulumExperimentId, "pendulum", "PlaceholderExperiment", "فیزیک", "آونگ ساده",
           "دوره‌ی تناوب آونگ"}}},
        {"world-matter",
         "دنیای ماده",
         "اسید، باز و محلول‌ها",
         200,
         8,
         true,
         {{"exp-tutorial-ar", "tutorial-ar", "TutorialAR", "شیمی", "آموزش واقعیت افزوده", "آزمایش روی میز"},
          {AcidBaseExperimentId, "acid-base", "PlaceholderExperiment", "شیمی", "اسید و باز",
           "شناساگرها و رنگ محلول‌ها"}}},
    };
    return worlds;
}

const std::vector<WorldEntry>& SchoolWorlds() {
    static const std::vector<WorldEntry> worlds = {
        {"world-school-light",
         "نور در مدرسه",
         "آزمایش‌های نور کلاس",
         150,
         5,
         false,
         {{SchoolLensExperimentId, "school-lens", "PlaceholderExperiment", "فیزیک", "عدسی همگرا",
           "تصویر شمع روی پرده"}}},
    };
    return worlds;
}

nlohmann::json Rewards() {
    return {
        {"missions",
         {{{"type", "3d"}, {"coin", 10}, {"time", 300}},
          {{"type", "ar"}, {"coin", 15}, {"time", 300}},
          {{"type", "cube"}, {"coin", 15}, {"time", 300}}}},
        {"tests",
         {{{"level", 1}, {"coin", 10}, {"diamond", 1}, {"time", 120}},
          {{"level", 2}, {"coin", 20}, {"diamond", 2}, {"time", 180}}}},
        {"report", {{"coin", 30}, {"teacherDiamond", 3}, {"teacherCoin", 20}, {"description", "گزارش کار"}}},
        {"totalMaxCoins", 120},
        {"totalMaxDiamonds", 6}};
}

nlohmann::json ExperimentJson(StandInServer& server, const ExperimentEntry& experiment,
                              std::string_view userId) {
    const std::string picture = server.BaseUrl() + "/pictures/experiment.png";
    return {{"id", experiment.id},
            {"slug", experiment.slug},
            {"unique_name", experiment.uniqueName},
            {"courseId", std::string("course-") + experiment.slug},
            {"courseName", experiment.courseName},
            {"grade", "هفتم"},
            {"version", 1},
            {"title", experiment.title},
            {"description", experiment.description},
            {"longDescription", experiment.description},
            {"preview_image", picture},
            {"video", ""},
            {"images", {picture}},
            {"isPublished", true},
            {"missionDiamond", 3},
            {"createdAt", "2024-09-01T08:30:00.000Z"},
            {"updatedAt", "2024-10-12T14:05:00.000Z"},
            {"rewards", Rewards()},
            {"studentsCompletedCount", 42},
            {"reportsCount", 7},
            {"progress", ExperimentProgressOf(server.Store(), userId, experiment.id)}};
}

nlohmann::json WorldsJson(StandInServer& server, const std::vector<WorldEntry>& worlds,
                          std::string_view userId) {
    nlohmann::json list = nlohmann::json::array();
    for (const WorldEntry& world : worlds) {
        nlohmann::json experiments = nlohmann::json::array();
        for (const ExperimentEntry& experiment : world.experiments)
            experiments.push_back(ExperimentJson(server, experiment, userId));
        list.push_back({{"id", world.id},
                        {"slug", world.slug},
                        {"image", server.BaseUrl() + "/pictures/world.png"},
                        {"description", world.description},
                        {"coin", world.coin},
                        {"diamond", world.diamond},
                        {"lock", world.lock},
                        {"experimentsData", std::move(experiments)}});
    }
    return list;
}

const WorldEntry* FindWorld(std::string_view id) {
    for (const auto* worlds : {&PublicWorlds(), &SchoolWorlds()})
        for (const WorldEntry& world : *worlds)
            if (id == world.id) return &world;
    return nullptr;
}

nlohmann::json ProgressOf(const StandInStore& store, std::string_view userId) {
    auto stored = store.GetJson(ExperimentProgressTable, userId);
    return stored && stored->is_object() ? *stored : nlohmann::json::object();
}

}  // namespace

int ExperimentProgressOf(const StandInStore& store, std::string_view userId, std::string_view experimentId) {
    const nlohmann::json progress = ProgressOf(store, userId);
    auto found = progress.find(std::string(experimentId));
    return found != progress.end() && found->is_number_integer() ? found->get<int>() : 0;
}

void SetExperimentProgress(StandInStore& store, std::string_view userId, std::string_view experimentId,
                           int percent) {
    nlohmann::json progress = ProgressOf(store, userId);
    progress[std::string(experimentId)] = percent;
    store.PutJson(ExperimentProgressTable, userId, progress);
}

bool IsWorldExperiment(std::string_view experimentId) {
    for (const auto* worlds : {&PublicWorlds(), &SchoolWorlds()})
        for (const WorldEntry& world : *worlds)
            for (const ExperimentEntry& experiment : world.experiments)
                if (experimentId == experiment.id) return true;
    return false;
}

void RegisterWorldRoutes(StandInServer& server) {
    server.Get("/world", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(WorldsJson(server, PublicWorlds(), request.subject));
    });
    server.Get("/world/school", [&server](const RouteRequest& request, RouteReply& reply) {
        reply.SetJson(WorldsJson(server, SchoolWorlds(), request.subject));
    });
    server.Get("/world/{worldId}/progress", [&server](const RouteRequest& request, RouteReply& reply) {
        const WorldEntry* world = FindWorld(request.PathParam("worldId"));
        if (!world) {
            reply.SetMessage(404, "no such world");
            return;
        }
        nlohmann::json experiments = nlohmann::json::array();
        for (const ExperimentEntry& experiment : world->experiments) {
            experiments.push_back(
                {{"experimentId", experiment.id},
                 {"progress", ExperimentProgressOf(server.Store(), request.subject, experiment.id)}});
        }
        reply.SetJson({{"worldId", world->id}, {"experiments", std::move(experiments)}});
    });
    server.Get("/world/experiments/{experimentId}/progress",
               [&server](const RouteRequest& request, RouteReply& reply) {
                   const std::string id = request.PathParam("experimentId");
                   if (!IsWorldExperiment(id)) {
                       reply.SetMessage(404, "no such experiment");
                       return;
                   }
                   reply.SetJson({{"experimentId", id},
                                  {"progress", ExperimentProgressOf(server.Store(), request.subject, id)}});
               });
}

}  // namespace standin
