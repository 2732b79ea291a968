/*
 * Hands the caller's registry in turn to the registration functions of the client folders, which
 * name their own types. A folder that gains its first type needs an include and a call here.
 */
#include "services/register_services_types.h"

#include "engine/serial/type_registry.h"
#include "services/experiment_tests/register_experiment_test_types.h"
#include "services/force_update/register_force_update_types.h"
#include "services/resource_data/color_data.h"
#include "services/video_player/register_video_player_types.h"

namespace lab {

void RegisterServicesTypes(engine::TypeRegistry& registry) {
    RegisterForceUpdateTypes(registry);
    RegisterVideoPlayerTypes(registry);
    RegisterResourceDataTypes(registry);
    RegisterExperimentTestTypes(registry);
}

}  // namespace lab
