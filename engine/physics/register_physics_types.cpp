/*
 * Ties the serialized names of the physics types to the C++ members and classes behind them.
 * RegisterPhysicsTypes gives the registry one string per concrete type, while the Describe
 * functions list which private members are exposed and under what key. The collider descriptions
 * build on the shared one in Collider, and the constraints member of Rigidbody is written by name
 * through the enum description. The strings are a data format: changing one breaks the documents
 * that already use it.
 */
#include "engine/physics/register_physics_types.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/serial/type_registry.h"

namespace engine {

void Collider::Describe(Fields<Collider>& f) {
    f.Field("isTrigger", &Collider::_isTrigger);
    f.Field("material", &Collider::_material);
}

void BoxCollider::Describe(Fields<BoxCollider>& f) {
    // Brings in isTrigger and material from Collider, so a box accepts them beside its own keys.
    // Without this call only center and size would be described.
    f.Base<Collider>();
    f.Field("center", &BoxCollider::_center);
    f.Field("size", &BoxCollider::_size);
}

void SphereCollider::Describe(Fields<SphereCollider>& f) {
    f.Base<Collider>();
    f.Field("center", &SphereCollider::_center);
    f.Field("radius", &SphereCollider::_radius);
}

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
    f.Base<Collider>();
    f.Field("center", &CapsuleCollider::_center);
    f.Field("radius", &CapsuleCollider::_radius);
    f.Field("height", &CapsuleCollider::_height);
    f.Field("direction", &CapsuleCollider::_direction);
}

void MeshCollider::Describe(Fields<MeshCollider>& f) {
    f.Base<Collider>();
    f.Field("vertices", &MeshCollider::_vertices);
}

void Describe(EnumValues<RigidbodyConstraints>& e) {
    e.Value("None", RigidbodyConstraints::None);
    e.Value("FreezePositionX", RigidbodyConstraints::FreezePositionX);
    e.Value("FreezePositionY", RigidbodyConstraints::FreezePositionY);
    e.Value("FreezePositionZ", RigidbodyConstraints::FreezePositionZ);
    e.Value("FreezeRotationX", RigidbodyConstraints::FreezeRotationX);
    e.Value("FreezeRotationY", RigidbodyConstraints::FreezeRotationY);
    e.Value("FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ);
    // The group names let a document lock several axes with one string, such as "FreezeRotation",
    // where the names above cover one axis each.
    e.Value("FreezePosition", RigidbodyConstraints::FreezePosition);
    e.Value("FreezeRotation", RigidbodyConstraints::FreezeRotation);
    e.Value("FreezeAll", RigidbodyConstraints::FreezeAll);
}

// Velocity and angular velocity are left out, so the description covers the settings of a body and
// not its motion.
void Rigidbody::Describe(Fields<Rigidbody>& f) {
    f.Field("mass", &Rigidbody::_mass);
    f.Field("drag", &Rigidbody::_drag);
    f.Field("angularDrag", &Rigidbody::_angularDrag);
    f.Field("useGravity", &Rigidbody::_useGravity);
    f.Field("isKinematic", &Rigidbody::_isKinematic);
    f.Field("constraints", &Rigidbody::_constraints);
}

// Collider itself gets no name here, since it only serves as the shared base of the four shapes.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.RegisterAsset<PhysicMaterial>("PhysicMaterial");
    registry.RegisterComponent<Rigidbody>("Rigidbody");
    registry.RegisterComponent<BoxCollider>("BoxCollider");
    registry.RegisterComponent<SphereCollider>("SphereCollider");
    registry.RegisterComponent<CapsuleCollider>("CapsuleCollider");
    registry.RegisterComponent<MeshCollider>("MeshCollider");
}

}  // namespace engine
