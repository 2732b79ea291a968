/*
 * Builds a small scene in code, runs AirBarometerController in it frame by frame and reads back
 * its molecules, the air model's transform and the material. Make fills in the fields while the
 * sphere is inactive and then activates it, so settings that matter at the start go in through its
 * setUp callback. Changes made after Make, such as a new preset or a molecule placed by hand, are
 * followed by a Step before their effect is read. Positions are compared in the local space of the
 * sphere or of the box, because both are turned and moved in the world.
 */
#include "experiments/mechanics_pressure_heat/air_barometer_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/shader.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using Altitude = AirBarometerController::AltitudePreset;

// One bare object is enough, since the tests read nothing of a molecule but its position and
// whether it is active.
std::shared_ptr<engine::Template> MoleculeTemplate() {
    return std::make_shared<engine::Template>(
        engine::Json{{"objects", engine::Json::array({{{"name", "Molecule"}}})}});
}

// The sphere stands off the origin, turned and scaled by 2, so that every step between world and
// local coordinates shows; its molecules live under a parent of their own, and the air model (scaled
// and raised by the altitude) is a separate object.
class AirBarometerControllerTest : public lab::testing::LabTest {
  protected:
    // Activation comes last so that the controller starts with its fields filled in. A second call
    // in the same test adds another controller, leaves the earlier one running, and points parent
    // and model at the new objects.
    AirBarometerController& Make(int poolSize,
                                 const std::function<void(AirBarometerController&)>& setUp = {}) {
        auto& object = GameObject::Create("AirSphere");
        object.SetActive(false);
        object.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(20, 40, 10));
        object.transform().SetLocalScale(Vector3::one() * 2);
        auto& air = object.AddComponent<AirBarometerController>();
        air.poolSize = poolSize;
        air.moleculeTemplate = MoleculeTemplate();
        parent = &GameObject::Create("Molecules").transform();
        air.moleculesParent = parent;
        model = &GameObject::Create("AirModel").transform();
        // A height other than zero shows that an altitude's offset is added to where the model
        // stands: 0.4 + 0.15 gives 0.55, not 0.15.
        model->SetLocalPosition({0, 0.4f, 0});
        air.scaleTarget = model;
        air.yMoveTarget = model;
        // Runs after the defaults above, so it can replace any of them, even clear the template,
        // and still comes before the start.
        if (setUp) setUp(air);
        object.SetActive(true);
        return air;
    }

    // Counts the active flags over the whole pool instead of asking active(), so a test can check
    // that the two agree.
    static int Shown(const AirBarometerController& air) {
        int shown = 0;
        for (const auto& molecule : air.pool) shown += molecule.go->gameObject().activeSelf() ? 1 : 0;
        return shown;
    }

    Transform* parent = nullptr;
    Transform* model = nullptr;
};

TEST_F(AirBarometerControllerTest, EachAltitudeShowsItsShareOfThePoolOnTheNextFrame) {
    auto& air = Make(800);
    ASSERT_EQ(air.pool.size(), 800u);
    EXPECT_EQ(parent->childCount(), 800) << "under moleculesParent";
    EXPECT_EQ(Shown(air), 800);
    // The shares of 800 are 0.45, 0.75, 0.55 and 1. The order makes the count fall, rise, fall and
    // rise again, so both hiding and showing again are covered.
    const std::pair<Altitude, int> altitudes[] = {
        {Altitude::M5610, 360}, {Altitude::M2500, 600}, {Altitude::M4400, 440}, {Altitude::M0, 800}};
    std::size_t before = 800;
    for (const auto& [altitude, count] : altitudes) {
        air.preset = altitude;
        EXPECT_EQ(air.active().size(), before) << "nothing changes before the frame";
        before = static_cast<std::size_t>(count);
        Step();
        EXPECT_EQ(air.active().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(Shown(air), count);
        // Entry count - 1 is the last one shown and entry count the first one hidden, which pins
        // the shown molecules to the front of the pool.
        EXPECT_TRUE(air.pool[count - 1].go->gameObject().activeSelf()) << "the first entries of the pool";
        if (count < 800) {
            EXPECT_FALSE(air.pool[count].go->gameObject().activeSelf());
        }
    }
}

TEST_F(AirBarometerControllerTest, TheShownCountRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float density;
        int pool;
        int shown;
    };
    // The products are 2.5, 7.5, 1.5, -5 and 5. The first tells this rounding from rounding halves
    // up, which would give 3; the next two rule out cutting the fraction off. A negative density
    // shows nothing instead of giving a negative count.
    const Case cases[] = {{0.5f, 5, 2}, {0.75f, 10, 8}, {0.3f, 5, 2}, {-1, 5, 0}, {1, 5, 5}};
    for (const Case& c : cases) {
        // The density is changed before the start, on a fresh controller for each case, so no
        // count carries over from the case before.
        auto& air = Make(c.pool, [&](AirBarometerController& a) { a.preset_2500m.density = c.density; });
        air.preset = Altitude::M2500;
        Step();
        EXPECT_EQ(Shown(air), c.shown) << c.density << " of " << c.pool;
    }
}

TEST_F(AirBarometerControllerTest, TheAirModelSmoothsTowardTheAltitudesScaleAndHeight) {
    auto& air = Make(10);
    EXPECT_FLOAT_EQ(model->localScale().z, 1) << "snapped at creation";
    EXPECT_FLOAT_EQ(model->localPosition().y, 0.4f);
    air.preset = Altitude::M5610;
    Step();
    EXPECT_FLOAT_EQ(air.targetScaleZ, 0.55f);
    EXPECT_FLOAT_EQ(air.targetY, 0.55f) << "0.4 + 0.15";
    float lastZ = model->localScale().z;
    EXPECT_LT(lastZ, 1);
    for (int i = 0; i < 50; ++i) {
        Step();
        // Equal is allowed, but a rise is not: the scale must approach 0.55 from above without
        // swinging back.
        EXPECT_LE(model->localScale().z, lastZ);
        lastZ = model->localScale().z;
    }
    EXPECT_GT(lastZ, 0.55f) << "still on its way after 0.5 s";
    // By now the smoothing has had about 3.5 s, and the remaining distance must be under a
    // thousandth.
    Advance(3);
    EXPECT_NEAR(model->localScale().z, 0.55f, 1e-3f);
    EXPECT_NEAR(model->localPosition().y, 0.55f, 1e-3f);
    EXPECT_FLOAT_EQ(model->localScale().x, 1) << "z alone";
}

TEST_F(AirBarometerControllerTest, WithoutSnappingTheModelStartsWhereTheSceneLeftIt) {
    auto& air = Make(10, [](AirBarometerController& a) {
        a.preset = Altitude::M4400;
        a.snapScaleOnAwake = false;
        a.snapYOnAwake = false;
        // From 1 to the target 0.7 is 0.3, so at this limit the way takes at least 3 s, and one
        // second covers 0.1 at most. The upper bound of 0.95 below makes sure that the model moves
        // at all.
        a.scaleMaxSpeed = 0.1f;
    });
    EXPECT_FLOAT_EQ(model->localScale().z, 1);
    EXPECT_FLOAT_EQ(model->localPosition().y, 0.4f);
    EXPECT_FLOAT_EQ(air.targetScaleZ, 0.7f);
    EXPECT_FLOAT_EQ(air.targetY, 0.5f);
    Advance(1);
    EXPECT_GT(model->localScale().z, 0.9f - 1e-3f) << "no faster than 0.1 a second";
    EXPECT_LT(model->localScale().z, 0.95f);
}

TEST_F(AirBarometerControllerTest, ShownMoleculesStayInsideTheWallAndOutsideTheBox) {
    auto& air = Make(300, [](AirBarometerController& a) {
        a.barrierEnabled = true;
        auto& box = GameObject::Create("Barrier").transform();
        // As a child of the sphere the box takes its position and turn in the sphere's space, so
        // it moves and turns with it.
        box.SetParent(&a.transform(), false);
        box.SetLocalPosition({0, 0.05f, 0});
        box.SetLocalRotation(Quaternion::Euler(0, 30, 0));
        a.barrierTransform = &box;
        a.barrierBoxSize = {0.5f, 0.1f, 0.5f};
    });
    air.preset = Altitude::M2500;
    const Transform& sphere = air.transform();
    const Transform& box = *air.barrierTransform;
    for (int frame = 0; frame < 300; ++frame) {
        Step();
        const float maxR = air.MaxRadius();
        for (const auto& molecule : air.active()) {
            const Vector3 p = molecule.go->position();
            // The distance is measured in the sphere's own space, where its scale of 2 drops out
            // and MaxRadius applies.
            ASSERT_LE(sphere.InverseTransformPoint(p).magnitude(), maxR + 1e-4f) << "frame " << frame;
            const Vector3 q = box.InverseTransformPoint(p);
            // Half of the box's 0.5 x 0.1 x 0.5 is 0.25, 0.05 and 0.25. A point is inside when it
            // is within all three, so one resting on a face passes; the 1e-4 leaves room for
            // rounding.
            const bool inside = std::fabs(q.x) < 0.25f - 1e-4f && std::fabs(q.y) < 0.05f - 1e-4f &&
                                std::fabs(q.z) < 0.25f - 1e-4f;
            ASSERT_FALSE(inside) << "frame " << frame;
        }
    }
    // 0.5 - 0.045 - 0.001 = 0.454.
    EXPECT_FLOAT_EQ(air.MaxRadius(), 0.5f - 0.05f * 0.9f - 0.001f);
}

TEST_F(AirBarometerControllerTest, AMoleculeThatPassesTheWallIsPutOnItWithItsVelocityMirrored) {
    auto& air = Make(1, [](AirBarometerController& a) {
        a.turnRate = 0;  // no steering: only the wall turns it
        a.baseJitterAmplitude = 0;
    });
    const Transform& sphere = air.transform();
    const float maxR = air.MaxRadius();
    auto& molecule = air.pool[0];
    const Vector3 outward = sphere.TransformDirection(Vector3::right());
    // The molecule starts 0.001 short of the wall and heads straight for it, so a single frame
    // takes it past. On a head-on hit mirroring reverses the whole velocity, hence the plain minus
    // sign below.
    molecule.basePos = sphere.TransformPoint({maxR - 0.001f, 0, 0});
    molecule.vel = outward;
    Step();
    EXPECT_TRUE(sphere.InverseTransformPoint(molecule.basePos) == Vector3(maxR, 0, 0));
    EXPECT_TRUE(molecule.vel == -outward) << "mirrored about the wall's normal";
}

TEST_F(AirBarometerControllerTest, APointInTheBoxGoesToItsNearestFace) {
    auto& box = GameObject::Create("Box").transform();
    // The offset and the quarter turn make local and world axes differ, so a result left in the
    // wrong space would fail.
    box.SetPositionAndRotation({1, 0, 0}, Quaternion::Euler(0, 90, 0));
    const Vector3 size{2, 1, 4};  // half sizes 1, 0.5, 2
    struct Case {
        Vector3 local;
        bool moved;
        Vector3 pushed;
        Vector3 normal;
    };
    // The face with the smallest distance, half size minus the coordinate's absolute value, wins.
    // The second case has 0.8, 0.1 and 2 left on x, y and z, so it goes up to y = 0.5. In the tie
    // all three distances are 0.5. At the centre they are 1, 0.5 and 2.
    const Case cases[] = {
        {{0.9f, 0, 0}, true, {1, 0, 0}, {1, 0, 0}},
        {{-0.2f, 0.4f, 0}, true, {-0.2f, 0.5f, 0}, {0, 1, 0}},
        {{0, -0.3f, 1.9f}, true, {0, -0.3f, 2}, {0, 0, 1}},
        {{0.5f, 0, 1.5f}, true, {1, 0, 1.5f}, {1, 0, 0}},  // a tie: x first
        {{0, 0, 0}, true, {0, 0.5f, 0}, {0, 1, 0}},        // the centre: nearest is y, sign +
        {{1.2f, 0, 0}, false, {1.2f, 0, 0}, {0, 0, 0}},
        {{0, 0.6f, 0}, false, {0, 0.6f, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Vector3 point = box.TransformPoint(c.local);
        // Starting from a value that no case expects shows that the normal is written even on a
        // miss, where it must become zero.
        Vector3 normal{9, 9, 9};
        EXPECT_EQ(AirBarometerController::PushOutOfBox(point, &box, size, normal), c.moved) << c.local.x;
        EXPECT_TRUE(box.InverseTransformPoint(point) == c.pushed) << c.local.x << " " << c.local.y;
        EXPECT_TRUE(normal == box.TransformDirection(c.normal)) << c.local.x << " " << c.local.y;
    }
    Vector3 point;
    Vector3 normal;
    // Without a box there is nothing to be pushed out of, so the answer is the same as for a point
    // outside.
    EXPECT_FALSE(AirBarometerController::PushOutOfBox(point, nullptr, size, normal));
}

TEST_F(AirBarometerControllerTest, WithoutATemplateThePoolIsEmptyAndTheStartGoesOn) {
    // Announced before Make, because the message comes while the controller starts.
    ExpectError("AirBarometerController: moleculeTemplate is missing");
    auto& air = Make(800, [](AirBarometerController& a) {
        a.moleculeTemplate = nullptr;
        a.preset = Altitude::M5610;
    });
    EXPECT_TRUE(air.pool.empty());
    EXPECT_FLOAT_EQ(model->localScale().z, 0.55f) << "the model still snapped";
    // Several frames with an empty pool must pass without trouble.
    Step(5);
    EXPECT_TRUE(air.active().empty());
}

TEST_F(AirBarometerControllerTest, TheMaterialShimmersAroundItsOwnOffset) {
    engine::ShaderProperty texture;
    texture.name = "_MainTex";
    texture.type = engine::ShaderPropertyType::Texture;
    const auto plain =
        std::make_shared<engine::Shader>("Test/Air", std::vector<engine::ShaderProperty>{texture});
    const auto material = std::make_shared<engine::Material>(plain);
    material->SetTextureOffset("_MainTex", {0.3f, 0.1f});
    auto& air = Make(1, [&](AirBarometerController& a) {
        a.materialOffsetEnabled = true;
        a.targetMaterial = material;
        // The shader has no property of this name, so the controller has to fall back to another
        // one.
        a.textureProperty = "_Cloud";
    });
    EXPECT_EQ(air.texPropId, engine::Shader::PropertyToID("_MainTex"))
        << "neither the named one nor _BaseMap: _MainTex";
    EXPECT_TRUE(air.baseOffset == Vector2(0.3f, 0.1f));
    // 1337 x 0.123 = 164.451, which is below 1000, so the remainder is the number itself.
    EXPECT_FLOAT_EQ(air.noiseOffsetX, std::fmod(1337 * 0.123f, 1000.0f));
    std::vector<Vector2> offsets;
    for (int i = 0; i < 100; ++i) {
        Step(10);
        const Vector2 offset = material->GetTextureOffset("_MainTex");
        // The shimmer is added to the material's own offset of (0.3, 0.1), so the limits of 0.15
        // and 0.12 are measured from there and not from zero.
        EXPECT_LE(std::fabs(offset.x - 0.3f), 0.15f + 1e-5f);
        EXPECT_LE(std::fabs(offset.y - 0.1f), 0.12f + 1e-5f);
        offsets.push_back(offset);
    }
    EXPECT_FALSE(offsets.front() == offsets.back()) << "it moves";

    const auto bare = std::make_shared<engine::Material>(
        std::make_shared<engine::Shader>("Test/Bare", std::vector<engine::ShaderProperty>{}));
    // A shader without properties leaves no texture to move: the id stays -1 and the frames that
    // follow must not touch the material.
    auto& still = Make(1, [&](AirBarometerController& a) {
        a.materialOffsetEnabled = true;
        a.targetMaterial = bare;
    });
    Step(20);
    EXPECT_EQ(still.texPropId, -1);
    EXPECT_TRUE(bare->GetTextureOffset("_MainTex") == Vector2(0, 0)) << "never shimmers";
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
