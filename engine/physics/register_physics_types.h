// Registers the physics components and the material asset with the type registry, so scene documents
// can give objects bodies and colliders.
#pragma once

namespace engine {

class TypeRegistry;

// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"; asset "PhysicMaterial".
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
