// The sign-in screens' component and asset types, for the app-wide registration.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterSignInTypes(engine::TypeRegistry& registry);

}  // namespace lab
