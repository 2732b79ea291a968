// Pseudo-random numbers, repeatable for a seed within this implementation.
//
// RandomGenerator is one seeded stream. It answers both styles the app uses: the engine style
// (value in [0, 1] inclusive, Range(float) inclusive, Range(int) with the maximum excluded, points in
// and on the unit sphere and circle, rotations) and the plain-library style (NextDouble in [0, 1),
// Next(n) in [0, n)).
//
// Random is the one process-wide stream. It starts from a clock seed, so unseeded draws differ between
// runs; InitState makes it repeatable, and the process-state reset reseeds it with Random::kResetSeed.
//
// A generator made without a seed takes one from a process-wide seeder (clock mixed with a counter),
// so generators created in the same clock tick still get different streams. Tests replace the seeder
// with SetSeedSource; the process-state reset restores the clock seeder.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class RandomGenerator {
  public:
    // Seeded from the process-wide seeder.
    RandomGenerator();
    explicit RandomGenerator(int seed);

    void InitState(int seed);

    // Raw 32 random bits.
    std::uint32_t NextUInt();

    // [0, 1], both ends included.
    float value();
    // [min, max], both ends included (min and max may come in either order).
    float Range(float min, float max);
    // [min, max) for min < max; min when they are equal; (max, min] when max < min.
    int Range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();
    // Uniformly distributed over all rotations.
    Quaternion rotation();
    Quaternion rotationUniform() { return rotation(); }

    // [0, 1).
    double NextDouble();
    // [0, 2147483647).
    int Next();
    // [0, maxExclusive); 0 when maxExclusive <= 0.
    int Next(int maxExclusive);
    // [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Next(int minInclusive, int maxExclusive);

    // A fresh seed from the process-wide seeder.
    static int NextSeed();
    // Replaces the process-wide seeder (tests); an empty function restores the clock seeder.
    static void SetSeedSource(std::function<int()> source);

  private:
    std::uint32_t Below(std::uint32_t bound);

    std::uint32_t state_[4] = {};
};

struct Random {
    static constexpr int kResetSeed = 0;

    static RandomGenerator& Shared();

    static void InitState(int seed) { Shared().InitState(seed); }
    static float value() { return Shared().value(); }
    static float Range(float min, float max) { return Shared().Range(min, max); }
    static int Range(int min, int max) { return Shared().Range(min, max); }
    static Vector3 insideUnitSphere() { return Shared().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return Shared().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return Shared().insideUnitCircle(); }
    static Quaternion rotation() { return Shared().rotation(); }
    static Quaternion rotationUniform() { return Shared().rotation(); }
};

}  // namespace engine
