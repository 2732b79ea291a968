#include "services/register_services_types.h"

#include "engine/serial/type_registry.h"

namespace lab {

void RegisterServicesTypes(engine::TypeRegistry& registry) {
    (void)registry;
}

}  // namespace lab
