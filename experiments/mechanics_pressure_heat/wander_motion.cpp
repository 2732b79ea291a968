/*
 * Supplies the small motion steps of wandering molecules: a random direction, a steering push with
 * drag, and a speed correction that keeps the heading. The caller owns the velocity, the noise
 * direction and the generator, and these functions hold no state between calls.
 */
#include "experiments/mechanics_pressure_heat/wander_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace lab::mechanics_pressure_heat {

using engine::Vector3;

Vector3 RandomUnitDirection(engine::RandomGenerator& rand) {
    // Drawn before the angle; swapping the two would change the path of every seeded run.
    const float y = static_cast<float>(2 * rand.NextDouble() - 1);
    const float angle = static_cast<float>(2 * std::numbers::pi * rand.NextDouble());
    const float ring = std::sqrt(std::max(0.0f, 1 - y * y));
    return {ring * std::cos(angle), y, ring * std::sin(angle)};
}

float WanderDeltaTime(float frameTime) {
    return std::max(frameTime, 0.0001f);
}

void SteerAndDrag(Vector3& velocity, Vector3& noise, engine::RandomGenerator& rand, float dt,
                  const WanderSteering& steering) {
    // The share of the turn made this step: at 2.5 and a dt of 0.02 it is 1 - exp(-0.314), about
    // 0.27.
    const float k =
        engine::Mathf::Clamp01(1 - std::exp(-2 * std::numbers::pi_v<float> * steering.noiseFrequency * dt));
    noise = Vector3::Slerp(noise, RandomUnitDirection(rand), k);

    Vector3 steer = noise;
    const float speedSquared = velocity.sqrMagnitude();
    if (speedSquared > 1e-10f) {
        // Removes the part along the velocity: noise (1,1,0) with velocity (2,0,0) leaves (0,1,0).
        // A molecule almost at rest has no such direction and is pushed along the noise itself.
        const Vector3 across = noise - velocity * (Vector3::Dot(noise, velocity) / speedSquared);
        steer = across.magnitude() < 1e-5f ? Vector3::zero() : across.normalized();
    }
    velocity = (velocity + steer * (steering.steerAcceleration * dt)) * (1 - dt * steering.drag);
}

Vector3 SpeedToward(Vector3 velocity, float target, float maxDelta) {
    const float speed = velocity.magnitude();
    if (speed <= 1e-8f) return velocity;
    // Velocity (3,4,0) with target 7 and maxDelta 1 goes from speed 5 to 6, a scale of 1.2.
    return velocity * (engine::Mathf::MoveTowards(speed, target, maxDelta) / speed);
}

int PresetEntry(const std::vector<int>& values, int preset, std::string_view owner, std::string_view table,
                bool& warned) {
    if (preset >= 0 && static_cast<std::size_t>(preset) < values.size())
        return values[static_cast<std::size_t>(preset)];
    if (!warned) {
        warned = true;
        engine::Log::Warning(std::string(owner) + ": " + std::string(table) + " has no entry for preset " +
                             std::to_string(preset) + "; it counts as 0");
    }
    return 0;
}

}  // namespace lab::mechanics_pressure_heat
