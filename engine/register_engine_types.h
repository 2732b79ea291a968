// Every component, data-asset and model type of the platform layer, for documents. The app-wide
// registration calls it first; nothing registers engine types one module at a time.
#pragma once

namespace engine {

class TypeRegistry;

void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
