// The membrane transport: particles of three species (green, orange, purple) wander in two
// horizontal layers, one above and one below the reference objects (the membrane's blue parts).
// Each species has its own pipe with a mouth in each layer; on a timed schedule a particle glides
// across its layer to the mouth, rides the pipe straight to the other layer, gets a small sideways
// kick and wanders there. The layer heights come from the reference objects' bounds, and the whole
// system rebuilds itself when the model is scaled.
//
// Rules it keeps:
// - Particles are children of the manager and live in its local space; every particle of a species
//   is in exactly one layer list, the one it left until it arrives in the other.
// - A rebuild stops the old schedules before it destroys the particles, so no discarded schedule
//   moves a particle again; the new set starts over with full delays and counts.
// - Scaling starts from the values taken when the manager was made, never from scaled ones.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "experiments/chemistry_biology_earth/layer_particles.h"

namespace lab::chemistry_biology_earth {

class ChannelParticle;

class Experiment2Manager : public LayerParticleManager {
  public:
    struct SpeciesConfig {
        std::string speciesName = "Species";
        std::shared_ptr<engine::Template> particleTemplate;
        engine::Ref<engine::Transform> topPipe;
        engine::Ref<engine::Transform> bottomPipe;
        int topCount = 30;
        int bottomCount = 30;
        float wanderSpeed = 1.2f;
        float wanderAmplitude = 1.0f;
        float wanderFrequency = 0.6f;
        float verticalJitter = 0.05f;
        float approachSpeed = 1.8f;
        float approachTolerance = 0.06f;
        bool startTopToBottomOnPlay = true;
        float t2bDelay = 1.0f;
        float t2bInterval = 1.2f;
        int t2bTotal = 15;
        float t2bMoveSpeed = 2.5f;
        bool startBottomToTopOnPlay = false;
        float b2tDelay = 1.0f;
        float b2tInterval = 1.2f;
        int b2tTotal = 0;
        float b2tMoveSpeed = 2.5f;
        float centerPull = 0.15f;
        float exitKick = 0.03f;

        float i_wanderAmplitude = 0.0f;
        float i_verticalJitter = 0.0f;
        float i_approachTolerance = 0.0f;
        float i_centerPull = 0.0f;
        float i_exitKick = 0.0f;
        float i_t2bMoveSpeed = 0.0f;
        float i_b2tMoveSpeed = 0.0f;

        void CopyInitialValues();
        void ApplyScale(float f);

        static void Describe(engine::Fields<SpeciesConfig>& f);
    };

    struct SpeciesRuntime {
        // 0 green, 1 orange, 2 purple.
        int species = 0;
        std::vector<engine::Ref<ChannelParticle>> top;
        std::vector<engine::Ref<ChannelParticle>> bottom;
        engine::RoutineHandle t2bRoutine;
        engine::RoutineHandle b2tRoutine;
    };

    bool autoAddSphereColliderIfMissing = true;
    SpeciesConfig green;
    SpeciesConfig orange;
    SpeciesConfig purple;

    std::vector<SpeciesRuntime> speciesList;

    // The species by number (0 green, 1 orange, 2 purple).
    SpeciesConfig& Species(int species);
    const SpeciesConfig& Species(int species) const;
    // The point between the species' two pipe mouths (x and z, manager space), as they stand this frame.
    engine::Vector2 PipeMidpoint(int species) const;
    // The runtime of a species, null when it was not set up.
    SpeciesRuntime* RuntimeOf(int species);

    void Awake() override;
    void Start() override;
    void Update() override;

    void ComputeLayerHeights();
    void InitSystem();
    // Rebuilds everything at scale factor `f`.
    void Rebuild(float f);

    static void Describe(engine::Fields<Experiment2Manager>& f);

  private:
    void SpawnParticle(SpeciesRuntime& runtime, int layer);
    engine::Routine TransferSchedule(int species, int direction);
    void DestroyParticles();

    struct PipeCache {
        std::int64_t frame = -1;
        engine::Vector2 midpoint;
    };
    mutable std::array<PipeCache, 3> _pipeMidpoints{};
    bool _warnedNoReference = false;
};

class ChannelParticle : public engine::Component {
  public:
    enum class Layer : int { Top = 0, Bottom = 1 };
    enum class State : int { WanderOnLayer = 0, ApproachPipeXZ = 1, VerticalTransfer = 2 };
    enum class TransferDir : int { TopToBottom = 0, BottomToTop = 1 };

    engine::Ref<Experiment2Manager> mgr;
    // The species within its manager (0 green, 1 orange, 2 purple).
    int cfg = 0;
    float wanderSpeed = 0.0f;
    float wanderAmp = 0.0f;
    float wanderFreq = 0.0f;
    float vJitter = 0.0f;
    Layer CurrentLayer = Layer::Top;
    State state = State::WanderOnLayer;
    TransferDir currentDir = TransferDir::TopToBottom;
    engine::Ref<engine::Transform> topPipe;
    engine::Ref<engine::Transform> bottomPipe;
    float approachSpeed = 0.0f;
    float approachTolerance = 0.0f;
    float verticalTransferSpeed = 0.0f;
    engine::Vector3 approachTarget;
    engine::Vector2 lockedXZOnPipe;
    std::function<void()> onArriveAtOtherLayer;
    float seedX = 0.0f;
    float seedZ = 0.0f;
    float seedJ = 0.0f;

    void Init(Experiment2Manager& manager, int species, Layer startLayer);
    void SetLayer(Layer layer);
    void BeginTransferViaPipe(TransferDir dir, engine::Transform* top, engine::Transform* bottom,
                              float approach, float tolerance, float verticalMoveSpeed);

    void Update() override;

    static void Describe(engine::Fields<ChannelParticle>& f);

  private:
    float LayerHeight(Layer layer) const;
    void Wander(const Experiment2Manager& manager, float dt);
    void Approach(const Experiment2Manager& manager, float dt);
    void Ride(const Experiment2Manager& manager, float dt);
};

void Describe(engine::EnumValues<ChannelParticle::Layer>& e);
void Describe(engine::EnumValues<ChannelParticle::State>& e);
void Describe(engine::EnumValues<ChannelParticle::TransferDir>& e);

}  // namespace lab::chemistry_biology_earth
