// The built-in data-asset types of the infrastructure (lessons, course colours, the older
// experiment catalogue), for documents that name them.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterConfigTypes(engine::TypeRegistry& registry);

}  // namespace lab
