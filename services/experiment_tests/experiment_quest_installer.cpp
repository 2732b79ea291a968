/*
 * Creates the quest system, whose constructor does its own lookups and throws without a data
 * store.
 */
#include "services/experiment_tests/experiment_quest_installer.h"

#include <memory>

#include "services/experiment_tests/experiment_quest_system.h"

namespace lab {

void ExperimentQuestInstaller::InstallerService() {
    RegisterService<IExperimentQuestsSystem>(std::make_shared<ExperimentQuestSystem>());
}

}  // namespace lab
