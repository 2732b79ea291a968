/*
 * Keeps a Bullet world in line with a scene's Collider and Rigidbody components and turns Bullet's
 * contacts into callbacks. Registering a component only makes a slot; Sync then finds each
 * collider's body, builds shapes and copies changed poses in. Step runs Sync, applies drag, lets
 * Bullet simulate, writes body poses back to the transforms, and last compares this step's
 * touching pairs with the previous step's to send Enter, Stay and Exit. Slots, shapes and bodies
 * live in block pools and point at each other with raw pointers, so things must leave Bullet
 * before they are freed.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <typeinfo>

#include "engine/core/contain.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {
namespace {

// Bodies come to rest below these speeds (after Bullet's two seconds of calm).
constexpr float kSleepLinearSpeed = 0.15f;
constexpr float kSleepAngularSpeed = 0.15f;
// Handed to Bullet's solver in the constructor: contacts that close more slowly than this do not
// bounce, so resting objects do not jitter on bouncy materials.
constexpr float kRestitutionThreshold = 1.0f;
// Replaces Bullet's default margin of 0.04 on convex hulls, which would leave a visible gap around
// small hulls.
constexpr float kHullMargin = 0.004f;
// Lower bound for sphere and capsule radii, so a radius or scale of zero still gives Bullet a
// shape with some size.
constexpr float kMinimumRadius = 1e-4f;

// Applied to scales: a mirrored object with scale (-2, 1, 1) gets the same shape size as one with
// (2, 1, 1).
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The mask keeps the shift in range, so layer 33 shares bit 1 with layer 1. The shift is done
// unsigned because layer 31 lands on the sign bit of an int.
int LayerBit(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer & 31));
}

// Bullet calls this when it adds a contact point for an object flagged
// CF_CUSTOM_MATERIAL_CALLBACK. It overwrites the friction and restitution Bullet combined itself
// with values from the two colliders' materials.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    // The wrapper holds the leaf shape, not the compound around it, so parts of one body can have
    // different materials. The user pointer was set in RebuildColliderShape.
    const auto* a = static_cast<const ColliderSlot*>(w0->getCollisionShape()->getUserPointer());
    const auto* b = static_cast<const ColliderSlot*>(w1->getCollisionShape()->getUserPointer());
    const PhysicMaterial& ma = MaterialOf(a);
    const PhysicMaterial& mb = MaterialOf(b);
    cp.m_combinedFriction = PhysicMaterial::Combine(ma.dynamicFriction, ma.frictionCombine,
                                                    mb.dynamicFriction, mb.frictionCombine);
    cp.m_combinedRestitution =
        PhysicMaterial::Combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return true;
}

// One pool serves all shape kinds, so its block must fit the largest. A new shape type in
// BuildShape has to be added to this list too.
constexpr std::size_t kShapeBlock =
    std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ), sizeof(btConvexHullShape)});

// Returns null for a convex collider without points; RebuildColliderShape then leaves that
// collider out of the world. Shapes are centred on their own origin, and the geometry's centre is
// added later through the transforms.
Pooled<btCollisionShape> BuildShape(const ColliderGeometry& g, BlockPool& pool) {
    using Shape = btCollisionShape;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box:
            return MakePooled<btBoxShape, Shape>(pool, ToBt(g.halfExtents));
        case ColliderGeometry::Kind::Sphere:
            return MakePooled<btSphereShape, Shape>(pool, std::max(g.radius, kMinimumRadius));
        case ColliderGeometry::Kind::Capsule: {
            const float radius = std::max(g.radius, kMinimumRadius);
            // Bullet measures a capsule between the centres of its caps, while g.height includes
            // the caps. Height 2 with radius 0.5 gives 1; height 0.5 with radius 0.5 is clamped to
            // 0, which is a sphere.
            const float cylinder = std::max(0.0f, g.height - 2.0f * radius);
            if (g.direction == 0) return MakePooled<btCapsuleShapeX, Shape>(pool, radius, cylinder);
            if (g.direction == 2) return MakePooled<btCapsuleShapeZ, Shape>(pool, radius, cylinder);
            // Bullet's plain capsule stands along Y, so every direction other than 0 and 2 ends
            // here.
            return MakePooled<btCapsuleShape, Shape>(pool, radius, cylinder);
        }
        case ColliderGeometry::Kind::Convex: {
            if (g.points.empty()) return nullptr;
            auto hull = MakePooled<btConvexHullShape>(pool);
            // The false skips recomputing the bounds for each point; the single recalcLocalAabb
            // after the loop does it once for all of them.
            for (const Vector3& p : g.points) hull->addPoint(ToBt(p), false);
            hull->recalcLocalAabb();
            hull->setMargin(kHullMargin);
            // Ownership moves to a pointer of the base type whose deleter returns the block to the
            // same pool. The release keeps hull from freeing the shape as it goes out of scope.
            return Pooled<Shape>(hull.release(), PoolDelete<Shape>{&pool});
        }
    }
    return nullptr;
}

// Serves as a weight for the centre of mass in RebuildBody, so what counts is the ratio between
// parts rather than an exact volume.
float VolumeOf(const ColliderGeometry& g) {
    constexpr float kPi = 3.14159265f;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box:
            return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        case ColliderGeometry::Kind::Sphere:
            return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
        case ColliderGeometry::Kind::Capsule: {
            const float cylinder = std::max(0.0f, g.height - 2.0f * g.radius);
            // A cylinder plus a whole sphere, with pi r² taken out. Radius 0.5 and height 2 give a
            // cylinder of 1 and a volume of about 1.31.
            return kPi * g.radius * g.radius * (cylinder + 4.0f / 3.0f * g.radius);
        }
        case ColliderGeometry::Kind::Convex: {
            // A hull counts as its bounding box: a tetrahedron with corners at the origin and one
            // unit along each axis weighs 1, not 1/6. With no points the bounds stay infinite,
            // which is why the return tests for that case.
            Vector3 lo = Vector3::positiveInfinity(), hi = Vector3::negativeInfinity();
            for (const Vector3& p : g.points) {
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            }
            const Vector3 d = hi - lo;
            return g.points.empty() ? 0.0f : d.x * d.y * d.z;
        }
    }
    return 0.0f;
}

// The collider's object pose relative to the body's object, from local values only: it does not
// change while the body moves, so moving bodies do not rebuild their shapes.
Pose RelativePose(const Transform& part, const Transform& bodyTransform) {
    Pose p{Vector3::zero(), Quaternion::identity()};
    const Transform* t = &part;
    // Climbs from the part to the body, applying each level's scale, rotation and offset. A part
    // on the body's own object skips the loop and gets the identity pose; a child at local (1, 0,
    // 0) under a body with scale 2 ends at (2, 0, 0). The body must be the part itself or one of
    // its ancestors.
    while (t && t != &bodyTransform) {
        p.position = t->localRotation() * Vector3::Scale(t->localScale(), p.position) + t->localPosition();
        p.rotation = t->localRotation() * p.rotation;
        t = t->parent();
    }
    // The part's own scale is in its geometry already; the body's own scale stretches the offset.
    p.position = Vector3::Scale(bodyTransform.lossyScale(), p.position);
    return p;
}

}  // namespace

// The size is rounded up to a multiple of the alignment so that each block in a chunk is aligned,
// not only the first: 20 bytes at alignment 16 become 32.
BlockPool::BlockPool(std::size_t size, std::size_t alignment)
    : _size((size + alignment - 1) / alignment * alignment), _alignment(alignment) {}

// Frees the raw chunks and runs no destructors, so whatever was built in the blocks must be
// destroyed before the pool is.
BlockPool::~BlockPool() {
    for (void* chunk : _chunks) ::operator delete (chunk, std::align_val_t{_alignment});
}

// Returns raw memory with no object in it. An empty free list makes it allocate a whole chunk at
// once. Chunks stay put until the pool is destroyed, so a block's address never changes while it
// is in use.
void* BlockPool::Take() {
    if (_free.empty()) {
        auto* chunk =
            static_cast<std::byte*>(::operator new (_size* kBlocksPerChunk, std::align_val_t{_alignment}));
        _chunks.push_back(chunk);
        // Handed out from the chunk's start, so bodies made one after another sit in order.
        for (std::size_t i = kBlocksPerChunk; i-- > 0;) _free.push_back(chunk + i * _size);
    }
    void* block = _free.back();
    _free.pop_back();
    return block;
}

// The object in the block must already be destroyed, and the block must come from this pool. It
// goes to the end of the free list, so it is the next one handed out.
void BlockPool::Give(void* block) {
    _free.push_back(block);
}

Pose PoseOf(const Transform& t) {
    // One walk up the chain for both, in the order position() and rotation() compose them.
    Vector3 position = t.localPosition();
    Quaternion rotation = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        // A parent's scale stretches the child's offset but does not touch the rotation. A child
        // at local (1, 0, 0) under an unrotated parent at (1, 0, 0) with scale 2 ends at (3, 0,
        // 0).
        position = p->localRotation() * Vector3::Scale(p->localScale(), position) + p->localPosition();
        rotation = p->localRotation() * rotation;
    }
    return {position, rotation};
}

btTransform ColliderSlot::StandaloneTransform() const {
    return ToBt(Compose(pose, Pose{geometry.center, Quaternion::identity()}));
}

// Bullet places a body by its centre of mass, and the scene by the object's origin. With com (0,
// 1, 0) and no rotation, an object at height 5 becomes a Bullet body at height 6. ObjectPose is
// the inverse, and the two must change together.
btTransform BodySlot::BodyTransform(const Pose& objectPose) const {
    return ToBt(Compose(objectPose, Pose{com, Quaternion::identity()}));
}

// Takes the rotated centre of mass off Bullet's origin again, which gives the pose to write to the
// transform after a step.
Pose BodySlot::ObjectPose() const {
    const btTransform& w = body->getWorldTransform();
    const Quaternion rotation = FromBt(w.getRotation());
    return {FromBt(w.getOrigin()) - rotation * com, rotation};
}

// The second gate, asked in the narrow phase for pairs that the broadphase already holds. Running
// PairAllowed again here also stops cached pairs whose class has changed since they were admitted.
bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Trigger pairs are tested every step, asleep or not: their manifolds are cleared before each step
    // and must be filled again for an overlap to stand. Two solid objects at rest are not, which a
    // resting pile asks of most of its pairs each step: that answer comes before the pair's classes.
    const bool solid = a->hasContactResponse() && b->hasContactResponse();
    if (solid && !a->isActive() && !b->isActive()) return false;
    return PairAllowed(a, b, _layers);
}

// The first gate, asked when two bounding boxes begin to overlap. It takes the place of Bullet's
// group and mask test. A refused pair is not cached, so a change that would alter the answer has
// to be followed by refreshBroadphaseProxy.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    return PairAllowed(static_cast<const btCollisionObject*>(a->m_clientObject),
                       static_cast<const btCollisionObject*>(b->m_clientObject), _layers);
}

// The pair class of an object, in its user indices: Bullet has the object itself at hand when it
// asks, where the link would be one more memory access per pair. Index: the layer (5 bits) and the
// flags below; index 2: the body's order + 1, or 0 for a collider on its own without a body.
namespace {
// The flags start at bit 5, right above the five layer bits.
constexpr int kPairTrigger = 1 << 5;
constexpr int kPairDynamic = 1 << 6;
constexpr int kPairHasShape = 1 << 7;
}  // namespace

// PairAllowed reads only these copies, so a change to the link's layer, trigger, dynamic, hasShape
// or body has no effect on pairs until it is published again.
void PublishPairClass(const ObjectLink& link, btCollisionObject& object) {
    // A dynamic body with a shape on layer 3 gets 3 + 64 + 128 = 195.
    object.setUserIndex((link.layer & 31) | (link.trigger ? kPairTrigger : 0) |
                        (link.dynamic ? kPairDynamic : 0) | (link.hasShape ? kPairHasShape : 0));
    // The + 1 keeps a body of order 0 apart from "no body".
    object.setUserIndex2(link.body ? static_cast<int>(link.body->order + 1) : 0);
}

bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b, const LayerMatrix& layers) {
    // Unpublished objects (no link) keep Bullet's default index, -1.
    const int ca = a->getUserIndex();
    const int cb = b->getUserIndex();
    if (ca < 0 || cb < 0) return false;
    const int bodyA = a->getUserIndex2();
    const int bodyB = b->getUserIndex2();
    // Neither side has a body: two colliders without one never form a pair, not even when one is a
    // trigger.
    if (bodyA == 0 && bodyB == 0) return false;
    // Parts of one body do not meet each other, and a trigger attached to a body does not meet
    // that body.
    if (bodyA != 0 && bodyA == bodyB) return false;
    // The flag survives the double AND only if both objects have it, so a body without colliders
    // touches nothing.
    if ((ca & cb & kPairHasShape) == 0) return false;
    // Only the row of a's layer is read, so the matrix has to be symmetric for the order of the
    // two objects not to matter.
    if (((layers[static_cast<std::size_t>(ca & 31)] >> (cb & 31)) & 1u) == 0) return false;
    if ((ca | cb) & kPairTrigger) return true;
    // Solid pairs need at least one dynamic side: a kinematic body ignores static colliders and
    // other kinematic bodies unless a trigger is involved, which the line above has let through.
    return ((ca | cb) & kPairDynamic) != 0;
}

// Gives the collider when the whole object stands for just one: a collider with its own object, or
// a body with a single part. Null means that each contact point must go through ResolveCollider.
ColliderSlot* SoleCollider(const btCollisionObject* object) {
    const auto* link = static_cast<const ObjectLink*>(object->getUserPointer());
    if (!link) return nullptr;
    if (link->collider) return link->collider;
    return link->body && link->body->parts.size() == 1 ? link->body->parts.front() : nullptr;
}

ColliderSlot* ResolveCollider(const btCollisionObject* object, int childIndex) {
    const auto* link = static_cast<const ObjectLink*>(object->getUserPointer());
    if (!link) return nullptr;
    if (link->collider) return link->collider;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const int count = compound->getNumChildShapes();
        // The index is the compound's child index. An index out of range is tolerated only when
        // there is one child and thus no doubt; otherwise the result is null and the caller drops
        // the point.
        if (childIndex >= 0 && childIndex < count)
            shape = compound->getChildShape(childIndex);
        else if (count == 1)
            shape = compound->getChildShape(0);
        else
            return nullptr;
    }
    // The slot set on the shape by RebuildColliderShape. It is null for the empty shape of a body
    // without parts.
    return static_cast<ColliderSlot*>(shape->getUserPointer());
}

// Accepts a null slot and a slot without material; both get one shared default, which lives as
// long as the program, so the reference stays valid.
const PhysicMaterial& MaterialOf(const ColliderSlot* slot) {
    static const PhysicMaterial defaultMaterial;
    if (slot && slot->material) return *slot->material;
    return defaultMaterial;
}

bool QueryFilter::Accepts(const ColliderSlot& slot) const {
    if ((layerMask & LayerBit(slot.layer)) == 0) return false;
    return hitTriggers || !slot.trigger;
}

// ---- WorldImpl ----

WorldImpl::WorldImpl(PhysicsWorld& owner)
    : _owner(owner),
      _layers(PhysicsSettings::Get().collides),
      _dispatcher(&_configuration, _layers),
      _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
      _filter(_layers),
      _bodyBlocks(sizeof(btRigidBody), alignof(btRigidBody)),
      _shapeBlocks(kShapeBlock, 16),
      _colliderSlotBlocks(sizeof(ColliderSlot), alignof(ColliderSlot)),
      _bodySlotBlocks(sizeof(BodySlot), alignof(BodySlot)) {
    // This is a single global in Bullet, shared by all worlds. Each world sets the same function,
    // and that function keeps no state of its own.
    gContactAddedCallback = &OnContactAdded;
    _world.getPairCache()->setOverlapFilterCallback(&_filter);
    // Static colliders update their boxes when they move; the rest Bullet does for awake bodies.
    _world.setForceUpdateAllAabbs(false);
    // The world's own gravity stays zero because SyncBody gives each body its gravity, depending
    // on useGravity and isKinematic.
    _world.setGravity(btVector3(0, 0, 0));
    _world.getSolverInfo().m_restitutionVelocityThreshold = kRestitutionThreshold;
    _layerGeneration = LayerMatrixGeneration();
}

WorldImpl::~WorldImpl() {
    // Objects moved to another scene (kept across a load) since the last step go on in that scene's world.
    if (scene) MigrateStrays();
    // Components can live longer than this world, so their slot pointers are cleared. Objects
    // leave the Bullet world first, as it holds plain pointers to them. Removed colliders leave
    // null entries here, hence the check.
    for (auto& slot : _colliders) {
        if (!slot) continue;
        if (slot->object) _world.removeCollisionObject(slot->object.get());
        slot->collider->_slot.set(nullptr);
    }
    for (auto& slot : _bodies) {
        RemoveBodyFromWorld(*slot);
        slot->rigidbody->_slot.set(nullptr);
    }
}

// Only registers the collider: its shape and Bullet object come with the next Sync. A collider
// that already has a slot, in whichever world, is left alone.
void WorldImpl::AddCollider(Collider& collider) {
    if (collider._slot.get()) return;
    auto slot = MakePooled<ColliderSlot>(_colliderSlotBlocks);
    slot->world = this;
    slot->collider = &collider;
    slot->transform = &collider.transform();
    // Colliders and bodies draw from one counter, and a number is not handed out twice. Pair keys,
    // the order of a body's parts and the choice of lo and hi all build on it.
    slot->order = _nextOrder++;
    slot->link.collider = slot.get();
    slot->layer = collider.gameObject().layer();
    slot->link.layer = slot->layer;
    collider._slot.set(slot.get());
    // Remembers the place in the vector so that removal needs no search; CloseColliderGaps renews
    // it.
    slot->index = _colliders.size();
    _colliders.push_back(std::move(slot));
}

// Takes the collider out of its body, out of Bullet and out of the tracked pairs before the slot
// is destroyed, as all three point at it. No Exit is sent for contacts it was in.
void WorldImpl::RemoveCollider(Collider& collider) {
    ColliderSlot* slot = collider._slot.get();
    if (!slot || slot->world != this) return;
    if (slot->body) DetachFromBody(*slot);
    RemoveStandalone(*slot);
    ForgetPairs(slot->order);
    collider._slot.set(nullptr);
    // The entry becomes null instead of being erased, so the indices of the other slots stay valid
    // until CloseColliderGaps runs.
    _colliders[slot->index].reset();
    ++_removedColliders;
}

// Packs the vector once for any number of removals and keeps its order. With [a, null, c], c moves
// from index 2 to 1.
void WorldImpl::CloseColliderGaps() {
    if (_removedColliders == 0) return;
    std::erase_if(_colliders, [](const Pooled<ColliderSlot>& s) { return !s; });
    for (std::size_t i = 0; i < _colliders.size(); ++i) _colliders[i]->index = i;
    _removedColliders = 0;
}

// The body starts with an empty shape and outside the Bullet world; RebuildBody adds it during a
// Sync once its parts are known.
void WorldImpl::AddBody(Rigidbody& rigidbody) {
    if (rigidbody._slot.get()) return;
    auto slot = MakePooled<BodySlot>(_bodySlotBlocks);
    slot->world = this;
    slot->rigidbody = &rigidbody;
    slot->transform = &rigidbody.transform();
    slot->order = _nextOrder++;
    slot->link.body = slot.get();
    slot->link.hasShape = false;
    slot->empty = std::make_unique<btEmptyShape>();
    // The false turns off the compound's tree over its children, which would have to be updated
    // whenever a child is added or removed.
    slot->compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(rigidbody.mass(), nullptr, slot->empty.get());
    slot->body = MakePooled<btRigidBody>(_bodyBlocks, info);
    slot->body->setUserPointer(&slot->link);
    slot->body->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    // Without this flag, addRigidBody would replace the body's own gravity with the world's, which
    // is zero.
    slot->body->setFlags(slot->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    slot->body->setCollisionFlags(slot->body->getCollisionFlags() |
                                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    slot->kinematic = rigidbody.isKinematic();
    // Velocities kept on the component, by RemoveBody for instance, carry on from here.
    slot->body->setLinearVelocity(ToBt(rigidbody._velocity));
    slot->body->setAngularVelocity(ToBt(rigidbody._angularVelocity));
    slot->layer = rigidbody.gameObject().layer();
    rigidbody._slot.set(slot.get());
    _bodies.push_back(std::move(slot));
    // A new epoch makes every collider look for its body again in the next SyncCollider, since
    // this body may now be the nearest one above it.
    ++_bodyEpoch;
}

void WorldImpl::RemoveBody(Rigidbody& rigidbody) {
    BodySlot* slot = rigidbody._slot.get();
    if (!slot || slot->world != this) return;
    // Keep the velocity for a later return (a deactivated object keeps moving when it comes back).
    rigidbody._velocity = FromBt(slot->body->getLinearVelocity());
    rigidbody._angularVelocity = FromBt(slot->body->getAngularVelocity());
    // Releases attached triggers as well as solid parts, because both hold a pointer to this slot.
    // They find another body or stand alone after the next Sync, which the new epoch below
    // prompts.
    for (auto& c : _colliders)
        if (c && c->body == slot) DetachFromBody(*c);
    RemoveBodyFromWorld(*slot);
    ForgetPairs(slot->order);
    rigidbody._slot.set(nullptr);
    std::erase_if(_bodies, [&](const Pooled<BodySlot>& s) { return s.get() == slot; });
    ++_bodyEpoch;
}

// Can be called twice without harm. Only RebuildBody puts a body back, so a caller that keeps the
// body must see to it that it is rebuilt.
void WorldImpl::RemoveBodyFromWorld(BodySlot& slot) {
    if (!slot.inWorld) return;
    _world.removeRigidBody(slot.body.get());
    slot.inWorld = false;
}

void WorldImpl::RemoveStandalone(ColliderSlot& slot) {
    if (!slot.object) return;
    if (!slot.trigger) {
        // Bodies asleep on a static collider that goes away must fall.
        btVector3 min, max;
        // The box has to be read before the object is removed and its shape changes.
        slot.object->getCollisionShape()->getAabb(slot.object->getWorldTransform(), min, max);
        WakeBodiesIn(min, max);
    }
    _world.removeCollisionObject(slot.object.get());
    slot.object.reset();
}

// Undoes the link to a body, but leaves the slot registered and marked for rebuilding. It clears
// slot.body, so a caller that wants to keep the body must save it first.
void WorldImpl::DetachFromBody(ColliderSlot& slot) {
    BodySlot* body = slot.body;
    if (!body) return;
    // A trigger with its own object is not part of the body's shape, so the body can stay as it is
    // and only that object goes.
    if (!slot.trigger || !slot.object) {
        // Bullet holds the part's shape inside the body's: take the body out before the shape changes.
        RemoveBodyFromWorld(*body);
        // The body is pointed at its empty shape and the compound is emptied, so neither keeps a
        // pointer to a shape that is about to be freed. RebuildBody fills the compound again from
        // the remaining parts.
        body->body->setCollisionShape(body->empty.get());
        while (body->compound->getNumChildShapes() > 0) body->compound->removeChildShapeByIndex(0);
        std::erase(body->parts, &slot);
        body->shapeDirty = true;
        WakeBody(*body);
    }
    RemoveStandalone(slot);
    slot.body = nullptr;
    slot.link.body = nullptr;
    slot.shapeDirty = true;
}

// Tracked pairs hold raw slot pointers, so this must run before a collider's slot is freed. A
// forgotten pair gets no Exit.
void WorldImpl::ForgetPairs(std::uint64_t order) {
    std::erase_if(_pairs, [&](const TrackedPair& p) { return p.key.lo == order || p.key.hi == order; });
}

// The nearest Rigidbody wins, starting with the collider's own object. One without a slot in this
// world is passed over and the search goes on further up.
BodySlot* WorldImpl::FindBodyFor(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        const Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
        if (!rb) continue;
        BodySlot* slot = rb->_slot.get();
        if (slot && slot->world == this) return slot;
    }
    return nullptr;
}

// Moves components whose object now belongs to another scene into that scene's world, where they
// get new slots and orders. Strays are gathered first because removal changes the vectors being
// walked.
void WorldImpl::MigrateStrays() {
    std::vector<Migration> strays;
    CloseColliderGaps();
    for (auto& c : _colliders)
        if (&c->collider->gameObject().scene() != scene) strays.push_back({c->collider, nullptr});
    for (auto& b : _bodies)
        if (&b->rigidbody->gameObject().scene() != scene) strays.push_back({nullptr, b->rigidbody});
    for (const Migration& m : strays) {
        if (m.collider) {
            RemoveCollider(*m.collider);
            PhysicsWorld::Of(m.collider->gameObject().scene()).impl().AddCollider(*m.collider);
        } else {
            const Vector3 v = FromBt(m.rigidbody->_slot.get()->body->getLinearVelocity());
            const Vector3 w = FromBt(m.rigidbody->_slot.get()->body->getAngularVelocity());
            RemoveBody(*m.rigidbody);
            m.rigidbody->_velocity = v;
            m.rigidbody->_angularVelocity = w;
            PhysicsWorld::Of(m.rigidbody->gameObject().scene()).impl().AddBody(*m.rigidbody);
        }
    }
}

// Refreshing a proxy drops its cached pairs and finds its overlaps anew, which asks PairFilter
// again under the changed layer matrix.
void WorldImpl::RefreshAllProxies() {
    for (auto& c : _colliders)
        if (c && c->object) _world.refreshBroadphaseProxy(c->object.get());
    for (auto& b : _bodies)
        if (b->inWorld) _world.refreshBroadphaseProxy(b->body.get());
}

// Brings Bullet up to date with the scene. Requested body moves are carried out only when forStep
// is true; with false they stay waiting for the next step.
void WorldImpl::Sync(bool forStep) {
    if (scene && _sceneMoves != SceneManager::moveCount()) {
        MigrateStrays();
        _sceneMoves = SceneManager::moveCount();
    }
    if (_layerGeneration != LayerMatrixGeneration()) {
        _layerGeneration = LayerMatrixGeneration();
        _layers = PhysicsSettings::Get().collides;
        RefreshAllProxies();
    }
    CloseColliderGaps();
    _triggerColliders = 0;
    // Colliders go first because they choose their body and mark it dirty; bodies then rebuild
    // from finished part shapes. Colliders with an object of their own are placed last.
    for (auto& c : _colliders) {
        SyncCollider(*c);
        if (c->trigger) ++_triggerColliders;
    }
    const Vector3 gravity = PhysicsSettings::Get().gravity;
    for (auto& b : _bodies) SyncBody(*b, gravity, forStep);
    for (auto& c : _colliders) SyncStandalonePose(*c);
}

void WorldImpl::SyncCollider(ColliderSlot& slot) {
    Collider& collider = *slot.collider;
    Transform& t = *slot.transform;
    // A new parent, scale or pose anywhere up the chain moves the transform's version on.
    const bool placeChanged = !slot.havePlace || t.poseVersion() != slot.placeVersion;
    BodySlot* body = slot.body;
    // The chain is walked once for the ancestry and the scale (as lossyScale composes it): thousands of
    // moving colliders pass here every step.
    bool haveScale = false;
    Vector3 lossyScale = t.localScale();
    if (placeChanged || slot.bodyEpoch != _bodyEpoch) {
        std::size_t ancestry = 0;
        for (const Transform* p = t.parent(); p; p = p->parent()) {
            // A hash of the parent pointers that depends on their order. While it and the body
            // epoch are unchanged, the nearest body is the same and FindBodyFor's component
            // look-ups can be skipped.
            ancestry = ancestry * 31 + reinterpret_cast<std::uintptr_t>(p);
            lossyScale = Vector3::Scale(lossyScale, p->localScale());
        }
        haveScale = true;
        if (slot.bodyEpoch != _bodyEpoch || slot.ancestry != ancestry) {
            body = FindBodyFor(collider);
            slot.bodyEpoch = _bodyEpoch;
            slot.ancestry = ancestry;
        }
    }
    const bool trigger = collider.isTrigger();
    if (body != slot.body || trigger != slot.trigger) {
        // Runs while the slot still holds the old body and the old trigger flag, because
        // DetachFromBody decides by them what to take apart. The new values may be stored only
        // afterwards.
        DetachFromBody(slot);
        RemoveStandalone(slot);
        slot.body = body;
        slot.link.body = body;
        slot.trigger = trigger;
        slot.link.trigger = trigger;
        slot.shapeDirty = true;
    }
    if (slot.material != collider.sharedMaterial()) slot.material = collider.sharedMaterial();
    const int layer = collider.gameObject().layer();
    if (layer != slot.layer) {
        slot.layer = layer;
        slot.link.layer = layer;
        // Only a collider with its own object publishes its layer. A solid part collides under the
        // layer of its body's object, which SyncBody looks after.
        if (slot.object) {
            PublishPairClass(slot.link, *slot.object);
            // The refresh makes a new proxy from the group stored in the old one, so the group has
            // to be set first.
            slot.object->getBroadphaseHandle()->m_collisionFilterGroup = LayerBit(layer);
            _world.refreshBroadphaseProxy(slot.object.get());
        }
    }
    // The version is read rather than Transform::hasChanged, which belongs to app code that may clear
    // it at any time; a changed version still has its values compared, as a mark may move nothing.
    if (!placeChanged && !slot.shapeDirty) return;
    const Vector3 scale = Abs(haveScale ? lossyScale : t.lossyScale());
    if (!SameVector(scale, slot.scale)) slot.shapeDirty = true;
    if (slot.shapeDirty) RebuildColliderShape(slot, scale);
    // A part on the body's own object always has the identity pose, so only parts further down can
    // shift. A shift marks the body for rebuilding, as its compound and centre of mass depend on
    // it.
    if (slot.body && !slot.trigger && &t != slot.body->transform) {
        const Pose relative = RelativePose(t, *slot.body->transform);
        if (!SamePose(relative, slot.relative)) {
            slot.relative = relative;
            slot.body->shapeDirty = true;
        }
    }
    slot.placeVersion = t.poseVersion();
    slot.havePlace = true;
}

void WorldImpl::RebuildColliderShape(ColliderSlot& slot, Vector3 scale) {
    if (slot.body && !slot.trigger) {
        // The body's shape holds this part's: take the part out first.
        BodySlot* body = slot.body;
        // Detaching clears the slot's body, so it is saved and put back: the part is to return to
        // the same body.
        DetachFromBody(slot);
        slot.body = body;
        slot.link.body = body;
    }
    RemoveStandalone(slot);
    slot.scale = scale;
    slot.geometry = slot.collider->Geometry(scale);
    slot.shape = BuildShape(slot.geometry, _shapeBlocks);
    slot.shapeDirty = false;
    // Nothing to collide with: the collider stays registered but has no object and is no part of a
    // body until its shape is rebuilt.
    if (!slot.shape) return;
    slot.shape->setUserPointer(&slot);

    if (slot.body && !slot.trigger) {
        const Transform& t = *slot.transform;
        const Transform& bodyTransform = *slot.body->transform;
        slot.relative = &t == &bodyTransform ? Pose{Vector3::zero(), Quaternion::identity()}
                                             : RelativePose(t, bodyTransform);
        slot.body->parts.push_back(&slot);
        // Sorted by order so that the compound's children do not depend on which part happened to
        // be rebuilt last.
        std::sort(slot.body->parts.begin(), slot.body->parts.end(),
                  [](const ColliderSlot* a, const ColliderSlot* b) { return a->order < b->order; });
        slot.body->shapeDirty = true;
        // The body takes in the new shape when SyncBody sees its dirty flag later in the same
        // Sync.
        return;
    }
    // Reached by colliders without a body and by all triggers. A trigger that belongs to a body
    // also gets its own object and follows the transform through SyncStandalonePose.
    slot.object = std::make_unique<btCollisionObject>();
    slot.object->setCollisionShape(slot.shape.get());
    slot.object->setUserPointer(&slot.link);
    int flags = slot.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // With this flag Bullet reports the contacts but applies no forces.
    if (slot.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    slot.object->setCollisionFlags(flags);
    // Pose and version are recorded together, so SyncStandalonePose does not move the object again
    // in the same Sync.
    slot.pose = PoseOf(*slot.transform);
    slot.havePose = true;
    slot.poseVersion = slot.transform->poseVersion();
    slot.object->setWorldTransform(slot.StandaloneTransform());
    slot.object->setInterpolationWorldTransform(slot.object->getWorldTransform());
    PublishPairClass(slot.link, *slot.object);
    _world.addCollisionObject(slot.object.get(), LayerBit(slot.layer), ~0);
    // A solid that appears or changes shape may touch sleeping bodies, which would not notice it
    // on their own.
    if (!slot.trigger) {
        btVector3 min, max;
        slot.shape->getAabb(slot.object->getWorldTransform(), min, max);
        WakeBodiesIn(min, max);
    }
}

// Takes the body out, builds its shape, centre of mass, mass and flags again, and adds it back.
// Velocities are left alone, so a moving body keeps going.
void WorldImpl::RebuildBody(BodySlot& slot) {
    RemoveBodyFromWorld(slot);
    btRigidBody& body = *slot.body;
    Rigidbody& rb = *slot.rigidbody;
    const Pose objectPose = PoseOf(*slot.transform);
    while (slot.compound->getNumChildShapes() > 0) slot.compound->removeChildShapeByIndex(0);

    btCollisionShape* shape = slot.empty.get();
    slot.com = Vector3::zero();
    const Transform& bodyTransform = *slot.transform;
    // A lone collider on the body's own object needs no compound: its centre becomes the centre of
    // mass, so the shape sits exactly at Bullet's origin. A lone part on a child may be rotated
    // against the body and goes through the compound.
    if (slot.parts.size() == 1 && slot.parts.front()->transform == &bodyTransform) {
        shape = slot.parts.front()->shape.get();
        slot.com = slot.parts.front()->geometry.center;
    } else if (!slot.parts.empty()) {
        float total = 0.0f;
        Vector3 weighted;
        std::vector<Pose> frames;
        for (const ColliderSlot* part : slot.parts) {
            const Pose frame = Compose(part->relative, Pose{part->geometry.center, Quaternion::identity()});
            frames.push_back(frame);
            // The lower bound keeps the total above zero for flat parts such as a box of height 0;
            // otherwise the division below would be by zero.
            const float volume = std::max(VolumeOf(part->geometry), 1e-9f);
            weighted += frame.position * volume;
            total += volume;
        }
        // The average of the part centres, weighted by volume. Equal boxes at x = 0 and x = 2 give
        // x = 1, and the loop below places them at -1 and 1 around it.
        slot.com = weighted / total;
        for (std::size_t i = 0; i < slot.parts.size(); ++i) {
            Pose local = frames[i];
            local.position -= slot.com;
            slot.compound->addChildShape(ToBt(local), slot.parts[i]->shape.get());
        }
        shape = slot.compound.get();
    }
    body.setCollisionShape(shape);

    const bool kinematic = rb.isKinematic();
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Given a mass of zero, setMassProps also marks the body static. Writing back the flags
        // read before that call leaves it kinematic only.
        body.setCollisionFlags(flags);
        // A kinematic body must not fall asleep, or moves made through its transform would no
        // longer push what it meets.
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (slot.hasShape())
            shape->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(1, 1, 1) * (rb.mass() * 0.1f);
        body.setMassProps(rb.mass(), inertia);
        body.setCollisionFlags(flags);
        // The state has to be forced, because Bullet ignores an ordinary change away from
        // DISABLE_DEACTIVATION, which a formerly kinematic body has.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.updateInertiaTensor();
    slot.kinematic = kinematic;
    slot.body->setWorldTransform(slot.BodyTransform(objectPose));
    // Bullet works out a kinematic body's velocity from the difference between these two
    // transforms. Making them equal keeps a rebuild from looking like motion.
    slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
    slot.written = objectPose;
    slot.haveWritten = true;
    slot.writtenVersion = slot.transform->poseVersion();
    // No real gravity looks like this, so the comparison in SyncBody fails and gravity is set
    // again after the mass change.
    slot.appliedGravity = Vector3(0.0f, 1e30f, 0.0f);
    slot.factorsDirty = true;
    slot.link.hasShape = slot.hasShape();
    slot.link.dynamic = !kinematic;
    // Published before the body is added, because Bullet may ask the pair filter about it as soon
    // as it is in the world.
    PublishPairClass(slot.link, body);
    _world.addRigidBody(&body, LayerBit(slot.layer), ~0);
    slot.inWorld = true;
    slot.shapeDirty = false;
}

// A factor of 0 blocks the solver's changes along or about that axis, and 1 leaves it free.
void WorldImpl::ApplyFactors(BodySlot& slot) {
    const RigidbodyConstraints c = slot.rigidbody->constraints();
    auto free = [&](RigidbodyConstraints flag) { return HasConstraint(c, flag) ? 0.0f : 1.0f; };
    slot.body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                         free(RigidbodyConstraints::FreezePositionY),
                                         free(RigidbodyConstraints::FreezePositionZ)));
    slot.body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                          free(RigidbodyConstraints::FreezeRotationY),
                                          free(RigidbodyConstraints::FreezeRotationZ)));
    slot.factorsDirty = false;
}

// The order matters: a rebuild resets gravity and factors, so both are applied after it, and the
// pose is compared last. A rebuild also records the current pose, so the final part then usually
// returns early.
void WorldImpl::SyncBody(BodySlot& slot, Vector3 worldGravity, bool forStep) {
    Rigidbody& rb = *slot.rigidbody;
    const bool kinematic = rb.isKinematic();
    // Mass, flags and activation all differ between kinematic and dynamic, so the switch goes
    // through a full rebuild.
    if (kinematic != slot.kinematic) slot.shapeDirty = true;
    const int layer = rb.gameObject().layer();
    if (layer != slot.layer) {
        slot.layer = layer;
        slot.link.layer = layer;
        PublishPairClass(slot.link, *slot.body);
        if (slot.inWorld) {
            slot.body->getBroadphaseHandle()->m_collisionFilterGroup = LayerBit(layer);
            _world.refreshBroadphaseProxy(slot.body.get());
        }
    }
    if (slot.shapeDirty) RebuildBody(slot);
    if (slot.factorsDirty) ApplyFactors(slot);
    const Vector3 gravity = rb.useGravity() && !slot.kinematic ? worldGravity : Vector3::zero();
    if (!SameVector(gravity, slot.appliedGravity)) {
        slot.body->setGravity(ToBt(gravity));
        slot.appliedGravity = gravity;
    }

    Transform& t = *slot.transform;
    if (forStep && (slot.movePosition || slot.moveRotation)) {
        // If only a position or only a rotation was asked for, the other half comes from the
        // transform.
        Pose target = PoseOf(t);
        if (slot.movePosition) target.position = *slot.movePosition;
        if (slot.moveRotation) target.rotation = *slot.moveRotation;
        slot.movePosition.reset();
        slot.moveRotation.reset();
        slot.body->setWorldTransform(slot.BodyTransform(target));
        // A kinematic body keeps its old interpolation transform, so Bullet sees the move as a
        // velocity and pushes what is in the way. For a dynamic body the move is a jump without
        // velocity.
        if (!slot.kinematic) {
            slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
            slot.body->activate(true);
        }
        // The transform is not touched until AfterStep, so during the step it still shows the old
        // pose.
        slot.pendingWrite = target;
        return;
    }
    // Unchanged since the last write from here or the last read, so the body's own pose stands.
    if (slot.haveWritten && t.poseVersion() == slot.writtenVersion) return;
    const Pose pose = PoseOf(t);
    slot.writtenVersion = t.poseVersion();
    if (slot.haveWritten && SamePose(pose, slot.written)) return;
    slot.written = pose;
    slot.haveWritten = true;
    slot.body->setWorldTransform(slot.BodyTransform(pose));
    slot.body->setInterpolationWorldTransform(slot.body->getWorldTransform());
    // Code has moved the object, so a sleeping body must wake to find out whether it is still
    // supported.
    if (!slot.kinematic) slot.body->activate(true);
    // A query may follow with no step in between, and Bullet itself updates boxes only for awake
    // bodies.
    if (slot.inWorld) _world.updateSingleAabb(slot.body.get());
}

// Moves a collider's own object to where its transform is now. Static colliders and attached
// triggers both come this way, and an unchanged version ends it early.
void WorldImpl::SyncStandalonePose(ColliderSlot& slot) {
    if (!slot.object) return;
    const Transform& t = *slot.transform;
    if (slot.havePose && t.poseVersion() == slot.poseVersion) return;
    const Pose pose = PoseOf(t);
    slot.poseVersion = t.poseVersion();
    if (slot.havePose && SamePose(pose, slot.pose)) return;
    // A solid wakes what it leaves and what it meets; a trigger pushes nothing, so it needs no box.
    btVector3 oldMin, oldMax;
    if (!slot.trigger) slot.shape->getAabb(slot.object->getWorldTransform(), oldMin, oldMax);
    slot.pose = pose;
    slot.havePose = true;
    slot.object->setWorldTransform(slot.StandaloneTransform());
    slot.object->setInterpolationWorldTransform(slot.object->getWorldTransform());
    _world.updateSingleAabb(slot.object.get());
    if (!slot.trigger) {
        btVector3 min, max;
        slot.shape->getAabb(slot.object->getWorldTransform(), min, max);
        // Joins the old box and the new: a move from x 0..1 to 5..6 wakes bodies in 0..6,
        // including those in between.
        min.setMin(oldMin);
        max.setMax(oldMax);
        WakeBodiesIn(min, max);
    }
}

void WorldImpl::WakeBody(BodySlot& slot) {
    if (!slot.kinematic) slot.body->activate(true);
}

// Goes by bounding boxes alone, so a body that is merely close may be woken as well; it falls
// asleep again by itself.
void WorldImpl::WakeBodiesIn(const btVector3& min, const btVector3& max) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            const auto* link = static_cast<const ObjectLink*>(object->getUserPointer());
            // An attached trigger's link has both a body and a collider, so the test for no
            // collider leaves just the objects of the bodies themselves.
            if (link && link->body && !link->collider && !link->body->kinematic) object->activate(true);
            return true;
        }
    } waker;
    // Widened a little because resting bodies may sit a small gap away from what supports them.
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    _broadphase.aabbTest(min - margin, max + margin, waker);
}

// The answer dates from the last Sync: a collider registered since then has no body here yet.
const Rigidbody* WorldImpl::AttachedBody(const Collider& collider) {
    const ColliderSlot* slot = collider._slot.get();
    return slot && slot->body ? slot->body->rigidbody : nullptr;
}

btRigidBody* WorldImpl::BodyOf(const Rigidbody& rigidbody) const {
    BodySlot* slot = rigidbody._slot.get();
    return slot ? slot->body.get() : nullptr;
}

// ---- stepping ----

void WorldImpl::Step(float dt) {
    if (_stepping) {
        Log::Error("PhysicsWorld: a step was asked for from inside a step; it is refused");
        return;
    }
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(dt > 0.0f)) return;
    // Callbacks run only in the last part; queries and syncs from them are fine, a nested step is not.
    _stepping = true;
    BeforeStep(dt);
    // With 0 substeps Bullet advances by exactly dt in one step and does not save up time or
    // interpolate.
    _world.stepSimulation(dt, 0, dt);
    // Counted before events are gathered, so that ListenersOf's per-step cache is out of date and
    // gets worked out again.
    ++_steps;
    AfterStep();
    CollectAndDeliverEvents();
    _stepping = false;
}

void WorldImpl::BeforeStep(float dt) {
    Sync(true);
    for (auto& b : _bodies) {
        btRigidBody& body = *b->body;
        // Noted before simulating, so AfterStep can tell a body that slept all along from one that
        // fell asleep in this step and still needs its last pose written.
        b->sleptBefore = body.getActivationState() == ISLAND_SLEEPING;
        if (!b->inWorld || b->kinematic) {
            b->preVelocity = b->kinematic ? Vector3::zero() : FromBt(body.getLinearVelocity());
            continue;
        }
        if (!b->sleptBefore) {
            const Rigidbody& rb = *b->rigidbody;
            // Dividing, rather than multiplying by 1 - drag * dt, keeps a large drag from
            // reversing the motion. Speed 10 with drag 1 and dt 0.02 becomes about 9.80.
            if (rb.drag() > 0.0f) body.setLinearVelocity(body.getLinearVelocity() / (1.0f + rb.drag() * dt));
            if (rb.angularDrag() > 0.0f)
                body.setAngularVelocity(body.getAngularVelocity() / (1.0f + rb.angularDrag() * dt));
        }
        // The velocity before Bullet resolves contacts, kept because Collision reports the speed
        // of approach, which is gone after the step.
        b->preVelocity = FromBt(body.getLinearVelocity());
    }
    // Trigger overlaps are found afresh each step: a manifold keeps points that no longer overlap.
    for (int i = 0; _triggerColliders > 0 && i < _dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) m->clearManifold();
    }
}

void WorldImpl::AfterStep() {
    for (auto& b : _bodies) {
        if (!b->inWorld) continue;
        Transform& t = *b->transform;
        if (b->pendingWrite) {
            const Pose target = *b->pendingWrite;
            b->pendingWrite.reset();
            // A kinematic body's transform takes exactly the pose asked for. For a dynamic body
            // the target was only a starting point, and the simulated pose is written below.
            if (b->kinematic) {
                WritePose(*b, t, target);
                continue;
            }
        }
        if (b->kinematic) continue;
        // Asleep before and after means that nothing moved. Skipping the write keeps the
        // transform's version still, which spares the next Sync work.
        if (b->sleptBefore && b->body->getActivationState() == ISLAND_SLEEPING) continue;
        WritePose(*b, t, b->ObjectPose());
        b->haveWritten = true;
    }
}

void WorldImpl::WritePose(BodySlot& b, Transform& t, const Pose& pose) {
    const std::uint32_t before = t.poseVersion();
    t.SetPositionAndRotation(pose.position, pose.rotation);
    // Read back rather than copied from pose, because going through the parent's space can round
    // the values. The next Sync then compares with what the transform really holds.
    b.written = PoseOf(t);
    b.writtenVersion = t.poseVersion();
    // Every part lies on the body's transform or below it, so the write moved each part's version on
    // by as much as the body's. A rigid move changes neither a part's scale nor its pose relative to
    // the body: a part whose place was current before the write stays current, and the next sync
    // need not work out its scale and place again.
    const std::uint32_t moved = b.writtenVersion - before;
    // If the write moved versions on by 2, a part current at 7 now reads 9 and its record becomes
    // 9. A part that code had already moved to 8 now reads 10, does not match, and is worked out
    // in the next Sync.
    for (ColliderSlot* part : b.parts)
        if (part->havePlace && part->placeVersion + moved == part->transform->poseVersion())
            part->placeVersion += moved;
}

namespace {

enum class CallKind { Enter, Stay, Exit };

// Holds copies and Refs instead of slots, because callbacks run after all events are gathered and
// may remove the colliders involved.
struct PendingEvent {
    CallKind kind = CallKind::Enter;
    bool trigger = false;
    Ref<Collider> lo;
    Ref<Collider> hi;
    std::vector<Contact> contacts;
    Vector3 loVelocity;
    Vector3 hiVelocity;
};

// Colliders without a body and those on kinematic bodies count as standing still.
Vector3 PreVelocityOf(const ColliderSlot* slot) {
    if (!slot || !slot->body || slot->body->kinematic) return Vector3::zero();
    return slot->body->preVelocity;
}

// Whether a component's type overrides a callback: the function a virtual call would reach is
// compared with the base's (GCC's bound member-function extraction; elsewhere every component
// counts as listening).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
template <class Method>
void* Target(Component& c, Method method) {
    return (void*)(c.*method);
}
#pragma GCC diagnostic pop
#else
template <class Method>
void* Target(Component& c, Method) {
    // A component's own address does not match the one recorded for Plain, so ListenFlagsOfType
    // takes each callback as overridden.
    return &c;
}
#endif

struct BaseTargets {
    void* targets[6];
};

// Overrides nothing, so its targets are the base class's own functions, against which other types
// are compared.
struct Plain final : Component {};

// The position in the array becomes the bit number in ListenFlagsOfType, so this order must match
// the kListens constants used by FlagFor.
void Targets(Component& c, void* (&out)[6]) {
    out[0] = Target(c, &Component::OnTriggerEnter);
    out[1] = Target(c, &Component::OnTriggerStay);
    out[2] = Target(c, &Component::OnTriggerExit);
    out[3] = Target(c, &Component::OnCollisionEnter);
    out[4] = Target(c, &Component::OnCollisionStay);
    out[5] = Target(c, &Component::OnCollisionExit);
}

std::uint8_t ListenFlagsOfType(Component& c) {
    static const BaseTargets base = [] {
        Plain plain;
        BaseTargets b{};
        Targets(plain, b.targets);
        return b;
    }();
    void* own[6];
    Targets(c, own);
    std::uint8_t flags = 0;
    for (int i = 0; i < 6; ++i)
        if (own[i] != base.targets[i]) flags |= static_cast<std::uint8_t>(1u << i);
    return flags;
}

// The flags depend on the component's type only: worked out once per type. Few types touch
// anything, so a short list searched from the front beats a hash.
std::uint8_t ListenFlagsOf(Component& c) {
    struct Known {
        const std::type_info* type;
        std::uint8_t flags;
    };
    // One list for all worlds, without a lock, so calls must come from one thread.
    static std::vector<Known> known;
    const std::type_info& type = typeid(c);
    // By address: a type seen under two addresses only takes a second entry.
    for (const Known& k : known)
        if (k.type == &type) return k.flags;
    const std::uint8_t flags = ListenFlagsOfType(c);
    known.push_back({&type, flags});
    return flags;
}

// Components of the collider's object, then those of its body's object when that is another object.
std::vector<Ref<Component>> ReceiversOf(const Collider& collider, const Rigidbody* body) {
    // A list of Refs made up front, so a callback may add or remove components without disturbing
    // the loop that delivers to them.
    std::vector<Ref<Component>> receivers;
    auto add = [&](const GameObject& object) {
        for (const auto& c : object.components()) receivers.emplace_back(c.get());
    };
    add(collider.gameObject());
    if (body && &body->gameObject() != &collider.gameObject()) add(body->gameObject());
    return receivers;
}

}  // namespace

// Joins the flags of the components that ReceiversOf would deliver to; the two must choose the
// same objects, or events would be dropped or gathered for nobody. The result is kept for one
// step, as a collider may be asked about at many points.
std::uint8_t WorldImpl::ListenersOf(ColliderSlot& slot) {
    if (slot.listenStep == _steps) return slot.listen;
    std::uint8_t flags = 0;
    for (const auto& c : slot.collider->gameObject().components()) flags |= ListenFlagsOf(*c);
    if (slot.body && &slot.body->rigidbody->gameObject() != &slot.collider->gameObject())
        for (const auto& c : slot.body->rigidbody->gameObject().components()) flags |= ListenFlagsOf(*c);
    slot.listenStep = _steps;
    slot.listen = flags;
    return flags;
}

namespace {

void DeliverTrigger(CallKind kind, const Ref<Collider>& self, const Ref<Collider>& other) {
    const Collider* receiver = self.Get();
    if (!receiver) return;
    for (const Ref<Component>& ref : ReceiversOf(*receiver, WorldImpl::AttachedBody(*receiver))) {
        Component* component = ref.Get();
        Collider* otherCollider = other.Get();
        // Checked again before each component, because the previous one's callback may have
        // destroyed the other collider.
        if (!otherCollider) return;
        if (!component || !component->isActiveAndEnabled()) continue;
        switch (kind) {
            case CallKind::Enter:
                Contain("OnTriggerEnter", [&] { component->OnTriggerEnter(*otherCollider); });
                break;
            case CallKind::Stay:
                Contain("OnTriggerStay", [&] { component->OnTriggerStay(*otherCollider); });
                break;
            case CallKind::Exit:
                Contain("OnTriggerExit", [&] { component->OnTriggerExit(*otherCollider); });
                break;
        }
    }
}

// Builds one side's view of a contact. An Exit has no contacts in the current step, so its list is
// empty and its impulse zero.
Collision MakeCollision(const PendingEvent& e, bool forLo) {
    const Ref<Collider>& self = forLo ? e.lo : e.hi;
    const Ref<Collider>& other = forLo ? e.hi : e.lo;
    // Stored normals point towards lo. Turning them for hi makes each receiver see normals, and so
    // the impulse, pointing at itself.
    const float sign = forLo ? 1.0f : -1.0f;
    std::vector<ContactPoint> contacts;
    Vector3 impulse;
    for (const Contact& c : e.contacts) {
        ContactPoint point;
        point.point = c.point;
        point.normal = c.normal * sign;
        point.separation = c.separation;
        point.thisCollider = self;
        point.otherCollider = other;
        contacts.push_back(point);
        impulse += point.normal * c.impulse;
    }
    // The other's velocity minus the receiver's own. If lo falls at (0, -5, 0) onto a resting hi,
    // lo is told (0, 5, 0) and hi (0, -5, 0).
    const Vector3 relative = forLo ? e.hiVelocity - e.loVelocity : e.loVelocity - e.hiVelocity;
    return Collision(other, relative, impulse, std::move(contacts));
}

void DeliverCollision(const PendingEvent& e, bool forLo) {
    const Ref<Collider>& self = forLo ? e.lo : e.hi;
    const Ref<Collider>& other = forLo ? e.hi : e.lo;
    const Collider* receiver = self.Get();
    if (!receiver) return;
    // Built once per side, so all receivers on that side share the same object.
    const Collision collision = MakeCollision(e, forLo);
    for (const Ref<Component>& ref : ReceiversOf(*receiver, WorldImpl::AttachedBody(*receiver))) {
        Component* component = ref.Get();
        if (!other.Get()) return;
        if (!component || !component->isActiveAndEnabled()) continue;
        switch (e.kind) {
            case CallKind::Enter:
                Contain("OnCollisionEnter", [&] { component->OnCollisionEnter(collision); });
                break;
            case CallKind::Stay:
                Contain("OnCollisionStay", [&] { component->OnCollisionStay(collision); });
                break;
            case CallKind::Exit:
                Contain("OnCollisionExit", [&] { component->OnCollisionExit(collision); });
                break;
        }
    }
}

std::uint8_t FlagFor(CallKind kind, bool trigger) {
    switch (kind) {
        case CallKind::Enter:
            return trigger ? kListensTriggerEnter : kListensCollisionEnter;
        case CallKind::Stay:
            return trigger ? kListensTriggerStay : kListensCollisionStay;
        case CallKind::Exit:
            return trigger ? kListensTriggerExit : kListensCollisionExit;
    }
    return 0;
}

}  // namespace

void WorldImpl::CollectAndDeliverEvents() {
    // Reading every manifold back is most of what events cost a step, and with no one to hear of a
    // contact it is wasted. No pair is tracked meanwhile, so a component that starts listening is
    // told of the contacts it is in as they begin.
    if (_triggerColliders == 0 && Component::ContactListenerCount() == 0) {
        _pairs.clear();
        return;
    }
    _current.clear();
    _contacts.clear();
    const int manifolds = _dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // A manifold can outlast its last point, and one left from before a class change may no
        // longer be allowed.
        if (m->getNumContacts() == 0 || !PairAllowed(a, b, _layers)) continue;
        // An object that stands for one collider needs no look-up per point.
        ColliderSlot* onlyA = SoleCollider(a);
        ColliderSlot* onlyB = SoleCollider(b);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            ColliderSlot* ca = onlyA ? onlyA : ResolveCollider(a, point.m_index0);
            ColliderSlot* cb = onlyB ? onlyB : ResolveCollider(b, point.m_index1);
            if (!ca || !cb || ca == cb) continue;
            const bool trigger = ca->trigger || cb->trigger;
            const float distance = point.getDistance();
            // Triggers count only when they touch or overlap. Solids count within the contact
            // offset as well, because Bullet keeps points for bodies that rest with a small gap.
            if (trigger ? distance > 0.0f : distance > PhysicsWorld::kContactOffset) continue;
            // Bullet may name the two objects in either order. Sorting by registration order gives
            // orders 7 and 3 the key {3, 7} each time, so the pair is recognised in the next step.
            const bool aIsLo = ca->order < cb->order;
            ColliderSlot* lo = aIsLo ? ca : cb;
            ColliderSlot* hi = aIsLo ? cb : ca;
            const PairKey key{lo->order, hi->order, trigger};
            // Catches repeats that follow one another; those further apart are removed after
            // sorting.
            if (_current.empty() || _current.back().key != key) _current.push_back({key, lo, hi});
            if (trigger || ((ListenersOf(*lo) | ListenersOf(*hi)) & kListensCollision) == 0) {
                // The pair is noted and no one wants its points: the rest of a one-pair manifold
                // would only note it again.
                if (onlyA && onlyB) break;
                continue;
            }
            const Vector3 normalOnB = FromBt(point.m_normalWorldOnB);
            Contact contact;
            contact.key = key;
            contact.point =
                (FromBt(point.getPositionWorldOnA()) + FromBt(point.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from b towards a. Flipping it when a is hi makes each stored
            // normal point towards lo, as MakeCollision expects.
            contact.normal = aIsLo ? normalOnB : -normalOnB;
            contact.separation = distance;
            contact.impulse = point.getAppliedImpulse();
            _contacts.push_back(contact);
        }
    }
    auto byKey = [](const auto& x, const auto& y) { return x.key < y.key; };
    // Sorting brings equal keys together for unique and gives the key order that the comparison
    // with the previous step needs.
    std::sort(_current.begin(), _current.end(), byKey);
    _current.erase(std::unique(_current.begin(), _current.end(),
                               [](const TrackedPair& x, const TrackedPair& y) { return x.key == y.key; }),
                   _current.end());
    // Sorted by key for the equal_range look-up below; being stable, it keeps a pair's points in
    // the order they were read.
    std::stable_sort(_contacts.begin(), _contacts.end(), byKey);

    std::vector<PendingEvent> events;
    std::vector<PendingEvent> exits;
    // Queues an event only if one of the two sides overrides the callback for it, and copies out
    // all that delivery needs while the slots are known to exist.
    auto note = [&](CallKind kind, const TrackedPair& pair, std::vector<PendingEvent>& into) {
        const std::uint8_t wanted = FlagFor(kind, pair.key.trigger);
        if (((ListenersOf(*pair.lo) | ListenersOf(*pair.hi)) & wanted) == 0) return;
        PendingEvent e;
        e.kind = kind;
        e.trigger = pair.key.trigger;
        e.lo = pair.lo->collider;
        e.hi = pair.hi->collider;
        Contact probe;
        probe.key = pair.key;
        auto range = std::equal_range(_contacts.begin(), _contacts.end(), probe, byKey);
        e.contacts.assign(range.first, range.second);
        e.loVelocity = PreVelocityOf(pair.lo);
        e.hiVelocity = PreVelocityOf(pair.hi);
        into.push_back(std::move(e));
    };
    // Both lists are in key order, so one pass compares them. With A and C before and B and C now,
    // A gets an Exit, B an Enter and C a Stay.
    auto previous = _pairs.begin();
    for (const TrackedPair& pair : _current) {
        while (previous != _pairs.end() && previous->key < pair.key) note(CallKind::Exit, *previous++, exits);
        const bool kept = previous != _pairs.end() && previous->key == pair.key;
        if (kept) ++previous;
        note(kept ? CallKind::Stay : CallKind::Enter, pair, events);
    }
    while (previous != _pairs.end()) note(CallKind::Exit, *previous++, exits);
    // Done before the callbacks run, so a collider removed by one of them is also dropped from the
    // list kept for the next step.
    _pairs.swap(_current);
    // Exits go after this step's Enter and Stay events.
    for (auto& e : exits) events.push_back(std::move(e));

    // True while the collider exists and still has a slot in this world; a callback may have
    // disabled, destroyed or moved it.
    auto registered = [this](const Ref<Collider>& c) {
        const Collider* collider = c.Get();
        return collider && collider->_slot.get() && collider->_slot.get()->world == this;
    };
    for (const PendingEvent& e : events) {
        // An earlier callback may have disabled or destroyed one of the two: the pair sends nothing more.
        if (!registered(e.lo) || !registered(e.hi)) continue;
        if (e.trigger) {
            // The trigger is told first, then what entered it. If both are triggers, lo goes
            // first.
            const bool loIsVolume = e.lo->isTrigger() || !e.hi->isTrigger();
            DeliverTrigger(e.kind, loIsVolume ? e.lo : e.hi, loIsVolume ? e.hi : e.lo);
            if (registered(e.lo) && registered(e.hi))
                DeliverTrigger(e.kind, loIsVolume ? e.hi : e.lo, loIsVolume ? e.lo : e.hi);
            continue;
        }
        DeliverCollision(e, true);
        // The first side's callbacks may have removed either collider, so the pair is checked
        // again before the second side is told.
        if (registered(e.lo) && registered(e.hi)) DeliverCollision(e, false);
    }
}

}  // namespace physics_detail
}  // namespace engine
