// An experiment's missions: read them (the stored copy when offline) and report a finished
// mission item. Both variants install it; the quest runner and the experiment detail panel call it.
#pragma once

#include <memory>
#include <string>

#include "engine/core/task.h"
#include "infrastructure/models/mission_models.h"
#include "infrastructure/service_locator.h"
#include "services/missions/mission_messages.h"

namespace lab {

class MissionService : public Service {
  public:
    // Offline, the stored copy of the experiment's missions; otherwise the server's answer, which
    // replaces the stored copy. Fails when neither is there.
    virtual engine::Task<std::shared_ptr<RetrieveMissionModel>> RetrieveMission(std::string experimentId) = 0;
    // The rewards of a confirmed completion of the item type ("3d", "ar" or "cube"). Offline with
    // a queue installed, the completion is queued and an empty result comes back; offline without
    // one, and on any answer that confirms nothing, it fails.
    virtual engine::Task<std::shared_ptr<MissionCompletedModel>> MissionCompleted(std::string experimentId,
                                                                                  std::string itemType) = 0;
};

}  // namespace lab
