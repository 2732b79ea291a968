// Gas bubbles in the vessel's water. When the pressure rises, bubbles appear on the wall and the
// floor, tremble in place and fade (gas pressed into the water); when it falls, bubbles appear and
// rise to the surface (gas coming out).
//
// Rules it keeps:
// - Bubbles are children of this component's object that it spawned itself; a transition acts on
//   those alone, never on another child placed under it in the scene.
// - A preset change sets isTransitioning for exactly one frame: every bubble routine that resumes
//   in that frame ends (rising bubbles go, clinging ones start fading while the phase is still
//   Increasing) and spawns stop; then the new phase spawns its bubbles.
// - A fading bubble fades its own material instance, which goes with it.
// - Lengths are local, y up, the vessel's axis through the local origin; every draw comes from
//   rand in the order written.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class BubblePressureBubbles : public engine::Component {
  public:
    enum class BubbleMode : int { Auto = 0, ForceIncreasing = 1, ForceDecreasing = 2, Disabled = 3 };
    enum class ActivePhase : int { None = 0, Increasing = 1, Decreasing = 2 };

    BubbleMode mode = BubbleMode::Auto;
    // Container
    float radius = 0.04f;
    float waterLevelY = 0.0f;
    float bottomY = -0.05f;
    // Bubble
    std::shared_ptr<engine::Template> bubbleTemplate;
    // Counts per preset step
    int bubblesPerStepIncreasing = 10;
    int bubblesPerStepDecreasing = 14;
    // Timing
    float spawnInterval = 0.02f;
    // Spawn distribution: the share placed on the wall, the rest on the floor.
    float wallSpawnRatio = 0.65f;
    // Bubble size
    float sizeMin = 0.0015f;
    float sizeMax = 0.003f;
    // Increasing pressure
    float clingLifetime = 1.2f;
    float clingJitter = 0.0006f;
    float clingJitterFrequency = 6.0f;
    float dissolveFadeDuration = 0.4f;
    // Decreasing pressure
    float riseSpeed = 0.05f;
    float horizontalNoise = 0.001f;

    int currentPresetIndex = 0;
    ActivePhase activePhase = ActivePhase::None;
    bool isTransitioning = false;
    engine::RandomGenerator rand;

    // Called by the preset hub.
    void OnPresetChanged(int presetIndex);

    // The bubbles alive now, in spawn order.
    const std::vector<engine::Ref<engine::GameObject>>& bubbles() const { return _bubbles; }

    static void Describe(engine::Fields<BubblePressureBubbles>& f);

  private:
    engine::Routine Transition(ActivePhase next, int delta);
    engine::Routine Spawn(ActivePhase phase, int count);
    engine::Routine Cling(engine::Ref<engine::GameObject> bubble);
    engine::Routine Rise(engine::Ref<engine::GameObject> bubble);
    engine::Routine Fade(engine::Ref<engine::GameObject> bubble);

    engine::GameObject* SpawnOne();
    engine::Vector3 Placement();
    engine::Vector3 RadialClamp(engine::Vector3 position) const;
    void Remove(const engine::Ref<engine::GameObject>& bubble);
    // Spawned by this component, and neither destroyed nor waiting to be.
    static bool Exists(const engine::Ref<engine::GameObject>& bubble);

    std::vector<engine::Ref<engine::GameObject>> _bubbles;
    bool _warnedTemplate = false;
};

void Describe(engine::EnumValues<BubblePressureBubbles::BubbleMode>& e);
void Describe(engine::EnumValues<BubblePressureBubbles::ActivePhase>& e);

}  // namespace lab::mechanics_pressure_heat
