/*
 * Checks the membrane transport frame by frame: the timing of the schedule, a particle's route
 * through its pipe, the layer heights, and the rebuild when the reference is scaled. The fixture
 * prepares a manager on an inactive root, so a test can still change the configuration; Run then
 * activates the root and steps once, after which the particle lists can be read. From there the
 * tests move the engine's clock on with Step, Advance or RunUntil and look directly at the lists
 * and the particles' states.
 */
#include "experiments/chemistry_biology_earth/experiment2_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/serial/json_model.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using Layer = ChannelParticle::Layer;
using State = ChannelParticle::State;

// A particle template of one object with the given components (a JSON array text).
std::shared_ptr<engine::Template> ParticleTemplate(const std::string& name, const std::string& components) {
    engine::Json root = {{"name", name}, {"components", engine::Json::parse(components)}};
    return std::make_shared<engine::Template>(engine::Json{{"objects", engine::Json::array({root})}});
}

// The manager with manual layers at 2 and -2 and the green species only, its pipe mouths on the
// layers; particles reach a mouth at once and ride their pipe within a frame unless a test slows them.
class MembraneTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        Build();
    }

    // Kept apart from SetUp because the scaling test needs a fresh manager for every case. The
    // root stays inactive so that all fields are in place before the manager starts. A tolerance
    // of 100 is far wider than the layer, and 1000 units per second crosses the 4 units between
    // the layers in 0.004 s, so travel adds next to nothing to the measured times.
    void Build() {
        root = &GameObject::Create("Membrane");
        root->SetActive(false);
        manager = &root->AddComponent<Experiment2Manager>();
        manager->autoFromBlueObjects = false;
        auto& green = manager->green;
        green.particleTemplate = ParticleTemplate("Green", R"([{"type": "SphereCollider"}])");
        green.topPipe = &Child("TopPipe", Vector3(1, 2, 1));
        green.bottomPipe = &Child("BottomPipe", Vector3(1, -2, 1));
        green.approachTolerance = 100;
        green.t2bMoveSpeed = 1000;
    }

    // The object hangs below the manager's root, so the position is in the manager's local space,
    // the same space as its layer heights.
    engine::Transform& Child(const char* name, Vector3 at) {
        auto& child = GameObject::Create(name, *root);
        child.transform().SetLocalPosition(at);
        return child.transform();
    }

    Experiment2Manager& Run() {
        root->SetActive(true);
        Step();
        return *manager;
    }

    // Usable only after Run: RuntimeOf gives null for a species that was not set up, and the
    // result is dereferenced unchecked.
    Experiment2Manager::SpeciesRuntime& Green() { return *manager->RuntimeOf(0); }

    GameObject* root = nullptr;
    Experiment2Manager* manager = nullptr;
};

TEST_F(MembraneTest, EachSpeciesMovesFifteenDownOneEveryIntervalAfterItsDelay) {
    manager->orange = manager->green;
    auto& m = Run();
    ASSERT_EQ(m.speciesList.size(), 2u) << "purple has no template";
    EXPECT_EQ(Green().top.size(), 30u);
    EXPECT_EQ(Green().bottom.size(), 30u);
    std::vector<double> arrivals;
    std::size_t below = Green().bottom.size();
    // The last of the 15 arrivals is due at about 1.0 + 14 * 1.2 = 17.8 s, so 20 s leaves time for
    // a sixteenth. Asking for 16 lets a surplus arrival show up as a failed count.
    while (engine::Time::time() < 20 && arrivals.size() < 16) {
        Step();
        if (Green().bottom.size() > below) arrivals.push_back(engine::Time::time());
        below = Green().bottom.size();
    }
    ASSERT_EQ(arrivals.size(), 15u);
    // A pick reaches its mouth in the next frame and rides down in the one after.
    EXPECT_NEAR(arrivals.front(), 1.0, 0.05);
    EXPECT_NEAR(arrivals.back(), 1.0 + 14 * 1.2, 0.05);
    // 15 of the 30 particles above have joined the 30 below.
    EXPECT_EQ(Green().bottom.size(), 45u);
    EXPECT_EQ(Green().top.size(), 15u);
    EXPECT_EQ(m.RuntimeOf(1)->bottom.size(), 45u) << "orange runs its own schedule";
}

TEST_F(MembraneTest, APickedParticleGlidesToItsMouthRidesThePipeAndLandsWithAKick) {
    // These values undo the fixture's shortcuts, so the glide and the ride each last many frames
    // and their states can be observed.
    manager->green.approachTolerance = 0.06f;
    manager->green.t2bMoveSpeed = 2.5f;
    manager->green.t2bTotal = 1;
    auto& m = Run();
    ChannelParticle* moving = nullptr;
    // The pick is due after the 1 s delay; stopping at 1.1 s catches the particle while it still
    // glides.
    while (moving == nullptr && engine::Time::time() < 1.1) {
        Step();
        for (const auto& ref : Green().top)
            if (ref->state != State::WanderOnLayer) moving = ref.Get();
    }
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->state, State::ApproachPipeXZ);
    // The target lies at the height of the layer being left, so the glide stays level.
    EXPECT_FLOAT_EQ(moving->approachTarget.y, 2);
    ASSERT_TRUE(RunUntil([&] { return moving->state == State::VerticalTransfer; }, 20));
    EXPECT_NEAR(moving->transform().localPosition().x, 1, 0.06f) << "within the tolerance of its mouth";
    Step();
    EXPECT_LT(moving->transform().localPosition().y, 2) << "riding down";
    EXPECT_FLOAT_EQ(moving->transform().localPosition().x, 1) << "held on the pipe";
    // The ride covers 4 units at 2.5 per second, about 1.6 s, so 3 s is ample.
    ASSERT_TRUE(RunUntil([&] { return moving->state == State::WanderOnLayer; }, 3));
    EXPECT_EQ(moving->CurrentLayer, Layer::Bottom);
    EXPECT_NEAR(moving->transform().localPosition().x, 1, 0.03f + 1e-4f) << "a kick of at most exitKick";
    EXPECT_EQ(Green().bottom.size(), 31u);
    EXPECT_EQ(Green().top.size(), 29u);
    EXPECT_EQ(m.TopY, 2);
}

TEST_F(MembraneTest, ArrivalCountsWithinAShareOfTheLayerSpacing) {
    struct Case {
        float top, bottom, at;
        bool arrives;
    };
    // 4 apart: within 0.2; 0.01 apart: within 0.001.
    const Case cases[] = {{2, -2, -1.81f, true},
                          {2, -2, -1.7f, false},
                          {0.005f, -0.005f, -0.0045f, true},
                          {0.005f, -0.005f, -0.003f, false}};
    // With no scheduled picks, the transfers begun below are the only ones.
    manager->green.t2bTotal = 0;
    auto& m = Run();
    ChannelParticle& p = *Green().top.front();
    // One particle serves all cases. Its distances to the lower layer are 0.19, 0.3, 0.0005 and
    // 0.002, on either side of the two limits.
    for (const Case& c : cases) {
        m.TopY = c.top;
        m.BottomY = c.bottom;
        // Puts the particle back on the upper layer, also after a case that left it in the middle
        // of a ride.
        p.SetLayer(Layer::Top);
        // At a speed of 0.01 the ride hardly moves within a frame, so the height set by hand below
        // decides whether the particle has arrived.
        p.BeginTransferViaPipe(ChannelParticle::TransferDir::TopToBottom, nullptr, nullptr, 1, 1, 0.01f);
        Step();
        ASSERT_EQ(p.state, State::VerticalTransfer) << "without a mouth it rides where it stands";
        p.transform().SetLocalPosition(Vector3(0, c.at, 0));
        Step();
        EXPECT_EQ(p.state == State::WanderOnLayer, c.arrives)
            << "layers " << c.top << " / " << c.bottom << " at " << c.at;
    }
}

TEST_F(MembraneTest, TheLayersSitAboveAndBelowTheReferenceObjects) {
    auto& blue = Child("Blue", Vector3(0, 0, 0));
    auto& part = GameObject::Create("Part", blue.gameObject());
    part.transform().SetLocalPosition(Vector3(0, 1, 0));
    part.AddComponent<engine::MeshFilter>().SetSharedMesh(engine::Mesh::CreateCube());
    part.AddComponent<engine::MeshRenderer>();
    manager->blueRoot = &blue;
    manager->autoFromBlueObjects = true;
    auto& m = Run();
    // The root counts its first renderer below it too; the cube spans 0.5 .. 1.5.
    EXPECT_NEAR(m.TopY, 1.5f + 0.6f, 1e-5f);
    // With the offsets of 0.6 the layers come to 2.1 and -0.1.
    EXPECT_NEAR(m.BottomY, 0.5f - 0.6f, 1e-5f);
    // The allowance equals the default verticalJitter, the most a wandering particle should stray
    // from its layer.
    EXPECT_NEAR(Green().top.front()->transform().localPosition().y, m.TopY, 0.05f);
}

TEST_F(MembraneTest, AnInactiveReferenceRootGivesTheManualLayersWithOneWarning) {
    auto& blue = Child("Blue", Vector3(0, 0, 0));
    blue.gameObject().SetActive(false);
    manager->blueRoot = &blue;
    manager->autoFromBlueObjects = true;
    auto& m = Run();
    EXPECT_EQ(m.TopY, 2);
    EXPECT_EQ(m.BottomY, -2);
    // The rebuild works out the heights again and meets the same inactive root; the count below
    // proves that the warning is not repeated.
    m.Rebuild(1);
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "are inactive; the manual layer heights are used"), 1u);
}

TEST_F(MembraneTest, TheScaleOfTheReferenceRebuildsWithScaledValues) {
    struct Case {
        float scale;
        bool rebuilds;
        float box, amplitude, speed, tolerance;
    };
    // At 1.005 the change is too small to act on, so all values stay. Growing multiplies the speed
    // by the factor (2.5 * 2 = 5), while shrinking also halves it: 2.5 * 0.8 * 0.5 = 1 and 2.5 *
    // 0.2 * 0.5 = 0.25. The tolerance would be 0.06 * 0.2 = 0.012 in the last case but is expected
    // to stop at 0.03.
    const Case cases[] = {{1.005f, false, 12, 1, 2.5f, 0.06f},
                          {2, true, 24, 2, 5, 0.12f},
                          {0.8f, true, 9.6f, 0.8f, 1, 0.048f},
                          {0.2f, true, 2.4f, 0.2f, 0.25f, 0.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Build();
        manager->green.approachTolerance = 0.06f;
        manager->green.t2bMoveSpeed = 2.5f;
        auto& reference = Child("Model", Vector3::zero());
        manager->scaleReference = &reference;
        auto& m = Run();
        // Kept only to compare addresses after the rebuild; it must not be dereferenced then,
        // because the particle may be gone.
        const ChannelParticle* first = Green().top.front().Get();
        reference.SetLocalScale(Vector3(c.scale, c.scale, c.scale));
        Step();
        EXPECT_EQ(Green().top.front().Get() != first, c.rebuilds);
        EXPECT_NEAR(m.areaSize.x, c.box, 1e-4f);
        EXPECT_NEAR(m.green.wanderAmplitude, c.amplitude, 1e-5f);
        EXPECT_NEAR(m.green.t2bMoveSpeed, c.speed, 1e-5f);
        EXPECT_NEAR(m.green.approachTolerance, c.tolerance, 1e-5f);
        EXPECT_FLOAT_EQ(m.green.wanderSpeed, 1.2f) << "the wander's speed is not scaled";
        // Removes this case's manager and particles before the next case builds its own; the step
        // lets the destruction take effect.
        engine::Object::Destroy(*root);
        Step();
    }
}

TEST_F(MembraneTest, AReferenceMadeAtScaleZeroCountsAsScaleOne) {
    auto& reference = Child("Model", Vector3::zero());
    reference.SetLocalScale(Vector3::zero());
    manager->scaleReference = &reference;
    auto& m = Run();
    // Scale 1 matches the assumed starting scale, so nothing is rebuilt; scale 2 then gives factor
    // 2 and a box of 12 * 2 = 24.
    reference.SetLocalScale(Vector3(1, 1, 1));
    Step();
    EXPECT_EQ(m.lastScaleFactor, 1) << "no rebuild at scale 1";
    reference.SetLocalScale(Vector3(2, 2, 2));
    Step();
    EXPECT_EQ(m.lastScaleFactor, 2);
    EXPECT_NEAR(m.areaSize.x, 24, 1e-4f);
}

TEST_F(MembraneTest, ARebuildReplacesEveryParticleAndRestartsTheSchedules) {
    auto& reference = Child("Model", Vector3::zero());
    manager->scaleReference = &reference;
    // The tiny tolerance and speed keep picked particles gliding for the whole test, so counting
    // those that do not wander counts the picks.
    manager->green.approachTolerance = 0.001f;
    manager->green.approachSpeed = 0.01f;
    Run();
    // Picks fall due at 1.0 s and 2.2 s, the next only at 3.4 s, hence two.
    Advance(2.5);
    // A copy of the references, since the rebuild replaces the contents of the manager's own list.
    std::vector<engine::Ref<ChannelParticle>> old = Green().top;
    int moving = 0;
    for (const auto& ref : old) moving += ref->state != State::WanderOnLayer ? 1 : 0;
    EXPECT_EQ(moving, 2) << "two picked so far, still gliding";

    reference.SetLocalScale(Vector3(2, 2, 2));
    Step();
    EXPECT_EQ(Green().top.size(), 30u);
    for (const auto& ref : Green().top) EXPECT_EQ(ref->state, State::WanderOnLayer);
    // The old particles are checked one frame after the rebuild, when their destruction has been
    // carried out.
    Step();
    for (const auto& ref : old) EXPECT_FALSE(ref) << "every old particle is gone";
    // Still short of the new 1 s delay; the 0.2 s further on passes it, but not the second pick at
    // 2.2 s.
    Advance(0.9);
    for (const auto& ref : Green().top)
        EXPECT_EQ(ref->state, State::WanderOnLayer) << "the delay starts over";
    Advance(0.2);
    moving = 0;
    for (const auto& ref : Green().top) moving += ref->state != State::WanderOnLayer ? 1 : 0;
    EXPECT_EQ(moving, 1);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
