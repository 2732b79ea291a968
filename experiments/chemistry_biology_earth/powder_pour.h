// Water that clouds as poured powder sinks into it: StartPour sets the water material's
// "_PowderIntensity" to 1 and the diffusion depth grows from at least 0.05 at diffusionSpeed a
// second to maxDiffusion, with "_DiffusionDepth" and a turbulence of 0.35 at the surface down to 0.10
// at full depth ("_TurbulenceAmount") written every frame until then. Nothing happens without the
// material.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class PowderPour : public engine::Component {
  public:
    std::shared_ptr<engine::Material> waterMat;
    float diffusionSpeed = 0.15f;
    float maxDiffusion = 2.0f;
    float currentDepth = 0.0f;
    bool isPouring = false;

    void StartPour();

    void Update() override;

    static void Describe(engine::Fields<PowderPour>& f);
};

// A container that pours powder grains when tilted past pourStartAngle, fastest at pourMaxAngle: its
// fill level drains at the pour fraction over secondsToEmptyAtMaxTilt (shown as the powder
// renderer's "_FillLevel"), and its grains are emitted at the fraction of maxEmissionRate from the
// pour point. Upright or empty, the grains stop emitting and those in flight finish. Only Refill
// fills it again.
class PowderContainer : public engine::Component {
  public:
    engine::Ref<engine::Renderer> powderRenderer;
    engine::Ref<engine::Transform> pourPoint;
    engine::Ref<engine::ParticleSystem> grainParticles;
    float pourStartAngle = 35.0f;
    float pourMaxAngle = 80.0f;
    float secondsToEmptyAtMaxTilt = 6.0f;
    float maxEmissionRate = 120.0f;
    float fillLevel = 1.0f;

    void Refill();
    // The share of the full pour the present tilt gives, 0..1.
    float PourFraction() const;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<PowderContainer>& f);

  private:
    void ShowFillLevel();

    engine::MaterialPropertyBlock _block;
};

}  // namespace lab::chemistry_biology_earth
