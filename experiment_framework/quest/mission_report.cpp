/*
 * Sends a finished mission to the mission service, then reads the experiment and its missions back
 * into the data manager. The entry point starts a coroutine and lets go of it, so the caller
 * neither waits nor learns the result. The three service calls run strictly one after another, and
 * an exception in one skips those that follow.
 */
#include "experiment_framework/quest/mission_report.h"

#include <exception>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "services/experiments/retrieve_experiment_service.h"
#include "services/missions/mission_service.h"

namespace lab::framework {
namespace {

// Holds the services, never the scene: the scene may be gone by the time an answer comes.
engine::Task<void> RunMissionReport(std::string missionType) {
    auto data = ServiceLocator::FindService<IDataManager>();
    auto missions = ServiceLocator::FindService<MissionService>();
    auto experiments = ServiceLocator::FindService<RetrieveExperimentService>();
    if (!data || !missions || !experiments) {
        engine::Log::Warning("The mission is not reported: its services are not installed");
        co_return;
    }
    // Read once before the first wait, so all three calls concern the same experiment even if the
    // selection changes meanwhile. With nothing selected the id is empty and is sent as such.
    const std::string experimentId = data->GetValue<SelectedExperimentId>().Value.value_or("");
    try {
        co_await missions->MissionCompleted(experimentId, missionType);
        // A refresh that brings nothing usable keeps what the panels already read.
        std::shared_ptr<ExperimentModel> experiment = co_await experiments->GetExperimentById(experimentId);
        if (experiment) data->SetValue<CurrentExperiment>(experiment);
        // If this call throws, the experiment stored just above stays stored.
        std::shared_ptr<RetrieveMissionModel> mission = co_await missions->RetrieveMission(experimentId);
        if (mission && !mission->Items.empty()) data->SetValue<CurrentMission>(mission);
    } catch (const std::exception& error) {
        engine::Log::Info(std::string("The mission report ended: ") + error.what());
    }
}

}  // namespace

void StartMissionReport(std::string missionType) {
    // The string is moved into the coroutine's own parameter, because the caller's copy may be
    // gone while the calls are still waiting.
    RunMissionReport(std::move(missionType)).Forget();
}

}  // namespace lab::framework
