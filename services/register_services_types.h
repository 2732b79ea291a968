// The backend clients' contribution to the app-wide type registration: every model, asset and
// component type a client folder declares is registered here, one line per folder.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterServicesTypes(engine::TypeRegistry& registry);

}  // namespace lab
