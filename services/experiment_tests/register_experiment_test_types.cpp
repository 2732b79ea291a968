/*
 * Registers the question bank's two models and its asset type by name, in the registry the caller
 * passes in.
 */
#include "services/experiment_tests/register_experiment_test_types.h"

#include "engine/serial/type_registry.h"
#include "services/experiment_tests/experiment_test_messages.h"

namespace lab {

void RegisterExperimentTestTypes(engine::TypeRegistry& registry) {
    registry.RegisterModel<quests::QuestConfig>("QuestConfig");
    registry.RegisterModel<quests::QuestLevelConfig>("QuestLevelConfig");
    registry.RegisterAsset<quests::QuestContainer>("QuestContainer");
}

}  // namespace lab
