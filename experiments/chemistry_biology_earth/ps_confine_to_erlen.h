// Keeps the particles of the particle system on its object (vapour in a conical flask) inside the
// flask: the flask's inner volume, a truncated cone standing on its base along the local up axis, is
// approximated by a ring of `sides` inward-leaning side planes, a top plane at the neck and a bottom
// plane at the base, handed to the system's plane collisions with the collision tuning, and a speed
// limit keeps fast particles from passing through the walls.
//
// Rules it keeps:
// - The planes are child objects whose forward axis is the inward normal: "Plane_Side_00" … and
//   "Plane_Top", "Plane_Bottom", adopted when the flask already has children of those names.
// - A side list of another length than `sides` is replaced: its children go and new ones are made.
// - The plane list of the collision module is emptied whole and then holds the sides in order, the
//   top and the bottom (`sides` + 2 planes).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class PS_ConfineToErlenDebug : public engine::Component {
  public:
    float height = 0.25f;
    float bottomRadius = 0.08f;
    float topRadius = 0.02f;
    int sides = 12;
    float dampen = 0.85f;
    float bounce = 0.02f;
    engine::ParticleSystemCollisionQuality quality = engine::ParticleSystemCollisionQuality::High;
    float radiusScale = 1.0f;
    bool limitVelocity = true;
    float limit = 0.2f;
    float limitDampen = 0.3f;
    bool autoFixNormals = true;
    engine::Ref<engine::ParticleSystem> ps;
    std::vector<engine::Ref<engine::Transform>> sidePlanes;
    engine::Ref<engine::Transform> topPlane;
    engine::Ref<engine::Transform> bottomPlane;

    // The side, top and bottom plane objects, adopted or made.
    void EnsurePlaneObjects();
    // Clamps the dimensions and places and turns every plane.
    void RebuildGeometry();
    // The collision settings and the plane list into the particle system.
    void ApplyPlanes();
    void ApplySpeedLimit();

    void OnEnable() override;

    static void Describe(engine::Fields<PS_ConfineToErlenDebug>& f);

  private:
    engine::Transform& Child(const std::string& name);
};

}  // namespace lab::chemistry_biology_earth
