// The video popup's component type, for its template.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterVideoPlayerTypes(engine::TypeRegistry& registry);

}  // namespace lab
