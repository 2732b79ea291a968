// Registers the AR package's components with the type registry, so scene documents can place
// observers, the AR camera and surface finders and bind operations to their events.
#pragma once

namespace engine {

class TypeRegistry;

// "ImageTargetObserver", "ARCamera", "SurfaceFinder".
void RegisterArTypes(TypeRegistry& registry);

}  // namespace engine
