// Internal to engine/physics: the Bullet side of the worlds. Nothing outside this folder includes it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"

namespace engine {
class PhysicsWorld;
class PhysicMaterial;
class Scene;
class Transform;
}  // namespace engine

namespace engine::physics_detail {

// Blocks of one size, carved from chunks so that what Bullet walks over every step (bodies, shapes)
// lies side by side rather than scattered among the objects and components around it: a resting pile
// stepped a fifth slower with its bodies spread through the heap.
class BlockPool {
  public:
    BlockPool(std::size_t size, std::size_t alignment);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Take();
    void Give(void* block);

  private:
    static constexpr std::size_t kBlocksPerChunk = 64;
    std::size_t _size;
    std::size_t _alignment;
    std::vector<void*> _chunks;
    std::vector<void*> _free;
};

template <class T>
struct PoolDelete {
    BlockPool* pool = nullptr;
    void operator()(T* object) const {
        object->~T();
        pool->Give(object);
    }
};

template <class T>
using Pooled = std::unique_ptr<T, PoolDelete<T>>;

template <class T, class Base = T, class... Args>
Pooled<Base> MakePooled(BlockPool& pool, Args&&... args) {
    void* block = pool.Take();
    return Pooled<Base>(new (block) T(std::forward<Args>(args)...), PoolDelete<Base>{&pool});
}

inline btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// Exact comparison: a pose read twice from an untouched transform is bit-identical, and anything else
// is a change made by code.
inline bool SamePose(const Pose& a, const Pose& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y && a.rotation.z == b.rotation.z &&
           a.rotation.w == b.rotation.w;
}
inline bool SameVector(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}
// `inner` expressed in the frame of `outer`, composed: outer * inner.
inline Pose Compose(const Pose& outer, const Pose& inner) {
    return {outer.position + outer.rotation * inner.position, outer.rotation * inner.rotation};
}

Pose PoseOf(const Transform& t);

struct BodySlot;
struct ColliderSlot;

// What a Bullet collision object's user pointer names: a body (its compound shape stands for its
// colliders) or one collider on its own (static colliders, and trigger colliders of a body).
struct ObjectLink {
    BodySlot* body = nullptr;
    ColliderSlot* collider = nullptr;
    // What PairAllowed asks of the object; PublishPairClass copies it onto the collision object.
    int layer = 0;
    bool trigger = false;
    // A body that is neither kinematic nor without colliders.
    bool dynamic = false;
    // False only for a body without colliders.
    bool hasShape = true;
};

struct ColliderSlot {
    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    // The collider's transform, which it keeps for life: the passes of every step read it here
    // rather than through the collider and its object.
    Transform* transform = nullptr;
    std::uint64_t order = 0;
    // Where the slot stands in its world's list, which removal leaves a hole at (see RemoveCollider).
    std::size_t index = 0;
    ObjectLink link;
    // The primitive, in world units, centred at the collider's centre; its user pointer is this slot.
    // Null when the collider has no geometry (a mesh without vertices).
    Pooled<btCollisionShape> shape;
    // Own collision object when the collider stands alone (no body, or a trigger).
    std::unique_ptr<btCollisionObject> object;
    BodySlot* body = nullptr;
    bool trigger = false;
    int layer = 0;
    bool shapeDirty = true;
    // The collider's material as of the last sync, for the contact callback inside the step.
    std::shared_ptr<PhysicMaterial> material;
    Vector3 scale{-1.0f, -1.0f, -1.0f};
    ColliderGeometry geometry;
    // Standalone: the object pose last taken from the transform, and the transform's version then.
    Pose pose;
    bool havePose = false;
    std::uint32_t poseVersion = 0;
    // The transform's version when scale, parents and pose relative to the body were last looked at:
    // while it stands, none of them can have changed.
    std::uint32_t placeVersion = 0;
    bool havePlace = false;
    // Body part: the collider's object pose relative to the body's object.
    Pose relative;
    // The body search is repeated only when bodies joined or left or the chain of parents changed.
    std::uint64_t bodyEpoch = 0;
    std::size_t ancestry = 0;
    // Listener flags, worked out once per step for colliders that touch something.
    std::uint64_t listenStep = ~std::uint64_t{0};
    std::uint8_t listen = 0;

    bool standalone() const { return object != nullptr; }
    // Collider frame (centre applied) in world space, for a standalone collider.
    btTransform StandaloneTransform() const;
};

struct BodySlot {
    WorldImpl* world = nullptr;
    Rigidbody* rigidbody = nullptr;
    // The body's transform, kept for life like a collider's.
    Transform* transform = nullptr;
    std::uint64_t order = 0;
    ObjectLink link;
    Pooled<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    // Non-trigger colliders forming the shape, in joining order.
    std::vector<ColliderSlot*> parts;
    // Centre of mass in the object's frame (object rotation, world units).
    Vector3 com;
    bool inWorld = false;
    bool shapeDirty = true;
    bool kinematic = false;
    bool factorsDirty = true;
    int layer = 0;
    Vector3 appliedGravity{0.0f, 1e30f, 0.0f};
    // The object pose last written to or taken from the transform, and the transform's version then.
    Pose written;
    bool haveWritten = false;
    std::uint32_t writtenVersion = 0;
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    std::optional<Pose> pendingWrite;
    Vector3 preVelocity;
    bool sleptBefore = false;

    bool hasShape() const { return !parts.empty(); }
    btTransform BodyTransform(const Pose& objectPose) const;
    Pose ObjectPose() const;
};

struct PairKey {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    bool trigger = false;
    auto operator<=>(const PairKey&) const = default;
};

// A pair touching at the last step. The slots are valid while both are registered: a slot that
// leaves the world takes its pairs with it.
struct TrackedPair {
    PairKey key;
    ColliderSlot* lo = nullptr;
    ColliderSlot* hi = nullptr;
};

struct Contact {
    PairKey key;
    Vector3 point;
    // Seen from the pair's `lo` collider: from `hi` towards `lo`.
    Vector3 normal;
    float separation = 0.0f;
    float impulse = 0.0f;
};

// Which physics callbacks the components receiving a collider's events override.
enum ListenFlags : std::uint8_t {
    kListensTriggerEnter = 1 << 0,
    kListensTriggerStay = 1 << 1,
    kListensTriggerExit = 1 << 2,
    kListensCollisionEnter = 1 << 3,
    kListensCollisionStay = 1 << 4,
    kListensCollisionExit = 1 << 5,
    kListensCollision = kListensCollisionEnter | kListensCollisionStay | kListensCollisionExit,
};

// Bit j of entry i: layers i and j interact. A world keeps a copy of the process-wide matrix
// (PhysicsSettings), renewed when it changes, for the pair tests Bullet makes at every step.
using LayerMatrix = std::array<std::uint32_t, 32>;

class Dispatcher : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* configuration, const LayerMatrix& layers)
        : btCollisionDispatcher(configuration), _layers(layers) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

  private:
    const LayerMatrix& _layers;
};

class PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const LayerMatrix& layers) : _layers(layers) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

  private:
    const LayerMatrix& _layers;
};

// Whether two world objects interact at all (both the broadphase and the narrowphase ask), from
// the pair class each object carries; PublishPairClass puts the link's there, and runs again
// whenever what it holds changes.
bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b, const LayerMatrix& layers);
void PublishPairClass(const ObjectLink& link, btCollisionObject& object);
// The collider a contact or hit on `object` belongs to (`childIndex` picks the part of a body).
ColliderSlot* ResolveCollider(const btCollisionObject* object, int childIndex);
// The one collider an object stands for whatever part a contact names, or null when it has several.
ColliderSlot* SoleCollider(const btCollisionObject* object);
const PhysicMaterial& MaterialOf(const ColliderSlot* slot);
bool LayersCollide(int a, int b);
std::uint64_t LayerMatrixGeneration();

struct QueryFilter {
    int layerMask = ~0;
    bool hitTriggers = true;
    bool Accepts(const ColliderSlot& slot) const;
};

class WorldImpl {
  public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    PhysicsWorld& owner() { return _owner; }
    Scene* scene = nullptr;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);

    // Transforms and settings into Bullet. `forStep`: MovePosition targets are taken.
    void Sync(bool forStep);
    void Step(float dt);
    bool stepping() const { return _stepping; }

    void Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter, bool all,
                 std::vector<std::pair<std::uint64_t, RaycastHit>>& out);
    void BoxCast(Vector3 center, Vector3 halfExtents, Quaternion orientation, Vector3 direction,
                 float maxDistance, const QueryFilter& filter,
                 std::vector<std::pair<std::uint64_t, RaycastHit>>& out);
    void Overlap(btCollisionShape& shape, const btTransform& where, const QueryFilter& filter,
                 std::vector<std::pair<std::uint64_t, Collider*>>& out);
    bool RaycastCollider(const ColliderSlot& slot, Vector3 origin, Vector3 direction, float maxDistance,
                         RaycastHit& hit);

    void WakeBody(BodySlot& slot);
    btRigidBody* BodyOf(const Rigidbody& rigidbody) const;
    // The body a registered collider belongs to as of the last synchronisation.
    static const Rigidbody* AttachedBody(const Collider& collider);

    std::size_t colliderCount() const { return _colliders.size() - _removedColliders; }
    std::size_t bodyCount() const { return _bodies.size(); }
    std::uint64_t stepCount() const { return _steps; }

  private:
    struct Migration {
        Collider* collider = nullptr;
        Rigidbody* rigidbody = nullptr;
    };

    BodySlot* FindBodyFor(const Collider& collider) const;
    void SyncCollider(ColliderSlot& slot);
    void SyncBody(BodySlot& slot, Vector3 worldGravity, bool forStep);
    void SyncStandalonePose(ColliderSlot& slot);
    void RebuildColliderShape(ColliderSlot& slot, Vector3 scale);
    void RebuildBody(BodySlot& slot);
    void DetachFromBody(ColliderSlot& slot);
    void RemoveStandalone(ColliderSlot& slot);
    void RemoveBodyFromWorld(BodySlot& slot);
    void ApplyFactors(BodySlot& slot);
    void ForgetPairs(std::uint64_t order);
    void WakeBodiesIn(const btVector3& min, const btVector3& max);
    void MigrateStrays();
    void RefreshAllProxies();
    float RayLimit(Vector3 origin) const;

    void BeforeStep(float dt);
    void AfterStep();
    // Writes a stepped pose to the body's transform.
    void WritePose(BodySlot& b, Transform& t, const Pose& pose);
    void CollectAndDeliverEvents();

    PhysicsWorld& _owner;
    // Before the dispatcher and the filter, which read it.
    LayerMatrix _layers{};
    btDefaultCollisionConfiguration _configuration;
    Dispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    PairFilter _filter;

    // Before the slots, whose bodies and shapes they hold, and which come from pools of their own:
    // every step walks them all.
    BlockPool _bodyBlocks;
    BlockPool _shapeBlocks;
    BlockPool _colliderSlotBlocks;
    BlockPool _bodySlotBlocks;
    // In the order they came; a removed collider leaves a null until the next sync closes the gaps,
    // so that removing thousands at once stays linear.
    std::vector<Pooled<ColliderSlot>> _colliders;
    std::size_t _removedColliders = 0;
    void CloseColliderGaps();
    std::vector<Pooled<BodySlot>> _bodies;
    std::uint8_t ListenersOf(ColliderSlot& slot);

    // Sorted by key.
    std::vector<TrackedPair> _pairs;
    std::vector<TrackedPair> _current;
    std::vector<Contact> _contacts;
    std::uint64_t _bodyEpoch = 1;
    std::uint64_t _nextOrder = 1;
    std::uint64_t _steps = 0;
    // Trigger colliders as of the last sync: without any, no manifold needs clearing before a step.
    std::size_t _triggerColliders = 0;
    std::uint64_t _layerGeneration = 0;
    // SceneManager::moveCount when strays were last looked for.
    std::uint64_t _sceneMoves = ~std::uint64_t{0};
    bool _stepping = false;
};

}  // namespace engine::physics_detail
