// Registers the audio module's components and assets with the type registry, with the fields a
// scene document may set.
#pragma once

#include "engine/serial/type_registry.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace engine
