/*
 * Answers raycasts, box sweeps and overlap tests across the live physics worlds, and steps those
 * worlds from the frame loop. A static Physics query builds a filter, syncs each world's
 * transforms, lets its WorldImpl run the Bullet query and merges the results. Bullet reports to
 * the collector structs, which find the collider's slot, apply the filter and convert the hit. One
 * process-wide settings object holds gravity, flags, the layer matrix and the list of worlds,
 * which worlds join on construction and leave on destruction. Material combining and the Collision
 * accessors are also defined here.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

// A function-local static exists from its first use, whatever the order of static initialization.
// It can still hold null, which lets the reset callback look at it without creating settings.
std::unique_ptr<PhysicsSettings>& SettingsSlot() {
    static std::unique_ptr<PhysicsSettings> settings;
    return settings;
}

// By index over the live list, without a copy (the fixed step runs this every step): a world made
// during a visit is met in the same pass, one destroyed is never reached after it is gone.
template <class Visit>
void ForEachWorld(Visit&& visit) {
    const std::vector<PhysicsWorld*>& worlds = PhysicsSettings::Get().worlds;
    // Size and element are read anew on each turn, so a visit that appends a world and makes the
    // vector reallocate does no harm; a range-for would be left with dangling iterators.
    for (std::size_t i = 0; i < worlds.size(); ++i) visit(*worlds[i]);
}

// The range matches the 32 bits of a layer mask. Callers check it before shifting, because
// shifting a 32-bit value by a negative count or by 32 and more is undefined.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// UseGlobal reads the global flag at the moment of the query, so a later change of the flag
// affects later queries only. A value other than Collide and UseGlobal leaves triggers out.
QueryFilter MakeFilter(int layerMask, QueryTriggerInteraction interaction) {
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.hitTriggers = interaction == QueryTriggerInteraction::Collide ||
                         (interaction == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
    return filter;
}

// Only the distance is compared. The sort is stable, so hits at equal distance stay in the order
// they were collected, world by world.
template <class T>
void SortByDistance(std::vector<std::pair<std::uint64_t, T>>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.second.distance < b.second.distance; });
}

// With all set to false, each world adds at most its own closest hit, and the sort then picks the
// nearest among worlds: hits at 4 and 2.5 leave just the one at 2.5. With all set to true,
// everything is returned, nearest first.
std::vector<RaycastHit> CastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                QueryTriggerInteraction interaction, bool all) {
    std::vector<std::pair<std::uint64_t, RaycastHit>> hits;
    const QueryFilter filter = MakeFilter(layerMask, interaction);
    for (PhysicsWorld* world : PhysicsWorld::All()) {
        // Brings transform changes made since the last step or query into the world; without it
        // the cast would meet colliders at their old places.
        world->SyncTransforms();
        world->impl().Raycast(origin, direction, maxDistance, filter, all, hits);
    }
    SortByDistance(hits);
    std::vector<RaycastHit> result;
    for (auto& [order, hit] : hits) result.push_back(hit);
    if (!all && result.size() > 1) result.resize(1);
    return result;
}

}  // namespace

PhysicsSettings& PhysicsSettings::Get() {
    auto& slot = SettingsSlot();
    if (!slot) {
        slot = std::make_unique<PhysicsSettings>();
        // The reset is registered while the settings are first created. Since the callback refills
        // the slot instead of emptying it, this branch is not entered again and the callback is
        // added once.
        AddProcessStateReset("engine.physics", [] {
            auto& s = SettingsSlot();
            if (!s) return;
            // Worlds belong to their scenes, which the frame loop's reset tears down; keep the list.
            std::vector<PhysicsWorld*> worlds = std::move(s->worlds);
            // Gravity, flags, layer matrix and stageHooked all return to their defaults; just the
            // world list is carried over. The old object is destroyed here, so a reference from
            // Get() must not be kept across a reset.
            s = std::make_unique<PhysicsSettings>();
            s->worlds = std::move(worlds);
        });
    }
    return *slot;
}

// Each world's constructor calls this. The flag keeps it to one hook, as a second one would step
// every world twice in the same stage.
void PhysicsSettings::EnsureStageHook() {
    if (stageHooked) return;
    stageHooked = true;
    Runtime::AddStageHook(FrameStage::PhysicsStep, "engine.physics.step", [](float dt) {
        // Checked each time the stage runs, so switching autoSimulation takes effect without
        // adding or removing the hook.
        if (!PhysicsSettings::Get().autoSimulation) return;
        ForEachWorld([dt](PhysicsWorld& world) { world.Simulate(dt); });
    });
}

// A layer out of range collides with everything. Otherwise bit b of row a decides; reading one row
// is enough because IgnoreLayerCollision writes both.
bool physics_detail::LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (PhysicsSettings::Get().collides[static_cast<std::size_t>(a)] >> b) & 1u;
}

// Changes with each accepted IgnoreLayerCollision call, so a caller can compare it with a stored
// number to learn whether the matrix may have changed.
std::uint64_t physics_detail::LayerMatrixGeneration() {
    return PhysicsSettings::Get().layerGeneration;
}

// ---- Physics ----

Vector3 Physics::gravity() {
    return PhysicsSettings::Get().gravity;
}
void Physics::SetGravity(Vector3 gravity) {
    PhysicsSettings::Get().gravity = gravity;
}
bool Physics::autoSimulation() {
    return PhysicsSettings::Get().autoSimulation;
}
void Physics::SetAutoSimulation(bool on) {
    PhysicsSettings::Get().autoSimulation = on;
}
bool Physics::queriesHitTriggers() {
    return PhysicsSettings::Get().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
    PhysicsSettings::Get().queriesHitTriggers = hit;
}

// Manual steps need autoSimulation to be off; otherwise the worlds would advance both here and in
// the stage hook.
void Physics::Simulate(float step) {
    if (autoSimulation()) {
        Log::Warning("Physics.Simulate was called while autoSimulation is on; the step is skipped");
        return;
    }
    ForEachWorld([step](PhysicsWorld& world) { world.Simulate(step); });
}

void Physics::SyncTransforms() {
    ForEachWorld([](PhysicsWorld& world) { world.SyncTransforms(); });
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggerInteraction) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, queryTriggerInteraction);
}

// hitInfo is written only on a hit; after a miss it still holds whatever the caller put there.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction queryTriggerInteraction) {
    auto hits = CastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction, false);
    if (hits.empty()) return false;
    hitInfo = hits.front();
    return true;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggerInteraction) {
    return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggerInteraction) {
    RaycastHit hit;
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, queryTriggerInteraction);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction queryTriggerInteraction) {
    return CastAll(origin, direction, maxDistance, layerMask, queryTriggerInteraction, true);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction queryTriggerInteraction) {
    return CastAll(ray.origin, ray.direction, maxDistance, layerMask, queryTriggerInteraction, true);
}

// Each world adds at most one hit, so the sort only has to choose between worlds. As with Raycast,
// hitInfo stays untouched on a miss.
bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hitInfo,
                      Quaternion orientation, float maxDistance, int layerMask,
                      QueryTriggerInteraction queryTriggerInteraction) {
    std::vector<std::pair<std::uint64_t, RaycastHit>> hits;
    const QueryFilter filter = MakeFilter(layerMask, queryTriggerInteraction);
    for (PhysicsWorld* world : PhysicsWorld::All()) {
        world->SyncTransforms();
        world->impl().BoxCast(center, halfExtents, orientation, direction, maxDistance, filter, hits);
    }
    if (hits.empty()) return false;
    SortByDistance(hits);
    hitInfo = hits.front().second;
    return true;
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, Quaternion orientation,
                      float maxDistance, int layerMask, QueryTriggerInteraction queryTriggerInteraction) {
    RaycastHit hit;
    return BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, layerMask,
                   queryTriggerInteraction);
}

namespace {

// Results come world by world, and within a world by ascending slot order, not by distance. The
// shape is only borrowed for the call, so callers can keep it on the stack.
std::vector<Collider*> OverlapWith(btCollisionShape& shape, const btTransform& where, int layerMask,
                                   QueryTriggerInteraction interaction) {
    std::vector<std::pair<std::uint64_t, Collider*>> found;
    const QueryFilter filter = MakeFilter(layerMask, interaction);
    for (PhysicsWorld* world : PhysicsWorld::All()) {
        world->SyncTransforms();
        world->impl().Overlap(shape, where, filter, found);
    }
    std::vector<Collider*> result;
    for (auto& [order, collider] : found) result.push_back(collider);
    return result;
}

}  // namespace

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction queryTriggerInteraction) {
    // A zero or negative radius becomes 0.0001, which makes the query act almost like a point test
    // instead of handing Bullet a degenerate sphere.
    btSphereShape sphere(std::max(radius, 1e-4f));
    return OverlapWith(sphere, btTransform(btQuaternion::getIdentity(), ToBt(position)), layerMask,
                       queryTriggerInteraction);
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                           int layerMask, QueryTriggerInteraction queryTriggerInteraction) {
    // Signs are dropped and flat axes get a small thickness: (-1, 0, 2) becomes (1, 0.0001, 2).
    const Vector3 h{std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
                    std::max(std::fabs(halfExtents.z), 1e-4f)};
    btBoxShape box(ToBt(h));
    return OverlapWith(box, btTransform(ToBt(orientation.normalized()), ToBt(center)), layerMask,
                       queryTriggerInteraction);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.IgnoreLayerCollision: layers must be between 0 and 31");
        return;
    }
    // Both rows are written to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5 in
    // row 3 and bit 3 in row 5; for a layer paired with itself, both writes hit the same bit.
    auto& s = PhysicsSettings::Get();
    const auto a = static_cast<std::size_t>(layer1);
    const auto b = static_cast<std::size_t>(layer2);
    if (ignore) {
        s.collides[a] &= ~(1u << b);
        s.collides[b] &= ~(1u << a);
    } else {
        s.collides[a] |= 1u << b;
        s.collides[b] |= 1u << a;
    }
    // Counts up even when the bits already had the requested value.
    ++s.layerGeneration;
}

// An invalid layer is reported as not ignored, which agrees with LayersCollide treating it as
// colliding.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !LayersCollide(layer1, layer2);
}

Rigidbody* RaycastHit::rigidbody() const {
    // The result is null both when the collider is gone and when it has no body, so null alone
    // does not tell the two apart.
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider();
    return c ? &c->transform() : nullptr;
}

// ---- queries in one world ----

namespace physics_detail {

// Gives a finite length for rays without a limit, since Bullet needs a real end point and an
// infinite one would spoil the arithmetic.
float WorldImpl::RayLimit(Vector3 origin) const {
    btVector3 min, max;
    _broadphase.getBroadphaseAabb(min, max);
    // Inverted bounds enclose nothing. The limit of 0 makes Raycast return before it calls Bullet.
    if (min.x() > max.x()) return 0.0f;
    // Past the farthest corner of everything in the world nothing can be hit.
    float farthest = 0.0f;
    // The three low bits of i choose max or min on x, y and z, so 0 to 7 covers all corners; i = 5
    // (binary 101) is max x, min y, max z.
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? max.x() : min.x(), (i & 2) ? max.y() : min.y(),
                               (i & 4) ? max.z() : min.z());
        farthest = std::max(farthest, (corner - ToBt(origin)).length());
    }
    // The extra unit puts the end point beyond the farthest corner instead of exactly on it: a
    // corner at offset (3, 4, 0) gives 5 + 1 = 6.
    return farthest + 1.0f;
}

namespace {

// Receives Bullet's ray results and keeps either the closest or all accepted hits. The filter is
// held by reference and must outlive the collector. The length must equal the distance between the
// two end points, because hit fractions are multiplied by it.
struct RayCollector : btCollisionWorld::RayResultCallback {
    const QueryFilter& filter;
    bool all;
    btVector3 from;
    btVector3 to;
    float length;
    std::vector<std::pair<std::uint64_t, RaycastHit>> hits;

    RayCollector(const QueryFilter& f, bool a, btVector3 start, btVector3 end, float len)
        : filter(f), all(a), from(start), to(end), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound shape Bullet passes the child's index in m_triangleIndex; without shape
        // info there is no child, marked by -1.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderSlot* slot = ResolveCollider(result.m_collisionObject, child);
        // Returning the fraction unchanged lets the ray go on as if the rejected collider were not
        // there, so one behind it can still be found.
        if (!slot || !filter.Accepts(*slot)) return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace) normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
        RaycastHit hit;
        hit.colliderRef = slot->collider;
        // The fraction runs from 0 to 1 along the ray: 0.25 on a ray of length 8 is a distance of
        // 2.
        hit.distance = result.m_hitFraction * length;
        hit.point = FromBt(from.lerp(to, result.m_hitFraction));
        hit.normal = FromBt(normal.normalized());
        // m_closestHitFraction is left alone here. Lowering it would make Bullet drop the
        // colliders behind this one.
        if (all) {
            hits.emplace_back(slot->order, hit);
            m_collisionObject = result.m_collisionObject;
            return m_closestHitFraction;
        }
        // Bullet reports a result only if it is nearer than m_closestHitFraction, so a later one
        // replaces the stored hit without a comparison.
        if (hits.empty())
            hits.emplace_back(slot->order, hit);
        else
            hits.front() = {slot->order, hit};
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }
};

}  // namespace

// Appends to out and never clears it, so one list can gather hits from several worlds. A direction
// that normalizes to zero adds nothing; the negated comparison also turns away a NaN maxDistance.
void WorldImpl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                        bool all, std::vector<std::pair<std::uint64_t, RaycastHit>>& out) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return;
    // An infinite maxDistance is cut to the reach of the world. A shorter segment also keeps the
    // hit fractions more precise.
    const float length = std::min(maxDistance, RayLimit(origin));
    if (!(length > 0.0f)) return;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    RayCollector collector(filter, all, from, to, length);
    // With all group bits set, an object's own mask cannot turn the query away unless it is zero.
    // Selection by layer is left to the query's mask, which Bullet checks before testing the
    // shape.
    collector.m_collisionFilterGroup = ~0;
    collector.m_collisionFilterMask = filter.layerMask;
    _world.rayTest(from, to, collector);
    for (auto& hit : collector.hits) out.push_back(std::move(hit));
}

namespace {

constexpr float kSweepMargin = 0.001f;

// The sweep counterpart of RayCollector, for the closest hit only. Here too the length must be the
// distance between start and end, and the filter must outlive the collector.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    const QueryFilter& filter;
    btVector3 from;
    btVector3 to;
    float length;
    std::optional<std::pair<std::uint64_t, RaycastHit>> best;

    SweepCollector(const QueryFilter& f, btVector3 start, btVector3 end, float len)
        : filter(f), from(start), to(end), length(len) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderSlot* slot = ResolveCollider(result.m_hitCollisionObject, child);
        if (!slot || !filter.Accepts(*slot)) return m_closestHitFraction;
        // Overlapping at the start: not a hit, as for a ray that starts inside.
        if (result.m_hitFraction <= 0.0f) return m_closestHitFraction;
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        RaycastHit hit;
        hit.colliderRef = slot->collider;
        // This is how far the box travels, not the distance from its centre to the hit point: a
        // box of half size 1 moving straight at a wall 10 away reports 9.
        hit.distance = result.m_hitFraction * length;
        // Despite the name, Bullet delivers this point in world space for convex sweeps, so no
        // transform is applied.
        hit.point = FromBt(result.m_hitPointLocal);
        hit.normal = FromBt(normal.normalized());
        best = {slot->order, hit};
        // Lowering the fraction makes Bullet skip farther objects, which is why best can be
        // overwritten without a comparison.
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }
};

}  // namespace

void WorldImpl::BoxCast(Vector3 center, Vector3 halfExtents, Quaternion orientation, Vector3 direction,
                        float maxDistance, const QueryFilter& filter,
                        std::vector<std::pair<std::uint64_t, RaycastHit>>& out) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return;
    const Vector3 h{std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
                    std::max(std::fabs(halfExtents.z), 1e-4f)};
    // RayLimit measures from the centre alone, so the box's half diagonal is added to cover its
    // own extent; half extents (1, 2, 2) add 3.
    const float length = std::min(maxDistance, RayLimit(center) + h.magnitude());
    if (!(length > 0.0f)) return;
    btBoxShape box(ToBt(h));
    // Bullet rounds a box's edges by its margin; the swept box keeps sharp ones.
    box.setMargin(kSweepMargin);
    const btQuaternion rotation = ToBt(orientation.normalized());
    // Start and end share one rotation, so the box slides without turning.
    const btTransform start(rotation, ToBt(center));
    const btTransform end(rotation, ToBt(center + dir * length));
    SweepCollector collector(filter, start.getOrigin(), end.getOrigin(), length);
    collector.m_collisionFilterGroup = ~0;
    collector.m_collisionFilterMask = filter.layerMask;
    _world.convexSweepTest(&box, start, end, collector);
    if (collector.best) out.push_back(*collector.best);
}

namespace {

// Gathers each collider the probe touches once. Bullet calls it per contact point, and one pair
// can produce several.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const QueryFilter& filter;
    const btCollisionObject* probe;
    std::vector<const ColliderSlot*> found;

    OverlapCollector(const QueryFilter& f, const btCollisionObject* p) : filter(f), probe(p) {}

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet may pass the probe as either of the two objects, so the other side has to be
        // picked by comparison.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        // For a compound the wrapper holds the child shape under test, so its user pointer leads
        // to the right slot without a child index.
        const auto* slot = static_cast<const ColliderSlot*>(other->getCollisionShape()->getUserPointer());
        // Bullet also reports points that are close but still apart, with a positive distance. A
        // distance of exactly 0 counts as touching.
        if (!slot || cp.getDistance() > 0.0f || !filter.Accepts(*slot)) return 0;
        if (std::find(found.begin(), found.end(), slot) == found.end()) found.push_back(slot);
        return 0;
    }
};

}  // namespace

void WorldImpl::Overlap(btCollisionShape& shape, const btTransform& where, const QueryFilter& filter,
                        std::vector<std::pair<std::uint64_t, Collider*>>& out) {
    // The probe is a temporary object that never joins the world, so it needs no removal and other
    // queries cannot hit it.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(where);
    OverlapCollector collector(filter, &probe);
    collector.m_collisionFilterGroup = ~0;
    collector.m_collisionFilterMask = filter.layerMask;
    _world.contactTest(&probe, collector);
    std::vector<const ColliderSlot*> slots = collector.found;
    // Contacts arrive in whatever order Bullet visits the pairs; sorting by slot order makes the
    // result repeatable.
    std::sort(slots.begin(), slots.end(),
              [](const ColliderSlot* a, const ColliderSlot* b) { return a->order < b->order; });
    for (const ColliderSlot* slot : slots) out.emplace_back(slot->order, slot->collider);
}

// Tests a single collider, bypassing the broadphase, layers and filter. It returns false and
// leaves hit as it was when the collider has no shape, is not in the world or is missed.
bool WorldImpl::RaycastCollider(const ColliderSlot& slot, Vector3 origin, Vector3 direction,
                                float maxDistance, RaycastHit& hit) {
    if (!slot.shape) return false;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0.0f || !(maxDistance > 0.0f)) return false;
    btTransform shapeTransform;
    const btCollisionObject* object = nullptr;
    // A collider either has a collision object of its own or lends its shape to a body. In the
    // second case the body counts only while it is in the world.
    if (slot.object) {
        object = slot.object.get();
        shapeTransform = slot.object->getWorldTransform();
    } else if (slot.body && slot.body->inWorld) {
        object = slot.body->body.get();
        const btCollisionShape* bodyShape = object->getCollisionShape();
        shapeTransform = object->getWorldTransform();
        // In a compound the child's offset is applied on top of the body's transform: a child 2
        // along x on an unrotated body at x = 10 is tested at x = 12. A shape used directly by the
        // body takes the body's transform as it is.
        if (bodyShape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(bodyShape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (compound->getChildShape(i) == slot.shape.get())
                    shapeTransform = shapeTransform * compound->getChildTransform(i);
        }
    } else {
        return false;
    }
    // Only an infinite limit is replaced by the world's reach; a finite one is used in full.
    const float length = std::isfinite(maxDistance) ? maxDistance : RayLimit(origin);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    QueryFilter everything;
    RayCollector collector(everything, false, from, to, length);
    btTransform fromT(btQuaternion::getIdentity(), from);
    btTransform toT(btQuaternion::getIdentity(), to);
    // Bullet reports through the owning object; this collider is the only shape tested.
    struct Single : RayCollector {
        using RayCollector::RayCollector;
        // The slot is known beforehand, so the override below neither resolves a collider nor asks
        // the filter. It must be set before the ray test, which dereferences it on a hit.
        const ColliderSlot* target = nullptr;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            btVector3 normal = result.m_hitNormalLocal;
            if (!normalInWorldSpace)
                normal = result.m_collisionObject->getWorldTransform().getBasis() * normal;
            RaycastHit h;
            h.colliderRef = target->collider;
            h.distance = result.m_hitFraction * length;
            h.point = FromBt(from.lerp(to, result.m_hitFraction));
            h.normal = FromBt(normal.normalized());
            hits.assign(1, {target->order, h});
            m_closestHitFraction = result.m_hitFraction;
            return result.m_hitFraction;
        }
    } single(everything, false, from, to, length);
    single.target = &slot;
    // The shape and its transform are passed separately from the object, so Bullet tests this one
    // shape even if the object carries a compound. The cast is there because the function takes a
    // non-const object.
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), slot.shape.get(),
                                    shapeTransform, single);
    if (single.hits.empty()) return false;
    hit = single.hits.front().second;
    return true;
}

}  // namespace physics_detail

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<WorldImpl>(*this)) {
    auto& settings = PhysicsSettings::Get();
    // The list holds plain pointers; the destructor has to remove this one, or later steps and
    // queries would follow it after the world is gone.
    settings.worlds.push_back(this);
    settings.EnsureStageHook();
}

PhysicsWorld::~PhysicsWorld() {
    // The implementation was built with a reference to this world, so it is torn down first, while
    // the world's members still exist.
    _impl.reset();
    std::erase(PhysicsSettings::Get().worlds, this);
}

// Creates the scene's world on first use. The scene pointer is set afterwards because the world's
// constructor takes no scene; repeated calls just store the same pointer again.
PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    PhysicsWorld& world = scene.GetOrAddExtension<PhysicsWorld>();
    world._impl->scene = &scene;
    return world;
}

// Returns a copy, so a loop over the result keeps valid iterators even if the list of worlds
// changes meanwhile.
std::vector<PhysicsWorld*> PhysicsWorld::All() {
    return PhysicsSettings::Get().worlds;
}

void PhysicsWorld::Simulate(float dt) {
    _impl->Step(dt);
}
void PhysicsWorld::SyncTransforms() {
    _impl->Sync(false);
}
std::size_t PhysicsWorld::colliderCount() const {
    return _impl->colliderCount();
}
std::size_t PhysicsWorld::bodyCount() const {
    return _impl->bodyCount();
}
std::uint64_t PhysicsWorld::stepCount() const {
    return _impl->stepCount();
}

// ---- PhysicMaterial ----

void Describe(EnumValues<PhysicMaterialCombine>& e) {
    e.Value("Average", PhysicMaterialCombine::Average);
    e.Value("Minimum", PhysicMaterialCombine::Minimum);
    e.Value("Multiply", PhysicMaterialCombine::Multiply);
    e.Value("Maximum", PhysicMaterialCombine::Maximum);
}

void PhysicMaterial::Describe(Fields<PhysicMaterial>& f) {
    f.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
    f.Field("staticFriction", &PhysicMaterial::staticFriction);
    f.Field("bounciness", &PhysicMaterial::bounciness);
    f.Field("frictionCombine", &PhysicMaterial::frictionCombine);
    f.Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    // The enumerators' numbers are their priority, so reordering them would change results. For
    // 0.6 with Average and 0.2 with Minimum, Minimum wins and gives 0.2; with Multiply on either
    // side it would be 0.12.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    // Reached only if the mode is a number outside the enumerators, which then counts as Average.
    return (a + b) * 0.5f;
}

// ---- Collision ----

Rigidbody* Collision::rigidbody() const {
    // Null can mean that the other collider is gone or that it has no body.
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}
GameObject* Collision::gameObject() const {
    Collider* c = collider();
    return c ? &c->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    Collider* c = collider();
    return c ? &c->transform() : nullptr;
}

}  // namespace engine
