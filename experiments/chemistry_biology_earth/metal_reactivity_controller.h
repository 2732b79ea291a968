// Metals in water: the student drags a plate of powder onto one of a row of water beakers; the
// plate then travels by itself above that beaker and every other one in random order, pouring into
// each and tinting its water. After a fixed wait the metals become draggable; each metal dropped
// into its beaker sinks in two moves, and then the water and the metal change colour over the
// metal's reaction time while its reaction effect shows.
//
// Rules it keeps:
// - One pour run only: a second drop, or a drop on anything that is not one of the beakers, starts
//   none. The plate moves in the frame of the common root of the plate and beakers (the AR content
//   root), so it follows the root wherever it is placed.
// - A beaker visit pours what its entries of the parallel lists give and skips what they lack,
//   with one warning for the whole run.
// - The metals' colliders, hint effects and AR drop zones come on together, 16.5 s after the plate
//   drop, right after the pour objective; camera dragging comes back after a dropped metal has
//   settled, not before.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth {

class PowderPlateAutoPour : public engine::Component {
  public:
    engine::Ref<engine::Transform> movementSpace;
    std::vector<engine::Ref<engine::GameObject>> beakers;
    std::vector<engine::Ref<engine::Renderer>> waterRenderers;
    std::vector<engine::Color> targetColors;
    std::vector<engine::Ref<engine::ParticleSystem>> beakerParticles;
    float heightAbovePour = 0.3f;
    float moveDuration = 0.6f;
    float pourDuration = 1.5f;
    float pourEffectDelay = 0.3f;
    engine::Ref<engine::Animator> plateAnimator;
    std::string pourTriggerName = "Pour";
    bool sequenceStarted = false;
    std::vector<int> remainingIndices;

    void PlateDetected(engine::Collider* other);

    static void Describe(engine::Fields<PowderPlateAutoPour>& f);

  private:
    engine::Routine PourRun(int first);
    engine::Routine Visit(int beaker);
    engine::Routine MoveAbove(engine::Ref<engine::Transform> beaker);
    engine::Routine Pour(int beaker);
    void WarnOfMissingParts(int beaker);

    bool _warnedOfMissingParts = false;
};

namespace NinthGrade {

struct MetalData {
    engine::Ref<engine::Collider> Collider;
    engine::Ref<engine::GameObject> PraticleObject;
    engine::Ref<framework::Cooldown> RelatedBesherCooldown;
    engine::Ref<framework::Cooldown> ArCameraCooldown;
    engine::Ref<engine::Transform> OnBesherInitialTransform;
    engine::Ref<engine::Transform> OnBesherFinalTransform;
    engine::Ref<engine::MeshRenderer> MetalMeshRenderer;
    engine::Ref<engine::MeshRenderer> WaterMeshRenderer;
    engine::Ref<engine::GameObject> PlaceHolderParticle;
    float ReactDuration = 0.0f;

    static void Describe(engine::Fields<MetalData>& f);
};

class MetalReactivityController : public engine::Component {
  public:
    engine::Ref<PowderPlateAutoPour> _powderPlateAutoPour;
    engine::Ref<engine::GameObject> _powderTextObject;
    engine::Ref<framework::Draggable> _plateDraggable;
    engine::Color _oxideMetalsColor;
    engine::Color _waterReactedColor;
    std::shared_ptr<framework::ObjectiveID> _pourPowderID;
    std::shared_ptr<framework::ObjectiveID> _dropMetalsID;
    std::vector<engine::Ref<framework::Cooldown>> _besherPlateCooldowns;
    std::vector<MetalData> _metalDataList;

    void OnPlateDetected(engine::Collider* other);
    void OnMetalDetected(engine::Collider* metalCollider);
    void OnMetalPickup();

    void Start() override;

    static void Describe(engine::Fields<MetalReactivityController>& f);

  private:
    engine::Routine MetalsAvailableAfterPour();
    void MetalSettled(std::size_t metal);
};

}  // namespace NinthGrade
}  // namespace lab::chemistry_biology_earth
