/*
 * Forwards one registry to the root, HTTP and configuration registrations in turn, so a single
 * call covers all three.
 */
#include "infrastructure/register_infrastructure_types.h"

#include "infrastructure/config/register_config_types.h"
#include "infrastructure/http/register_http_types.h"
#include "infrastructure/infrastructure_root.h"

namespace lab {

void RegisterInfrastructureTypes(engine::TypeRegistry& registry) {
    RegisterInfrastructureRootTypes(registry);
    RegisterHttpTypes(registry);
    RegisterConfigTypes(registry);
}

}  // namespace lab
