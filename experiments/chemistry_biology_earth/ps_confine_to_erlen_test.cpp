/*
 * Checks the flask's planes against geometry worked out by hand, then against a running particle
 * simulation. The tests start from an inactive flask, set fields or add children, and call Begin,
 * whose activation triggers OnEnable; planes and collision settings are read afterwards. Fields
 * changed after that take effect through the component's own methods, called by hand.
 */
#include "experiments/chemistry_biology_earth/ps_confine_to_erlen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

class FlaskConfinementTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        flask = &GameObject::Create("Erlen");
        // Inactive before the components are added, so that OnEnable waits for Begin and sees the
        // values a test has set.
        flask->SetActive(false);
        vapour = &flask->AddComponent<engine::ParticleSystem>();
        confine = &flask->AddComponent<PS_ConfineToErlenDebug>();
    }

    void Begin() {
        flask->SetActive(true);
        Step();
    }

    GameObject* flask = nullptr;
    engine::ParticleSystem* vapour = nullptr;
    PS_ConfineToErlenDebug* confine = nullptr;
};

TEST_F(FlaskConfinementTest, TheDefaultFlaskHasTwelveSidesLeaningInwardAndItsCaps) {
    Begin();
    ASSERT_EQ(confine->sidePlanes.size(), 12u);
    const float lean = std::atan2(0.06f, 0.25f) * engine::Mathf::Rad2Deg;
    EXPECT_NEAR(lean, 13.50f, 0.01f);
    for (int i = 0; i < 12; ++i) {
        const engine::Transform& side = *confine->sidePlanes[static_cast<std::size_t>(i)];
        EXPECT_EQ(side.gameObject().name(), engine::Format("Plane_Side_{0:D2}", i));
        EXPECT_EQ(side.parent(), &flask->transform());
        const Vector3 at = side.localPosition();
        // Each side is centred halfway up the wall: radius (0.08 + 0.02) / 2 = 0.05 and height
        // 0.25 / 2 = 0.125.
        EXPECT_NEAR(std::hypot(at.x, at.z), 0.05f, 1e-5f);
        EXPECT_NEAR(at.y, 0.125f, 1e-6f);
        const float azimuth = 30.0f * static_cast<float>(i) * engine::Mathf::Deg2Rad;
        EXPECT_NEAR(at.x, 0.05f * std::cos(azimuth), 1e-5f);
        EXPECT_NEAR(at.z, 0.05f * std::sin(azimuth), 1e-5f);
        const Vector3 n = side.forward();
        EXPECT_NEAR(std::asin(-n.y) * engine::Mathf::Rad2Deg, lean, 1e-3f) << "below the horizontal";
        EXPECT_LT(n.x * at.x + n.z * at.z, 0.0f) << "towards the axis";
    }
    EXPECT_EQ(confine->topPlane->gameObject().name(), "Plane_Top");
    EXPECT_NEAR(confine->topPlane->localPosition().y, 0.25f, 1e-6f);
    EXPECT_NEAR(confine->topPlane->forward().y, -1.0f, 1e-5f);
    EXPECT_NEAR(confine->bottomPlane->forward().y, 1.0f, 1e-5f);

    const auto& collision = vapour->collision();
    EXPECT_TRUE(collision.enabled);
    ASSERT_EQ(collision.planeCount(), 14);
    EXPECT_EQ(collision.GetPlane(0), confine->sidePlanes[0].Get());
    EXPECT_EQ(collision.GetPlane(12), confine->topPlane.Get());
    EXPECT_EQ(collision.GetPlane(13), confine->bottomPlane.Get());
    EXPECT_FLOAT_EQ(collision.dampen.constant, 0.85f);
    EXPECT_FLOAT_EQ(collision.bounce.constant, 0.02f);
    EXPECT_FLOAT_EQ(collision.lifetimeLoss.constant, 0);
    EXPECT_TRUE(vapour->limitVelocityOverLifetime().enabled);
    EXPECT_FLOAT_EQ(vapour->limitVelocityOverLifetime().limit.constant, 0.2f);
    EXPECT_FLOAT_EQ(vapour->limitVelocityOverLifetime().dampen, 0.3f);
}

// The neck of 0.1 is clamped to the base's 0.08 and the height of 0 to 0.01, so the lean is
// atan2(0, 0.01) = 0 and every side normal is horizontal.
TEST_F(FlaskConfinementTest, ANeckWiderThanTheBaseIsCutDownAndTheSidesStandUpright) {
    confine->topRadius = 0.1f;
    confine->height = 0;
    confine->limitVelocity = false;
    Begin();
    EXPECT_FLOAT_EQ(confine->topRadius, 0.08f);
    EXPECT_FLOAT_EQ(confine->height, 0.01f);
    for (const auto& side : confine->sidePlanes) EXPECT_NEAR(side->forward().y, 0.0f, 1e-6f);
    EXPECT_FALSE(vapour->limitVelocityOverLifetime().enabled);
}

TEST_F(FlaskConfinementTest, ChildrenOfThePlanesNamesAreAdoptedAndANewSideCountMakesNewSides) {
    auto& top = GameObject::Create("Plane_Top", *flask);
    auto& side = GameObject::Create("Plane_Side_03", *flask);
    Begin();
    EXPECT_EQ(confine->topPlane.Get(), &top.transform());
    EXPECT_EQ(confine->sidePlanes[3].Get(), &side.transform());
    // Twelve sides and two caps: the two children made beforehand count among the 14, so no
    // duplicates were added.
    EXPECT_EQ(flask->transform().childCount(), 14);

    const auto kept = confine->sidePlanes;
    confine->EnsurePlaneObjects();
    EXPECT_EQ(confine->sidePlanes, kept) << "the same count keeps the list";

    confine->sides = 16;
    // The first call swaps the side children, the second moves the new ones off the origin, and
    // the third replaces the collision list, which until then still holds the old twelve sides.
    // The caps are kept, giving 16 + 2 = 18.
    confine->EnsurePlaneObjects();
    confine->RebuildGeometry();
    confine->ApplyPlanes();
    Step();
    ASSERT_EQ(confine->sidePlanes.size(), 16u);
    for (const auto& old : kept) EXPECT_FALSE(old) << "the old sides are gone";
    EXPECT_EQ(confine->sidePlanes[15]->gameObject().name(), "Plane_Side_15");
    EXPECT_EQ(flask->transform().childCount(), 18);
    EXPECT_EQ(vapour->collision().planeCount(), 18);
}

TEST_F(FlaskConfinementTest, ParticlesEmittedInsideTheFlaskStayInside) {
    auto& main = vapour->main();
    main.startSpeed = 0.5f;
    main.startLifetime = 4.0f;
    main.startSize = 0.001f;
    vapour->emission().rateOverTime = 100.0f;
    auto& shape = vapour->shape();
    shape.shapeType = engine::ParticleSystemShapeType::Sphere;
    shape.radius = 0.01f;
    shape.position = Vector3(0, 0.08f, 0);
    // Above the start speed of 0.5, so that the limit does not slow the particles and the planes
    // have to hold them.
    confine->limit = 1.0f;
    Begin();
    vapour->Play();
    // Flat planes around a circle touch it at their middles and reach furthest at the corners,
    // half of the 30 degree spacing away: 1 / cos(15 degrees) is about 1.035 times the radius.
    const float widest = 1.0f / std::cos(std::numbers::pi_v<float> / 12.0f);
    int seen = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        for (const auto& p : vapour->particles()) {
            ++seen;
            const float y = p.position.y;
            ASSERT_GE(y, -0.01f) << "frame " << frame;
            ASSERT_LE(y, 0.26f) << "frame " << frame;
            // The cone's radius falls linearly from 0.08 at the base to 0.02 at the neck. At y =
            // 0.125 it is 0.05, or about 0.0518 at a corner, and the check adds a tolerance of
            // 0.01.
            const float wall = (0.08f + (0.02f - 0.08f) * std::clamp(y, 0.0f, 0.25f) / 0.25f) * widest;
            ASSERT_LE(std::hypot(p.position.x, p.position.z), wall + 0.01f) << "frame " << frame;
        }
    }
    // Counts a particle once for each frame it is seen in; without this check a run that emitted
    // nothing would pass.
    EXPECT_GT(seen, 1000);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
