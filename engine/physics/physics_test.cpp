/*
 * Checks the scene queries (ray, box sweep, overlap) against one small row of boxes whose near
 * faces give exact expected distances. The fixture builds the row along +z before each test, and
 * the tests query from the origin or a chosen spot and compare collider names and distances. No
 * test runs a physics step, so the answers rest on the queries taking in the current transforms
 * themselves. Hits are asserted before their collider is named, because the naming helper
 * dereferences it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/physics/physics_test_support.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

using namespace physics_testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QueryTest : public ::testing::Test {
  protected:
    Runtime& runtime = Runtime::Get();

    // Along +z: a trigger volume at z = 5, a wall at z = 10 (layer 9), a far wall at z = 20.
    void SetUp() override {
        // Half the depth comes off each centre: the volume spans z = 4 to 6, the wall 9.5 to 10.5
        // and the far wall 19.5 to 20.5. The expected distances below derive from these faces, so
        // moving or resizing a box means reworking them.
        GameObject& volume = MakeBox("Volume", {0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 2.0f}, false);
        volume.GetComponent<Collider>()->SetIsTrigger(true);
        MakeBox("Wall", {0.0f, 0.0f, 10.0f}, {4.0f, 4.0f, 1.0f}, false).SetLayer(9);
        MakeBox("FarWall", {0.0f, 0.0f, 20.0f}, {4.0f, 4.0f, 1.0f}, false);
    }

    // Needs a hit whose collider is still alive, since collider() returns null otherwise.
    static std::string NameOf(const RaycastHit& hit) { return hit.collider()->gameObject().name(); }
};

TEST_F(QueryTest, RaycastRespectsDistanceMaskAndTriggerChoice) {
    struct Case {
        const char* name;
        float maxDistance;
        int mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // null: no hit
        float distance;
    };
    // Distances run from the origin to a near face. The wall's is at 9.5, so a limit of 9.0 misses
    // it and 9.6 reaches it. The empty mask is paired with Collide to show that asking for
    // triggers does not override the mask.
    const Case cases[] = {
        {"triggers are hit by default", Physics::kInfinity, Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal, "Volume", 4.0f},
        {"ignoring triggers reaches the wall", Physics::kInfinity, Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Ignore, "Wall", 9.5f},
        {"masking the wall's layer reaches the far wall", Physics::kInfinity, ~(1 << 9),
         QueryTriggerInteraction::Ignore, "FarWall", 19.5f},
        {"too short to reach the wall", 9.0f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore,
         nullptr, 0.0f},
        {"just long enough", 9.6f, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Wall",
         9.5f},
        {"an empty mask hits nothing", Physics::kInfinity, 0, QueryTriggerInteraction::Collide, nullptr,
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found =
            Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::forward(), hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(found, c.expected != nullptr);
        // A miss has no collider to name, so the remaining checks apply to hits only.
        if (!found) continue;
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The ray starts at z = 0 and runs along +z, so the hit point's z equals the distance. The
        // normal points back towards the origin.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
}

TEST_F(QueryTest, GlobalTriggerSettingAppliesToUseGlobalOnly) {
    // Nothing else about the two rays differs: the first follows this setting and passes through
    // the volume, the second overrides it with Collide.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 0.0f, 0.0f}, Vector3::forward()), hit));
    EXPECT_EQ(NameOf(hit), "Wall");
    ASSERT_TRUE(Physics::Raycast(Ray({0.0f, 0.0f, 0.0f}, Vector3::forward()), hit, Physics::kInfinity,
                                 Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide));
    EXPECT_EQ(NameOf(hit), "Volume");
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    const auto hits = Physics::RaycastAll({0.0f, 0.0f, 0.0f}, Vector3::forward());
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(NameOf(h));
    EXPECT_THAT(names, ElementsAre("Volume", "Wall", "FarWall"));
}

TEST_F(QueryTest, RayStartingInsideAColliderPassesOutOfIt) {
    RaycastHit hit;
    // The origin is the volume's centre. Triggers are hit by default here, so only the start
    // inside keeps the volume out of the result.
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 5.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Wall");
}

TEST_F(QueryTest, IgnoreRaycastLayerIsLeftOutOfTheDefaultMask) {
    // Nearest box on the ray, with its front face at z = 1.9, so any mask that includes its layer
    // reports it before the volume.
    GameObject& shield = MakeBox("Shield", {0.0f, 0.0f, 2.0f}, {2.0f, 2.0f, 0.2f}, false);
    shield.SetLayer(Physics::kIgnoreRaycastLayerIndex);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Volume");
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::forward(), hit, Physics::kInfinity,
                                 Physics::AllLayers));
    EXPECT_EQ(NameOf(hit), "Shield");
}

TEST_F(QueryTest, QueriesSeeTransformsMovedSinceTheLastStep) {
    GameObject& mover = MakeBox("Mover", {50.0f, 0.0f, 0.0f}, Vector3::one(), false);
    // Moved from well off the ray to in front of the volume, with no step before the query.
    mover.transform().SetPosition({0.0f, 0.0f, 2.0f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Mover");
    GameObject::DestroyImmediate(mover);
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Volume");
}

TEST_F(QueryTest, BoxSweepHitsAndMisses) {
    struct Case {
        const char* name;
        Vector3 center;
        Vector3 direction;
        float maxDistance;
        int mask;
        const char* expected;
        float distance;
    };
    // The swept box's half extent of 0.5 shortens each distance: 9.5 - 0.5 = 9.0 for the wall, so
    // a sweep of 8.5 stops short. At x = 5 the box covers 4.5 to 5.5, clear of walls that end at x
    // = 2.
    const Case cases[] = {
        {"straight at the wall, triggers ignored", {0, 0, 0}, Vector3::forward(), 100.0f, ~0, "Wall", 9.0f},
        {"beside the wall and the far wall", {5, 0, 0}, Vector3::forward(), 100.0f, ~0, nullptr, 0.0f},
        {"stopping short", {0, 0, 0}, Vector3::forward(), 8.5f, ~0, nullptr, 0.0f},
        {"wall masked out", {0, 0, 0}, Vector3::forward(), 100.0f, ~(1 << 9), "FarWall", 19.0f},
        {"away from everything", {0, 0, 0}, Vector3::back(), 100.0f, ~0, nullptr, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found =
            Physics::BoxCast(c.center, {0.5f, 0.5f, 0.5f}, c.direction, hit, Quaternion::identity(),
                             c.maxDistance, c.mask, QueryTriggerInteraction::Ignore);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    }
}

TEST_F(QueryTest, TurnedBoxSweepReachesFurtherCorners) {
    // Turned 45 degrees about y, the box's corner leads: it touches the wall sooner.
    RaycastHit hit;
    ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Vector3::forward(), hit,
                                 Quaternion::Euler(0.0f, 45.0f, 0.0f), 100.0f, ~0,
                                 QueryTriggerInteraction::Ignore));
    // The leading corner lies half a diagonal ahead of the centre, sqrt(0.5) = 0.7071, which gives
    // about 8.79 instead of 9.0.
    EXPECT_NEAR(hit.distance, 9.5f - 0.7071f, 0.01f);
}

TEST_F(QueryTest, OverlapsFindCollidersTouchingTheVolume) {
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->gameObject().name());
        return out;
    };
    // From z = 7.5 the volume's back face is 1.5 away and the wall's front face 2.0, so radius 1.6
    // touches one and 2.1 both.
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 7.5f}, 1.6f)), ElementsAre("Volume"));
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 7.5f}, 2.1f)), ElementsAre("Volume", "Wall"));
    EXPECT_THAT(names(Physics::OverlapSphere({0, 0, 7.5f}, 2.1f, Physics::AllLayers,
                                             QueryTriggerInteraction::Ignore)),
                ElementsAre("Wall"));
    // Covers z = 9.8 to 20.2, which cuts into both walls but stays clear of the volume. Results
    // come in joining order, not by distance.
    EXPECT_THAT(names(Physics::OverlapBox({0, 0, 15.0f}, {1, 1, 5.2f})), ElementsAre("Wall", "FarWall"));
    EXPECT_THAT(names(Physics::OverlapBox({0, 0, 15.0f}, {1, 1, 5.2f}, Quaternion::identity(), 1 << 9)),
                ElementsAre("Wall"));
    EXPECT_THAT(Physics::OverlapSphere({0, 50, 0}, 1.0f), IsEmpty());
}

TEST_F(QueryTest, ColliderRaycastTestsThatColliderAlone) {
    // The tiny box lies wholly inside the wall, so the wall is the only result.
    Collider& wall = *Physics::OverlapBox({0, 0, 10}, {0.1f, 0.1f, 0.1f}).front();
    RaycastHit hit;
    // The volume stands in the way at z = 4, yet the distance is the wall's own 9.5.
    EXPECT_TRUE(wall.Raycast(Ray({0, 0, 0}, Vector3::forward()), hit, 100.0f));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_EQ(hit.collider(), &wall);
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, Vector3::forward()), hit, 5.0f));
    EXPECT_FALSE(wall.Raycast(Ray({0, 0, 0}, Vector3::back()), hit, 100.0f));
}

TEST_F(QueryTest, HitsOnABodyNameTheCollidersAndTheBody) {
    GameObject& body = GameObject::Create("Body");
    body.transform().SetPosition({0.0f, 0.0f, 2.0f});
    // Both child colliders belong to this one body, so a hit must still tell which part was
    // struck. The parts sit at x = 1 and x = -1, and each ray meets just one of them, at z = 1.5.
    body.AddComponent<Rigidbody>().SetIsKinematic(true);
    GameObject& part = GameObject::Create("Part", body);
    part.transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    part.AddComponent<BoxCollider>();
    GameObject& other = GameObject::Create("Other", body);
    other.transform().SetLocalPosition({-1.0f, 0.0f, 0.0f});
    other.AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.0f, 0.0f, 0.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Part");
    EXPECT_EQ(hit.rigidbody(), body.GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-1.0f, 0.0f, 0.0f}, Vector3::forward(), hit));
    EXPECT_EQ(NameOf(hit), "Other");
}

}  // namespace
}  // namespace engine
