// The physics world of one scene (a scene extension), over Bullet.
//
// Each step, in this order:
//   1 transforms to the world: colliders and bodies that joined, changed shape, scale, layer or
//     trigger flag are rebuilt; poses set by code teleport (MovePosition targets are taken for
//     kinematic bodies); drag is applied;
//   2 one Bullet step of dt (collision detection, then the solver and integration);
//   3 the world to transforms: dynamic bodies that are awake write their pose back;
//   4 callbacks: pairs that touch now are compared with the previous step's: new pairs enter and kept
//     pairs stay, in the order their colliders joined the world; then pairs that came apart exit, in
//     the same order. Per pair the trigger volume's side (or the one that joined first) hears it
//     first, then the other side. Every component on the collider's object, and on its body's object
//     when that is another one, receives the callback if it is enabled then; each call is contained.
//     Pairs whose components override none of the callback are tracked but build no event.
// A collider that is disabled or destroyed (or whose object is deactivated) while touching sends no
// exit to either side; its pairs are forgotten, and it enters again if it comes back inside. Receivers
// keep Refs and check them. Switching the trigger flag while touching exits the old kind of contact and
// enters the new one.
// Triggers report overlap of the shapes at the poses the step started from (its collision detection
// runs before the bodies move); collisions count contact points closer than kContactOffset.
// Objects kept across scene loads live in the world of the scene that keeps them: they move and are
// found by queries, but they do not touch the active scene's objects.
#pragma once

#include <memory>

#include "engine/core/scene.h"
#include "engine/math/vector.h"

namespace engine {

namespace physics_detail {
class WorldImpl;
}

class PhysicsWorld final : public SceneExtension {
  public:
    static constexpr float kContactOffset = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;

    // The scene's world, created on first use.
    static PhysicsWorld& Of(Scene& scene);
    // Every world alive, in creation order.
    static std::vector<PhysicsWorld*> All();

    // One step of `dt` seconds with its callbacks (what the fixed step runs; refused while stepping).
    void Simulate(float dt);
    void SyncTransforms();

    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    // Steps taken so far.
    std::uint64_t stepCount() const;

    physics_detail::WorldImpl& impl() { return *_impl; }

  private:
    std::unique_ptr<physics_detail::WorldImpl> _impl;
};

}  // namespace engine
