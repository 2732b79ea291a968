// The built-in build number's asset type, for documents.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterForceUpdateTypes(engine::TypeRegistry& registry);

}  // namespace lab
