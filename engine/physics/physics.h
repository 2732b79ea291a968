// Scene-wide physics: settings, the layer collision matrix, manual simulation and queries.
//
// Rules it keeps:
// - Each loaded scene has its own world (PhysicsWorld); the queries here look through every loaded
//   scene's world and merge the results, nearest first.
// - Worlds step once per fixed step (0.02 s, after every FixedUpdate of that step) while
//   autoSimulation is on. With it off, nothing moves until Simulate is called; FixedUpdate still runs.
// - Results depend on the number of fixed steps only, never on the frame rate.
// - Queries see the transforms as they are at the call: pending transform changes are taken into the
//   worlds first (SyncTransforms).
// - Trigger colliders: queries hit them unless told otherwise. QueryTriggerInteraction::UseGlobal
//   follows queriesHitTriggers, which is true by default. A trigger volume therefore blocks a ray
//   behind it; a query that must see through volumes passes QueryTriggerInteraction::Ignore.
// - A ray that starts inside a collider does not hit that collider; neither does a sweep that starts
//   overlapping it.
// - Layers: 32, matched by mask bits. The default raycast mask is every layer but IgnoreRaycastLayer
//   (layer 2); overlap queries default to every layer.
// - Triggers and collisions between two colliders need a Rigidbody on at least one side, and the
//   layer collision matrix allowing their layers (every pair by default). Collisions need a dynamic
//   body on one side.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> colliderRef;

    // Null once the collider is destroyed.
    Collider* collider() const { return colliderRef.Get(); }
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
  public:
    static constexpr int kIgnoreRaycastLayerIndex = 2;
    static constexpr int IgnoreRaycastLayer = 1 << kIgnoreRaycastLayerIndex;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // (0, -9.81, 0) by default.
    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
    static bool autoSimulation();
    static void SetAutoSimulation(bool on);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // One step of `step` seconds in every loaded world, with its callbacks. Only while autoSimulation
    // is off (otherwise refused with a warning), and never from inside a step.
    static void Simulate(float step);
    static void SyncTransforms();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // Every collider on the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // Sweeps a box (centre, half extents, orientation) along `direction`; the hit's distance is how far
    // the box travels before touching.
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hitInfo,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the volume, in the order they joined their world.
    static std::vector<Collider*> OverlapSphere(
        Vector3 position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(
        Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity(),
        int layerMask = AllLayers,
        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // The layer collision matrix: whether colliders on the two layers interact at all (both ways).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace engine
