/*
 * Logs the finished mode and count, then hands all four values to the QuestIsComplete listeners,
 * so the diagnostic line precedes anything those listeners log themselves.
 */
#include "experiment_framework/hubs/quest_event_manager.h"

#include <string>

#include "engine/core/log.h"

namespace lab::framework {

void QuestEventManager::InvokeQuestIsComplete(QuestModeEnum mode, int completedModesCount, float time,
                                              ClipRef goalAudio) {
    engine::Log::Info("MODE = " + std::string(ToString(mode)) + " compeletedModeCount " +
                      std::to_string(completedModesCount));
    QuestIsComplete.Invoke(mode, completedModesCount, time, std::move(goalAudio));
}

}  // namespace lab::framework
