// The one app-wide type registration: every component, data-asset and model type of every folder,
// each folder contributing its own Register...Types. The app calls it before its first scene, every
// test fixture calls it (through the shared harness), and the document check loads every document
// under assets/ and content/ with it, so a type missing here fails CI instead of a user's download.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace lab {

void RegisterAppTypes(engine::TypeRegistry& registry);

}  // namespace lab
