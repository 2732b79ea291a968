// The HTTP pipeline's types that documents may name: the base-URL asset and the connectivity
// watch component.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterHttpTypes(engine::TypeRegistry& registry);

}  // namespace lab
