/*
 * Checks what the tracer draws and when, by building a wedge, a laser and a beam object and
 * running frames with Step. Expected points come from the tracer's own ComputePath and
 * ComputeEntryReflectionPath, so the tests cover the passing of pose, index and points to the
 * lines rather than the optics. SetUp makes the shared prism and laser, and each test places the
 * laser before it calls Tracer and steps. The tests read child lines by the names given to them in
 * Awake.
 */
#include "experiments/electricity_optics/laser_path_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "experiments/electricity_optics/prism_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::GameObject;
using engine::Vector3;

std::vector<Vector3> Points(const engine::LineRenderer& line) {
    return line.positions();
}

// Both overloads give the same vector type, so drawn and computed points can be compared with one
// EXPECT_EQ, count and order included.
std::vector<Vector3> Points(const BeamPath& path) {
    return {path.view().begin(), path.view().end()};
}

// A laser left of the wedge, beaming along its right axis at the left slope.
class LaserPathRendererTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        prism = &GameObject::Create("Prism").AddComponent<engine::MeshFilter>();
        prism->SetSharedMesh(testing::WedgePrism());
        laser = &GameObject::Create("Laser").transform();
        laser->SetPosition({-3, 0.3f, 0});
    }

    // Returns a tracer that has already been through Awake. The dispersion flag has to be passed
    // in here because the coloured lines are made at that point; setting it afterwards would come
    // too late.
    LaserPathRenderer& Tracer(bool dispersion, bool ownLine = true) {
        auto& object = GameObject::Create("Beam");
        // The object stays inactive while it is filled, so that Awake runs at SetActive(true) and
        // finds the line, the prism and the flags in place.
        object.SetActive(false);
        if (ownLine) {
            line = &object.AddComponent<engine::LineRenderer>();
            // Set to false on purpose, so that a later true can only come from the tracer.
            line->useWorldSpace = false;
            line->startWidth = 0.02f;
            line->endWidth = 0.01f;
            line->startColor = {1, 0.2f, 0.1f, 1};
            line->SetSharedMaterial(material);
        }
        auto& tracer = object.AddComponent<LaserPathRenderer>();
        tracer.laser = laser;
        tracer.laserDirectionAxis = LaserAxis::Right;
        tracer.prismMesh = prism;
        tracer.simulateDispersion = dispersion;
        object.SetActive(true);
        return tracer;
    }

    static engine::LineRenderer& Child(const LaserPathRenderer& tracer, const char* name) {
        engine::Transform* child = tracer.transform().Find(name);
        EXPECT_NE(child, nullptr) << name;
        return *child->gameObject().GetComponent<engine::LineRenderer>();
    }

    engine::MeshFilter* prism = nullptr;
    engine::Transform* laser = nullptr;
    engine::LineRenderer* line = nullptr;
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>();
};

TEST_F(LaserPathRendererTest, TheFirstFrameDrawsTheBeamAndAFaintEntryReflection) {
    auto& tracer = Tracer(false);
    ASSERT_EQ(tracer.faces.size(), 5u);
    Step();
    EXPECT_TRUE(line->useWorldSpace);
    EXPECT_EQ(Points(*line), Points(tracer.ComputePath(laser->position(), {1, 0, 0}, 1.5f)));
    // A miss gives two points, as the test further down shows, so four means the beam met the
    // prism.
    EXPECT_EQ(line->positionCount(), 4);

    auto& reflection = Child(tracer, "EntryReflectionRay");
    EXPECT_EQ(Points(reflection), Points(tracer.ComputeEntryReflectionPath(laser->position(), {1, 0, 0})));
    EXPECT_EQ(reflection.startColor, engine::Color(1, 0.2f, 0.1f, 0.35f)) << "the beam's colour, faint";
    EXPECT_EQ(reflection.endColor, reflection.startColor);
    // The reflection is 0.6 times as wide as the beam: 0.02 gives 0.012 at the start and 0.01
    // gives 0.006 at the end.
    EXPECT_FLOAT_EQ(reflection.startWidth, 0.012f);
    EXPECT_FLOAT_EQ(reflection.endWidth, 0.006f);
    EXPECT_EQ(reflection.sharedMaterial(), material) << "no material of its own: the beam's";
}

TEST_F(LaserPathRendererTest, DispersionDrawsThreeColouredBeamsInsteadOfTheMainOne) {
    // Lower and tilted up 10 degrees, so that even the blue beam leaves the glass.
    laser->SetPosition({-3, 0.1f, 0});
    laser->SetRotation(engine::Quaternion::Euler(0, 0, 10));
    auto& tracer = Tracer(true);
    Step();
    EXPECT_FALSE(line->enabled());
    const struct {
        const char* name;
        engine::Color color;
        float ior;
    } rays[] = {
        {"RedRay", {1, 0, 0, 1}, 1.51f}, {"GreenRay", {0, 1, 0, 1}, 1.52f}, {"BlueRay", {0, 0, 1, 1}, 1.53f}};
    std::vector<Vector3> exits;
    for (const auto& ray : rays) {
        auto& coloured = Child(tracer, ray.name);
        EXPECT_EQ(coloured.startColor, ray.color) << ray.name;
        EXPECT_FLOAT_EQ(coloured.startWidth, 0.02f) << ray.name;
        EXPECT_EQ(Points(coloured), Points(tracer.ComputePath(laser->position(), laser->right(), ray.ior)))
            << ray.name;
        ASSERT_EQ(coloured.positionCount(), 4) << ray.name;
        // Index 3 is the last of the four points, and the ASSERT above guards the read.
        exits.push_back(coloured.GetPosition(3));
    }
    // The three beams start alike, so the order of their end heights comes from the indices alone:
    // the higher the index, the lower the end, from 1.51 for red to 1.53 for blue.
    EXPECT_GT(exits[0].y, exits[1].y) << "blue bends most";
    EXPECT_GT(exits[1].y, exits[2].y);
    // With dispersion the reflection is white, not the main line's colour, and keeps the default
    // alpha of 0.35.
    EXPECT_EQ(Child(tracer, "EntryReflectionRay").startColor, engine::Color(1, 1, 1, 0.35f));
}

// The cases sit just on either side of the limits: 0.02 and 0.1 degrees around the threshold of
// 0.05, and 0.009 and 0.011 around a move of 0.01. The last case moves only the prism, which
// Update does not compare.
TEST_F(LaserPathRendererTest, OnlyATurnOrAMoveOfTheLaserPastItsThresholdsRetraces) {
    const struct {
        const char* what;
        float degrees;
        float move;
        bool prismMoves;
        bool redrawn;
    } cases[] = {
        {"a turn of 0.02 degrees", 0.02f, 0, false, false},
        {"a turn of 0.1 degrees", 0.1f, 0, false, true},
        {"a move of 0.009", 0, 0.009f, false, false},
        {"a move of 0.011", 0, 0.011f, false, true},
        {"the prism moving under a still laser", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        // The laser and prism are shared by all cases, so the pose left by the one before has to
        // be undone before the new tracer draws its first frame.
        laser->SetPosition({-3, 0.3f, 0});
        laser->SetRotation(engine::Quaternion::identity());
        prism->transform().SetPosition(Vector3::zero());
        auto& tracer = Tracer(false);
        Step();
        const std::vector<Vector3> before = Points(*line);
        laser->SetRotation(engine::Quaternion::Euler(0, 0, c.degrees));
        laser->SetPosition(laser->position() + Vector3{0, c.move, 0});
        if (c.prismMoves) prism->transform().SetPosition({0, 0.1f, 0});
        Step();
        const std::vector<Vector3> now = Points(*line);
        EXPECT_EQ(now != before, c.redrawn) << c.what;
        if (c.redrawn) {
            // Differing from the old points is not enough; the new ones must match a trace from
            // the laser's present pose.
            EXPECT_EQ(now, Points(tracer.ComputePath(laser->position(), tracer.LaserDirection(), 1.5f)))
                << c.what;
        }
        // Each case makes its own beam, so the old one is destroyed and a frame is run before the
        // next begins.
        engine::Object::Destroy(tracer.gameObject());
        Step();
    }
}

TEST_F(LaserPathRendererTest, TheDirectionIsTheLaserAxisTheSceneChose) {
    // After a quarter turn the laser's forward and right no longer match the world's axes, so a
    // tracer that ignored the laser's rotation would fail. No frame is needed, as LaserDirection
    // reads the laser directly.
    laser->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    auto& tracer = Tracer(false);
    const struct {
        LaserAxis axis;
        Vector3 expected;
    } cases[] = {{LaserAxis::Forward, laser->forward()},
                 {LaserAxis::Up, laser->up()},
                 {LaserAxis::Right, laser->right()}};
    for (const auto& c : cases) {
        tracer.laserDirectionAxis = c.axis;
        EXPECT_EQ(tracer.LaserDirection(), c.expected) << static_cast<int>(c.axis);
    }
}

TEST_F(LaserPathRendererTest, AMissLeavesTheReflectionEmpty) {
    // At a height of 2 the level beam passes over the wedge, leaving a plain line of two points
    // and no entry face to reflect from.
    laser->SetPosition({-3, 2, 0});
    auto& tracer = Tracer(false);
    Step();
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(Child(tracer, "EntryReflectionRay").positionCount(), 0);
}

TEST_F(LaserPathRendererTest, WithoutALineOfItsOwnItSaysSoAndSwitchesItselfOff) {
    // The error is logged from Awake, inside the Tracer call, so it has to be announced
    // beforehand.
    ExpectError("LaserPathRenderer: no line of points on its object");
    auto& tracer = Tracer(false, false);
    EXPECT_FALSE(tracer.enabled());
    Step();
    // Awake returned before making the reflection line, although showEntryReflection is on by
    // default.
    EXPECT_EQ(tracer.transform().childCount(), 0);
}

}  // namespace
}  // namespace lab::electricity_optics
