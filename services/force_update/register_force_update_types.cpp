/*
 * Ties the C++ type ForceUpdateConfig to its asset name in the registry the caller passes in.
 */
#include "services/force_update/register_force_update_types.h"

#include "engine/serial/type_registry.h"
#include "services/force_update/force_update_config.h"

namespace lab {

void RegisterForceUpdateTypes(engine::TypeRegistry& registry) {
    registry.RegisterAsset<ForceUpdateConfig>("ForceUpdateConfig");
}

}  // namespace lab
