// Internal to engine/physics: process-wide physics settings and the list of live worlds. Created on
// first use; ResetProcessState restores the defaults (worlds go with their scenes).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/vector.h"

namespace engine {

class PhysicsWorld;

struct PhysicsSettings {
    static PhysicsSettings& Get();

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    // Bit j of collides[i]: layers i and j interact.
    std::array<std::uint32_t, 32> collides{};
    std::uint64_t layerGeneration = 1;
    std::vector<PhysicsWorld*> worlds;
    bool stageHooked = false;

    PhysicsSettings() { collides.fill(0xFFFFFFFFu); }
    // Registers the fixed-step hook with the frame loop once per reset.
    void EnsureStageHook();
};

}  // namespace engine
