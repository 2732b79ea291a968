/*
 * Checks that streams repeat for a seed, that draws respect their bounds, and that the
 * process-wide seeder and shared stream return to a known state on reset. Most tests use fixed
 * seeds, so their draws are the same on each run. The last tests change process-wide state and
 * rely on ResetProcessState to restore it.
 */
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/process_state.h"

namespace engine {
namespace {

// Takes the generator by reference, so a second call continues the stream instead of repeating it.
std::vector<float> Draws(RandomGenerator& g, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(g.value());
    return out;
}

TEST(RandomTest, SameSeedSameStream) {
    RandomGenerator a(12345), b(12345), c(12346);
    const auto da = Draws(a, 50);
    EXPECT_EQ(da, Draws(b, 50));
    EXPECT_NE(da, Draws(c, 50));
    a.InitState(12345);
    EXPECT_EQ(Draws(a, 50), da);
}

TEST(RandomTest, RangesHonourTheirEnds) {
    RandomGenerator g(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = g.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7) << "int maximum is excluded";
        seen.insert(v);
        const float f = g.Range(-2.0f, 5.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 5.0f);
        const float u = g.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        const double d = g.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const int n = g.Next(10);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 10);
    }
    // With 2000 draws over four values, each one is expected about 500 times, so a missing value
    // points to a wrong range.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    EXPECT_EQ(g.Range(4, 4), 4);
    for (int i = 0; i < 200; ++i) {
        // Reversed bounds include the first and exclude the second, giving 4 to 7.
        const int v = g.Range(7, 3);
        ASSERT_GT(v, 3);
        ASSERT_LE(v, 7);
    }
    EXPECT_EQ(g.Next(0), 0);
    EXPECT_EQ(g.Next(5, 5), 5);
    // The span here is larger than int can hold, so it exercises the wide arithmetic.
    const int wide = g.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, SpatialDraws) {
    RandomGenerator g(99);
    Vector3 sum;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_LE(g.insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(g.insideUnitCircle().sqrMagnitude(), 1.0f);
        const Vector3 on = g.onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        sum += on;
        const Quaternion q = g.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // The mean of 4000 independent unit vectors has a typical length of 1 / sqrt(4000), about
    // 0.016, so 0.05 leaves about three times that.
    EXPECT_LT((sum / 4000.0f).magnitude(), 0.05f) << "directions spread over the whole sphere";
}

TEST(RandomTest, SharedGeneratorSeedsAndResets) {
    Random::InitState(10);
    const float first = Random::value();
    const int second = Random::Range(0, 1000);
    Random::InitState(10);
    EXPECT_EQ(Random::value(), first);
    EXPECT_EQ(Random::Range(0, 1000), second);

    ResetProcessState();
    const float afterReset = Random::value();
    ResetProcessState();
    EXPECT_EQ(Random::value(), afterReset);
    // Repeating after each reset does not prove which seed was used; comparing with a generator
    // made from kResetSeed does.
    RandomGenerator reference(Random::kResetSeed);
    EXPECT_EQ(reference.value(), afterReset);
}

TEST(RandomTest, UnseededGeneratorsDiffer) {
    RandomGenerator a, b;
    EXPECT_NE(Draws(a, 8), Draws(b, 8)) << "created in the same tick, still different streams";
}

TEST(RandomTest, SeedSourceInjectsSeedsUntilReset) {
    int next = 100;
    // The lambda refers to the local next, so the source must be dropped before this test returns.
    // The reset further down does that.
    RandomGenerator::SetSeedSource([&] { return next++; });
    RandomGenerator a;
    RandomGenerator fixed(100);
    EXPECT_EQ(Draws(a, 5), Draws(fixed, 5));
    // The unseeded generator took 100, so this call gets 101 and the source would hand out 102
    // next.
    EXPECT_EQ(RandomGenerator::NextSeed(), 101);
    ResetProcessState();
    EXPECT_NE(RandomGenerator::NextSeed(), 102);
}

}  // namespace
}  // namespace engine
