// The infrastructure's contribution to the app-wide type registration: the persistent root's
// components, the common dialogs, the HTTP pipeline's asset and watch, and the configuration assets.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterInfrastructureTypes(engine::TypeRegistry& registry);

}  // namespace lab
