// The menus' share of the app-wide type registration.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterMenusTypes(engine::TypeRegistry& registry);

}  // namespace lab
