// The screens' shared widgets in the app-wide type registration.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterAppShellTypes(engine::TypeRegistry& registry);

}  // namespace lab
