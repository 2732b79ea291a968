// The asset and model types of the built-in question bank, for documents.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterExperimentTestTypes(engine::TypeRegistry& registry);

}  // namespace lab
