/*
 * Produces repeatable pseudo-random draws from four 32-bit state words: InitState expands a seed
 * into them, NextUInt advances them, and the numbers, points and rotations are all built on
 * NextUInt. Seeds for generators made without one come from NextSeed, which asks the installed
 * source or else mixes the clocks with a counter. The source and the shared generator are
 * function-local statics, created on first use. The public calls that reach them register the
 * process-state reset first, so a reset can restore both. Drawing changes the state without a
 * lock, so threads must not draw from one generator at the same time.
 */
#include "engine/math/random.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/process_state.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Advances x through the reference, so calling it again with the same variable yields the next
// word.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie in 1 to 31, because k = 0 would shift by the full 32 bits, which is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

std::atomic<std::uint64_t>& SeedCounter() {
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

std::function<int()>& SeedSource() {
    static std::function<int()> source;
    return source;
}

int ClockSeed() {
    std::uint64_t mix =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The counter differs on each call, so two seeds taken at the same clock reading still start
    // from different values.
    mix ^= SeedCounter().fetch_add(1) * 0xD1B54A32D192ED03ull;
    return static_cast<int>(static_cast<std::uint32_t>(SplitMix64(mix)));
}

void ResetRandomState();

// The static is initialised once, even with several threads calling, so the hook is registered a
// single time. The lambda returns a value only to give the static something to hold.
void EnsureResetHook() {
    static const bool registered = [] {
        AddProcessStateReset("engine.math.Random", ResetRandomState);
        return true;
    }();
    (void)registered;
}

RandomGenerator& SharedGenerator() {
    // Seeded straight from the clock, so a source installed with SetSeedSource does not affect the
    // shared stream.
    static RandomGenerator shared(ClockSeed());
    return shared;
}

void ResetRandomState() {
    SeedSource() = nullptr;
    SharedGenerator().InitState(Random::kResetSeed);
}

}  // namespace

RandomGenerator::RandomGenerator() {
    InitState(NextSeed());
}

RandomGenerator::RandomGenerator(int seed) {
    InitState(seed);
}

void RandomGenerator::InitState(int seed) {
    // Going through the unsigned type keeps a negative seed from filling the upper half with ones:
    // -1 becomes 4294967295. The two mixed words below always differ, so the state can never be
    // all zero, a state the generator could not leave.
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_[0] = static_cast<std::uint32_t>(a);
    state_[1] = static_cast<std::uint32_t>(a >> 32);
    state_[2] = static_cast<std::uint32_t>(b);
    state_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t RandomGenerator::NextUInt() {
    // xoshiro128**
    const std::uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    // Has to be taken before state_[1] changes. The steps after it read words that earlier steps
    // have already updated, so reordering them would change every stream.
    const std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

std::uint32_t RandomGenerator::Below(std::uint32_t bound) {
    // Multiply-and-reject: unbiased for every bound.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound, the number of low values that would favour some results; for
        // bound 10 it is 6. It is smaller than bound, so the test above skips the division for
        // most draws when bound is small.
        const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

float RandomGenerator::value() {
    // 24 bits divided by 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * value();
}

int RandomGenerator::Range(int min, int max) {
    if (min == max) return min;
    if (min < max) {
        // The subtraction is done in 64 bits because the full int range spans 4294967295, which
        // fits the unsigned type but not int.
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
    }
    // Counts down from min, which stays included: Range(7, 3) subtracts 0 to 3 and gives 7 to 4.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(min) - max);
    return static_cast<int>(static_cast<std::int64_t>(min) - Below(span));
}

Vector3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        // Points in the cube are redrawn until one falls in the ball, about 52 percent of the
        // time, so the number of draws used varies. Braces fix the order of the three draws.
        const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomGenerator::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float sqr = p.sqrMagnitude();
        // Points within 0.001 of the centre are redrawn, since dividing by a length near zero
        // would give a poor direction or none.
        if (sqr > 1e-6f) return p / std::sqrt(sqr);
    }
}

Vector2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Quaternion RandomGenerator::rotation() {
    const double u1 = NextDouble();
    const double u2 = NextDouble();
    const double u3 = NextDouble();
    // The squares of a and b add up to 1, so u1 shares the unit length between two pairs and u2
    // and u3 turn each pair. For u1 = 0.25 they are about 0.866 and 0.5.
    const double a = std::sqrt(1.0 - u1);
    const double b = std::sqrt(u1);
    return Quaternion::Normalize(
        {static_cast<float>(a * std::sin(kTwoPi * u2)), static_cast<float>(a * std::cos(kTwoPi * u2)),
         static_cast<float>(b * std::sin(kTwoPi * u3)), static_cast<float>(b * std::cos(kTwoPi * u3))});
}

double RandomGenerator::NextDouble() {
    const std::uint64_t high = NextUInt();
    const std::uint64_t low = NextUInt();
    // Keeps 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
    // never rounds up to 1.
    return static_cast<double>(((high << 32) | low) >> 11) * 0x1.0p-53;
}

int RandomGenerator::Next() {
    return static_cast<int>(Below(static_cast<std::uint32_t>(INT32_MAX)));
}

int RandomGenerator::Next(int maxExclusive) {
    if (maxExclusive <= 0) return 0;
    return static_cast<int>(Below(static_cast<std::uint32_t>(maxExclusive)));
}

int RandomGenerator::Next(int minInclusive, int maxExclusive) {
    // A reversed range counts as empty here, unlike in Range: Next(7, 3) gives 7.
    if (maxExclusive <= minInclusive) return minInclusive;
    return Range(minInclusive, maxExclusive);
}

int RandomGenerator::NextSeed() {
    EnsureResetHook();
    if (SeedSource()) return SeedSource()();
    return ClockSeed();
}

void RandomGenerator::SetSeedSource(std::function<int()> source) {
    EnsureResetHook();
    SeedSource() = std::move(source);
}

RandomGenerator& Random::Shared() {
    EnsureResetHook();
    return SharedGenerator();
}

}  // namespace engine
