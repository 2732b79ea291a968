/*
 * Checks the balloon simulation through its public runtime state: molecule counts, slot positions,
 * tweens, property values and the logged draw calls. The fixture builds the flask switched off, so
 * a test first sets fields and chooses the model, then calls Enable, and from there moves time
 * with Step or Advance. Most tests start one master change and follow its effects frame by frame,
 * because the order of unfold, delay, ramp and transfers matters as much as the end values. The
 * tests count a Step as 0.01 s, and the frame limits and tolerances rest on that.
 */
#include "experiments/chemistry_biology_earth/balloon_particel_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/tween/tween.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;

// A mesh of one triangle with one blend shape, "Unfold".
std::shared_ptr<engine::Mesh> BalloonMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)});
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->AddBlendShapeFrame("Unfold", 100, {Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1)});
    return mesh;
}

// The flask with its balloon at the defaults: off until a test has set what it needs and calls Enable.
class BalloonTest : public testing::LabTest {
  protected:
    // The object is switched off before the component is added, so its enable, which snaps the
    // master and allocates the slots, waits until the test has set its fields.
    void SetUp() override {
        LabTest::SetUp();
        flask = &GameObject::Create("Flask");
        flask->SetActive(false);
        balloon = &flask->AddComponent<BalloonParticelController>();
        balloon->moleculeMesh = engine::Mesh::CreateCube();
        balloon->material =
            std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
        auto& model = GameObject::Create("BalloonModel", *flask);
        // The skinned renderer exists for every test but is not assigned here; a test that never
        // calls WithModel runs with the reference empty, and the balloon count then follows the
        // master without a delay.
        skinned = &model.AddComponent<engine::SkinnedMeshRenderer>();
        skinned->SetSharedMesh(BalloonMesh());
    }

    void WithoutModel() { balloon->balloonSkinnedRenderer = nullptr; }
    void WithModel() { balloon->balloonSkinnedRenderer = skinned; }

    BalloonParticelController& Enable() {
        flask->SetActive(true);
        return *balloon;
    }

    // Shape 0 is "Unfold"; at the default weights 100 is the crumpled balloon and 0 the unfolded
    // one.
    float Weight() const { return skinned->GetBlendShapeWeight(0); }

    GameObject* flask = nullptr;
    BalloonParticelController* balloon = nullptr;
    engine::SkinnedMeshRenderer* skinned = nullptr;
};

TEST_F(BalloonTest, TheMasterSetsTheFlaskAndBalloonCounts) {
    // At the defaults the flask shows 200 x (1 - 0.8 x master) and the balloon 120 x master: 0.5
    // gives 120 and 60, and 0.05, which is not below the snap, gives 192 and 6. 0.96 snaps to 1,
    // so it must match the row before it.
    struct Case {
        float master;
        int flask;
        int balloon;
    };
    // Halves round to even; the smallest share still shows one balloon molecule.
    const Case cases[] = {{0, 200, 0}, {0.05f, 192, 6}, {0.5f, 120, 60}, {1, 40, 120}, {0.96f, 40, 120}};
    auto& b = Enable();
    for (const Case& c : cases) {
        // A zero duration still needs one frame before the counts change, hence the Step before
        // reading them.
        b.ChangeMaster(c.master, 0);
        Step();
        EXPECT_EQ(b._flaskActive, c.flask) << "master " << c.master;
        EXPECT_EQ(b._balloonActive, c.balloon) << "master " << c.master;
    }
}

// The snap also applies to a value set before enable: 0.04 becomes 0, and the crumpled weight is
// written at once, with no frame in between.
TEST_F(BalloonTest, AMasterBelowTheSnapAtEnableIsZeroWithTheBalloonCrumpled) {
    WithModel();
    balloon->master = 0.04f;
    auto& b = Enable();
    EXPECT_EQ(b.master, 0);
    EXPECT_EQ(b._flaskActive, 200);
    EXPECT_EQ(b._balloonActive, 0);
    EXPECT_FLOAT_EQ(Weight(), 100);
}

TEST_F(BalloonTest, ChangeMasterHeadsForTheSnappedTargetOverItsDuration) {
    auto& b = Enable();
    b.ChangeMaster(0.97f, 2);
    EXPECT_EQ(b._masterTarget, 1) << "0.97 snaps to 1";
    // Half of the 2 s gives half the way to the snapped target 1, so about 0.5; the tolerance
    // allows for a frame or two of 0.005 each.
    Advance(1);
    EXPECT_NEAR(b.master, 0.5f, 0.01f);
    // The total of 2.05 s runs a little past the duration, so rounding in the frame times cannot
    // leave the change unfinished.
    Advance(1.05);
    EXPECT_EQ(b.master, 1);
    EXPECT_FALSE(b._masterAnimating);

    b.ChangeMaster(0.5f, 0);
    Step();
    EXPECT_EQ(b.master, 0.5f) << "a zero duration lands in the next frame";
    b.ChangeMaster(0, 1);
    Advance(0.5);
    // Stopped halfway from 0.5 to 0, the master must keep the value it had reached and neither
    // jump to the target nor go back.
    b.StopMasterChange();
    const float held = b.master;
    Advance(0.5);
    EXPECT_EQ(b.master, held);
}

TEST_F(BalloonTest, WithoutTheModelTheBalloonFollowsTheMasterAtOnce) {
    WithoutModel();
    auto& b = Enable();
    b.ChangeMaster(1, 2);
    bool balloonFilled = false;
    // The rise takes 2 s, or 200 frames, but the balloon is full earlier, since the master snaps
    // to 1 once it passes 0.95. The share is checked on each frame on the way there.
    for (int frame = 0; frame < 200 && !balloonFilled; ++frame) {
        Step();
        const int share = engine::Mathf::RoundToInt(engine::Mathf::Clamp01(b.master) * 120);
        ASSERT_EQ(b._balloonActive, b.master > 0 ? std::max(share, 1) : 0) << "frame " << frame;
        balloonFilled = b._balloonActive == 120;
    }
    EXPECT_TRUE(balloonFilled);
}

// Inflating with the model: the unfold starts the frame the snapped master passes 0.05, the balloon
// stays empty for the delay, shows the full share the frame it runs out, then ramps from the next.
TEST_F(BalloonTest, TheModelUnfoldsThenTheBalloonFillsAfterItsDelayAndRamp) {
    WithModel();
    auto& b = Enable();
    b.ChangeMaster(1, 2);
    int frame = 0;
    // The master gains about 0.005 a frame and is held at 0 by the snap, so this takes around ten
    // frames; the limit of 100 only keeps a master that never rises from looping for ever.
    while (b.master <= 0.05f) {
        ASSERT_FALSE(b._blendTween.IsActive());
        ASSERT_FLOAT_EQ(Weight(), 100);
        Step();
        ASSERT_LT(++frame, 100);
    }
    EXPECT_TRUE(b._blendTween.IsActive()) << "unfolding the frame the snap passes 0.05";
    EXPECT_FLOAT_EQ(b._blendTween.Duration(), 0.7f);
    EXPECT_TRUE(b._balloonDelayActive);

    double waited = 0;
    while (b._balloonDelayActive) {
        EXPECT_EQ(b._balloonActive, 0) << "no balloon molecule during the delay, at " << waited;
        Step();
        waited += 0.01;
        // A delay that never ends must fail the test instead of hanging it; the limit lies just
        // above the default delay of 1 s.
        ASSERT_LT(waited, 1.1);
    }
    EXPECT_NEAR(waited, 1, 0.015);
    // The master went on rising during the delay, to roughly 0.55, so the full share here is about
    // 66 and not 120; it is computed from the current value for that reason.
    const int full = engine::Mathf::RoundToInt(b.master * 120);
    EXPECT_EQ(b._balloonActive, full) << "the delay's last frame shows the full share";
    // The unfold started together with the delay and is the shorter of the two, 0.7 s against 1 s,
    // so it has ended by now.
    EXPECT_FLOAT_EQ(Weight(), 0) << "unfolded in 0.7 s";

    EXPECT_TRUE(b._balloonSpawning);
    double ramped = 0;
    while (b._balloonSpawning) {
        Step();
        ramped += 0.01;
        EXPECT_GE(b._balloonActive, 1) << "never below one molecule on the ramp";
        // The ceiling is read anew each frame because the master is still rising while the ramp
        // runs.
        EXPECT_LE(b._balloonActive, engine::Mathf::RoundToInt(b.master * 120));
        ASSERT_LT(ramped, 0.5);
    }
    EXPECT_NEAR(ramped, 0.4, 0.015);
}

TEST_F(BalloonTest, TransfersStreamThroughTheNeckWhileTheBalloonCountRises) {
    WithModel();
    auto& b = Enable();
    b.ChangeMaster(1, 2);
    int most = 0;
    bool spawnedOnRise = false;
    for (int frame = 0; frame < 400; ++frame) {
        const int before = b._balloonActive;
        const int transfersBefore = b._transferActive;
        Step();
        most = std::max(most, b._transferActive);
        ASSERT_LE(b._transferActive, 60);
        // Transfers can also expire in this frame, so only a net gain proves that one was spawned;
        // the newest is then read from the last live slot.
        if (b._balloonActive > before && b._transferActive > transfersBefore) {
            spawnedOnRise = true;
            const std::size_t fresh = static_cast<std::size_t>(b._transferActive - 1);
            // A new one starts at the neck's top and heads for the balloon.
            EXPECT_NEAR(b._transferStartLocal[fresh].y, b.neckHeight, b.transferSpawnJitter + 1e-5f);
            EXPECT_FLOAT_EQ(b._transferLifetime[fresh], 0.7f);
        }
    }
    EXPECT_TRUE(spawnedOnRise);
    // The share at the end of the delay, about 66, is already above the 60 transfer slots, so the
    // cap must be reached but never passed.
    EXPECT_EQ(most, 60) << "the ramp asks for more than the slots hold";
    // The 400 frames last 4 s, well past the 2 s change, so the balloon count is steady and no new
    // transfer replaces those that end.
    Advance(0.75);
    EXPECT_EQ(b._transferActive, 0) << "each lives 0.7 s, then frees its slot";
}

TEST_F(BalloonTest, DeflatingSendsTransfersBackUntilTheSnapToZeroEmptiesTheBalloonAtOnce) {
    WithModel();
    balloon->master = 1;
    // Fixing both heights at 0.1 lifts the balloon well above the neck's top at 0.02. The start
    // and end heights checked below can then belong to only one of the two places.
    balloon->positionYMin = balloon->positionYMax = 0.1f;
    auto& b = Enable();
    EXPECT_FLOAT_EQ(Weight(), 0) << "an inflated balloon starts unfolded";
    b.ChangeMaster(0, 1);
    bool sentBack = false;
    for (int frame = 0; frame < 150; ++frame) {
        const int before = b._balloonActive;
        const int transfersBefore = b._transferActive;
        // Kept from before the Step so that the single frame in which the master falls to 0 can be
        // recognised.
        const float snappedBefore = b.master;
        Step();
        // This frame is tested first and ends the loop, because the drop to 0 is the one fall in
        // the count that must send no transfers back.
        if (b.master == 0 && snappedBefore > 0) {
            EXPECT_EQ(b._balloonActive, 0) << "the snap to 0 empties the balloon at once";
            EXPECT_LE(b._transferActive, transfersBefore) << "no transfer for that drop";
            EXPECT_TRUE(b._blendTween.IsActive()) << "the fold starts";
            break;
        }
        if (b._balloonActive < before && b._transferActive > transfersBefore) {
            sentBack = true;
            const std::size_t fresh = static_cast<std::size_t>(b._transferActive - 1);
            EXPECT_GT(b._transferStartLocal[fresh].y, 0.08f) << "from the balloon";
            EXPECT_LT(b._transferEndLocal[fresh].y, 0.03f) << "to the neck";
        }
    }
    EXPECT_TRUE(sentBack);
    EXPECT_EQ(b.master, 0);
    // Longer than the 0.7 s fold, so the weight has reached its crumpled value.
    Advance(0.75);
    EXPECT_FLOAT_EQ(Weight(), 100);
}

TEST_F(BalloonTest, NoTransferWithoutSlotsOrAShareAndAZeroDurationKeepsThemForEver) {
    // `transfers` says whether any transfer should appear, `expire` whether those that do should
    // end.
    struct Case {
        const char* name;
        int capacity;
        float perBalloon;
        float duration;
        bool transfers;
        bool expire;
    };
    const Case cases[] = {{"no slots", 0, 1, 0.7f, false, true},
                          {"no share", 60, 0, 0.7f, false, true},
                          {"zero duration", 60, 1, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slots are allocated on enable, so the object is switched off and on again for each row;
        // otherwise a new capacity would not take effect. The master goes back to 0 to give every
        // row the same rise.
        flask->SetActive(false);
        WithoutModel();
        balloon->master = 0;
        balloon->transferParticleCapacity = c.capacity;
        balloon->transferPerBalloon = c.perBalloon;
        balloon->transferDuration = c.duration;
        auto& b = Enable();
        b.ChangeMaster(1, 0.5f);
        // At 0.3 s of 0.5 the master is near 0.6 and the balloon has about 72 molecules, so a row
        // without transfers lacks them because of its settings. With the model the 1 s delay would
        // still be holding the balloon empty.
        Advance(0.3);
        EXPECT_EQ(b._transferActive > 0, c.transfers);
        // These rows have no live slot, and with a capacity of 0 reading slot 0 below would be out
        // of range.
        if (!c.transfers) continue;
        const int live = b._transferActive;
        const Vector3 first = b._transferPosLocal[0];
        Advance(2);
        // The master is still rising when `live` is taken, so the count may grow afterwards; it
        // must only not shrink.
        EXPECT_EQ(b._transferActive >= live, !c.expire) << "they never expire";
        EXPECT_EQ(b._transferPosLocal[0], first) << "and keep their start";
    }
}

TEST_F(BalloonTest, EveryFrameTheMoleculesStayInTheFlaskAndTheBalloon) {
    WithModel();
    auto& b = Enable();
    b.ChangeMaster(1, 1.5f);
    const float side = 1e-4f;
    // The 4 s cover the rise, the delay, the ramp and a stretch with the balloon full, so the
    // walls are checked while the radius changes and after it has settled.
    for (int frame = 0; frame < 400; ++frame) {
        Step();
        for (int i = 0; i < b._flaskActive; ++i) {
            const Vector3 q = b._flaskPosLocal[static_cast<std::size_t>(i)] - b.flaskOffsetLocal;
            const float d = std::sqrt(q.x * q.x + q.z * q.z);
            ASSERT_GE(q.y, -b.coneHeight - side) << "frame " << frame;
            ASSERT_LE(q.y, b.neckHeight + side) << "frame " << frame;
            // The neck has one radius, while the cone narrows linearly from 0.025 at y = -0.07 to
            // 0.004 at y = 0; halfway down, at -0.035, the limit is 0.0145.
            const float allowed = q.y >= 0 ? b.neckRadius
                                           : b.coneBaseRadius + (b.neckRadius - b.coneBaseRadius) *
                                                                    (q.y + b.coneHeight) / b.coneHeight;
            ASSERT_LE(d, allowed + side) << "frame " << frame << " molecule " << i;
        }
        for (int i = 0; i < b._balloonActive; ++i) {
            const float d =
                (b._balloonPosLocal[static_cast<std::size_t>(i)] - b.balloonCenterLocal).magnitude();
            // A centre must stay one molecule radius inside the sphere, so 0.032 at the full
            // radius of 0.04. The floor keeps the limit above zero if the balloon is smaller than
            // a molecule.
            ASSERT_LE(d, std::max(0.0001f, b.balloonRadiusCache - b.moleculeRadius) + side)
                << "frame " << frame;
        }
    }
}

TEST_F(BalloonTest, NothingIsDrawnUntilTheMoleculesAreShown) {
    flask->transform().SetPosition(Vector3(1, 2, 3));
    flask->transform().SetLocalScale(Vector3(2, 2, 2));
    auto& b = Enable();
    b.ChangeMaster(0.5f, 0);
    Step(3);
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0) << "simulated, not drawn";

    b.ToggleParticlesVisibility();
    Step();
    const auto calls = engine::DrawLog::Get().calls();
    ASSERT_EQ(calls.size(), 1u) << "200 + 200 + 60 slots fit one batch";
    EXPECT_EQ(calls[0].count, b._flaskActive + b._balloonActive + b._transferActive);
    EXPECT_EQ(calls[0].submeshIndex, 0);
    EXPECT_EQ(calls[0].castShadows, engine::ShadowCastingMode::Off);
    EXPECT_FALSE(calls[0].receiveShadows);
    EXPECT_FALSE(calls[0].hasPropertyBlock);
    // The name shows that a runtime copy is drawn, so the enlarged bounds are not set on the mesh
    // that was assigned.
    EXPECT_EQ(calls[0].meshId->name(), "Cube (RuntimeClone)");
    // The object's scale reaches the molecule: diameter 2 x 0.008, doubled.
    const engine::Matrix4x4& m = calls[0].firstMatrix;
    EXPECT_NEAR(m(0, 0), 0.032f, 1e-6f);
    // The first matrix belongs to flask slot 0, and its last column holds the translation, which
    // must equal that slot's local position taken to world space.
    const Vector3 world = flask->transform().TransformPoint(b._flaskPosLocal[0]);
    EXPECT_NEAR(m(0, 3), world.x, 1e-5f);
    EXPECT_NEAR(m(1, 3), world.y, 1e-5f);
    EXPECT_NEAR(m(2, 3), world.z, 1e-5f);
    // The copy's bounds follow the balloon's radius every frame.
    const float side = 2 * 0.008f + std::max(2 * 0.0265f, 0.09f) + 0.05f;
    // At master 0.5 the radius is halfway from 0.013 to 0.04, so 0.0265. Its diameter 0.053 is
    // less than the flask's height of 0.09, which gives 0.016 + 0.09 + 0.05 = 0.156. The object's
    // scale of 2 does not enter, as the bounds are local.
    EXPECT_NEAR(calls[0].meshId->bounds().size().x, side, 1e-5f);

    b.ToggleParticlesVisibility();
    Step();
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0);
}

TEST_F(BalloonTest, TheSameSeedScattersTheSameWay) {
    auto& b = Enable();
    const std::vector<Vector3> first = b._flaskPosLocal;
    Step(20);
    EXPECT_NE(b._flaskPosLocal[0], first[0]) << "they moved";
    // The reset must start the generator again from the seed, so the positions are compared for
    // exact equality and not within a tolerance.
    b.ResetScatter();
    EXPECT_EQ(b._flaskPosLocal, first);
}

TEST_F(BalloonTest, TheBalloonGetsItsInflateAndAlphaValues) {
    auto& model = GameObject::Create("Skin", *flask);
    auto& renderer = model.AddComponent<engine::MeshRenderer>();
    balloon->balloonRenderer = &renderer;
    balloon->balloonMaterial = std::make_shared<engine::Material>(engine::Shader::Find("Lab/Deform"));
    // Both limits default to 1, which would hide a fade; with 0 and 1 the alpha value shows the
    // fade directly.
    balloon->alphaMin = 0;
    balloon->alphaMax = 1;
    auto& b = Enable();
    b.ChangeMaster(0.5f, 0);
    Step();
    engine::MaterialPropertyBlock block;
    renderer.GetPropertyBlock(block);
    // Halfway between 0 and 0.5, written to the renderer's block and to the material alike.
    EXPECT_FLOAT_EQ(block.GetFloat("_Inflate"), 0.25f);
    EXPECT_FLOAT_EQ(b.balloonMaterial->GetFloat("_Inflate"), 0.25f);
    EXPECT_FLOAT_EQ(block.GetFloat("_Alpha"), 1);

    // Passing true fades the balloon out, from 1 to 0. The bounds at half time are wide, so the
    // check does not depend on the easing curve.
    b.ToggleAlpha(true);
    Advance(0.25);
    renderer.GetPropertyBlock(block);
    EXPECT_GT(block.GetFloat("_Alpha"), 0.05f);
    EXPECT_LT(block.GetFloat("_Alpha"), 0.95f);
    Advance(0.3);
    renderer.GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Alpha"), 0) << "faded out in 0.5 s";

    // Scaled twice as large since enable, the inflate value is halved.
    b.compensateInflateScale = true;
    model.transform().SetLocalScale(Vector3(2, 2, 2));
    Step();
    renderer.GetPropertyBlock(block);
    EXPECT_FLOAT_EQ(block.GetFloat("_Inflate"), 0.125f);
}

TEST_F(BalloonTest, AMissingMeshOrMaterialWarnsAndSwitchesOff) {
    balloon->moleculeMesh = nullptr;
    Enable();
    EXPECT_FALSE(balloon->enabled());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "Assign Molecule Mesh."), 1u);

    // The component switched itself off, so switching the object on again would not be enough; it
    // is enabled here while the object is off, and its enable runs only in the call below.
    flask->SetActive(false);
    balloon->moleculeMesh = engine::Mesh::CreateCube();
    balloon->material = nullptr;
    balloon->SetEnabled(true);
    Enable();
    EXPECT_FALSE(balloon->enabled());
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "Assign Material for molecules (enable GPU Instancing)."), 1u);
}

TEST_F(BalloonTest, ABlendShapeIndexOutOfRangeWarnsAndWritesNothing) {
    WithModel();
    balloon->unfoldBlendshapeIndex = 3;
    Enable();
    EXPECT_EQ(
        log().Count(engine::LogLevel::Warning, "Blendshape index 3 out of range (count=1) on BalloonModel"),
        1u);
    // The value is 0, the renderer's untouched weight, and not the 100 that an enable at master 0
    // writes for a valid index.
    EXPECT_FLOAT_EQ(Weight(), 0);
}

TEST_F(BalloonTest, TheTweensOutliveADisableButNotTheComponent) {
    WithModel();
    auto& b = Enable();
    b.ChangeMaster(1, 0);
    Step(2);
    b.ToggleAlpha(true);
    Step();
    ASSERT_TRUE(b._blendTween.IsActive());
    b.SetEnabled(false);
    // Only eight frames have passed since the change, far less than either tween's length, so a
    // tween found inactive later was stopped and did not just finish.
    Step(5);
    EXPECT_TRUE(b._blendTween.IsActive()) << "a disable keeps them";
    EXPECT_LT(Weight(), 100);
    // The handles are copied because the component's own fields must not be read once it is
    // destroyed.
    const engine::Tweener blend = b._blendTween;
    const engine::Tweener alpha = b._tweenAlpha;
    engine::Object::Destroy(b);
    Step();
    EXPECT_FALSE(blend.IsActive());
    EXPECT_FALSE(alpha.IsActive());
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
