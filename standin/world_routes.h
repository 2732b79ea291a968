// The consumer worlds and the progress in them.
//
//   GET "/world", GET "/world/school" (bearer): [{"id","slug","image","description","coin","diamond",
//        "lock","experimentsData":[{"id","slug","unique_name","courseId","courseName","grade",
//        "version","title","description","longDescription","preview_image","video","images",
//        "isPublished","missionDiamond","createdAt","updatedAt","rewards":{...},
//        "studentsCompletedCount","reportsCount","progress"}]}]; "progress" is the asking user's.
//   GET "/world/{worldId}/progress" (bearer): {"worldId","experiments":[{"experimentId","progress"}]},
//        404 for an unknown world.
//   GET "/world/experiments/{experimentId}/progress" (bearer): {"experimentId","progress"}, 404 for
//        an unknown experiment.
//
// Routes that advance an experiment (a completed mission) call SetExperimentProgress.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace standin {

class StandInServer;
class StandInStore;

// Progress, user id -> {experiment id: percent}.
inline constexpr const char* ExperimentProgressTable = "experimentProgress";

// Experiment ids of the built-in worlds.
inline constexpr const char* NewtonExperimentId = "exp-newton-second-law";
inline constexpr const char* PendulumExperimentId = "exp-pendulum";
inline constexpr const char* AcidBaseExperimentId = "exp-acid-base";
inline constexpr const char* GasLawsExperimentId = "exp-gas-laws";
inline constexpr const char* SchoolLensExperimentId = "exp-school-lens";

int ExperimentProgressOf(const StandInStore& store, std::string_view userId, std::string_view experimentId);
void SetExperimentProgress(StandInStore& store, std::string_view userId, std::string_view experimentId,
                           int percent);
// True when an experiment of that id is in one of the worlds.
bool IsWorldExperiment(std::string_view experimentId);

void RegisterWorldRoutes(StandInServer& server);

}  // namespace standin
