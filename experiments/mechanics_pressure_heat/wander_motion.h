// What the two gas-solubility simulations (the one-vessel simulator and the two-cylinder exchange)
// share: molecules as scene objects that wander by a slowly turning steering direction, and the
// random draws whose order seeded runs depend on.
//
// Rules it keeps:
// - Every draw comes from the caller's own generator, uniform in [0, 1), in the order written.
// - A frame time is never taken below 0.0001 s, so a zero-length frame still steers.
// - A preset table read past its end gives 0, and says so once per component.
#pragma once

#include <string_view>
#include <vector>

#include "engine/math/random.h"
#include "engine/math/vector.h"

namespace lab::mechanics_pressure_heat {

// y = 2 u1 - 1, angle = 2 pi u2 (u1 drawn first): uniform on the unit sphere.
engine::Vector3 RandomUnitDirection(engine::RandomGenerator& rand);

// The frame time the motion uses.
float WanderDeltaTime(float frameTime);

struct WanderSteering {
    float steerAcceleration = 0.02f;
    float noiseFrequency = 2.5f;
    float drag = 0.02f;
};

// The steering direction turns toward a fresh random direction; the velocity is pushed along the part
// of it across the velocity, then loses `drag` of itself per second.
void SteerAndDrag(engine::Vector3& velocity, engine::Vector3& noise, engine::RandomGenerator& rand, float dt,
                  const WanderSteering& steering);

// The velocity with its length moved toward `target` by at most `maxDelta`, direction kept; unchanged
// when it has no direction to keep (length 1e-8 or less).
engine::Vector3 SpeedToward(engine::Vector3 velocity, float target, float maxDelta);

// values[preset], or 0 (with one warning per `warned` flag) when the table is too short.
int PresetEntry(const std::vector<int>& values, int preset, std::string_view owner, std::string_view table,
                bool& warned);

}  // namespace lab::mechanics_pressure_heat
