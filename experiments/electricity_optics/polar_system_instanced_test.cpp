/*
 * Builds a molecule box with its plates, scale base and readout in a small scene, runs it frame by
 * frame and checks its arrays, its mesh copy, the draw log and the objects it drives. The fixture
 * leaves the box inactive, so a test can set fields before Start activates it and runs the first
 * frame; later changes to its inputs show after a further step. Expected numbers rest on frames of
 * 0.01 s, so a ramp of rate 1 takes about 100 of them. The controller fixture adds a listener that
 * records the reported objectives in order.
 */
#include "experiments/electricity_optics/polar_system_instanced.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/random.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/shader.h"
#include "engine/testing/allocation_counter.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/lightning_bolt_script.h"
#include "experiments/electricity_optics/polar_system_controller.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using engine::Quaternion;
using engine::Vector3;
using Kind = PolarSystem_Instanced::MoleculeType;

// Kinds are told apart by mesh name, not geometry, so a cube under another name is enough to stand
// for a different kind.
std::shared_ptr<engine::Mesh> NamedMesh(const std::string& name) {
    auto mesh = engine::Mesh::CreateCube();
    mesh->SetName(name);
    return mesh;
}

// The angle in degrees between a molecule's forward axis and `direction`.
float ForwardAngle(Quaternion rotation, Vector3 direction) {
    // The angle is unsigned: 0 when the axis points along the direction, 90 across it, 180 against
    // it.
    return Vector3::Angle(rotation * Vector3::forward(), direction);
}

class PolarSystemTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        // A fixed seed makes home points, loops and spins the same on every run; it is set last so
        // that draws made in the base set-up cannot shift the sequence.
        engine::Random::InitState(11);
    }

    // The box between plates on x (positive at -6, negative at +6), its base at scale 2, not started.
    PolarSystem_Instanced& Box(std::vector<Kind> kinds = {}) {
        auto& base = engine::GameObject::Create("Base");
        base.transform().SetLocalScale(Vector3(2, 2, 2));
        auto& object = engine::GameObject::Create("Box");
        // The object is switched off before the component is added, so enabling waits for Start.
        // The material and the references below have to be in place by then, because a box enabled
        // without a material turns itself off.
        object.SetActive(false);
        auto& box = object.AddComponent<PolarSystem_Instanced>();
        box.instancedMaterial =
            std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
        box.moleculeTypes = std::move(kinds);
        // The base is a source of scale here, not a parent of the box: its x of 2 makes the
        // molecule scale 0.1 x 2 = 0.2.
        box.parentBase = &base.transform();
        box.positivePanel = &engine::GameObject::Create("Positive").transform();
        box.positivePanel->SetPosition(Vector3(-6, 0, 0));
        box.negativePanel = &engine::GameObject::Create("Negative").transform();
        box.negativePanel->SetPosition(Vector3(6, 0, 0));
        box.voltageText = &engine::GameObject::Create("Voltage").AddComponent<engine::TextMesh>();
        return box;
    }

    static void Start(PolarSystem_Instanced& box) {
        // After this the box has already had one frame, so readouts, ramps and the draw log have
        // been through one update before a test looks at them.
        box.gameObject().SetActive(true);
        Step();
    }

    static engine::GameObject& Hero(const char* name) {
        auto& hero = engine::GameObject::Create(name);
        // Hidden from the start, so a model found active was shown by the box.
        hero.SetActive(false);
        return hero;
    }

    std::vector<Kind> ThreeKinds() {
        // The order matters to the tests that pick by index: 0 and 1 are polar, 2 is the non-polar
        // last one. The final flag is questIsDone, false so that each kind can still report.
        return {
            {"Water", NamedMesh("Water"), &Hero("WaterModel"), true, false},
            {"Ammonia", NamedMesh("Ammonia"), &Hero("AmmoniaModel"), true, false},
            {"Methane", NamedMesh("Methane"), &Hero("MethaneModel"), false, false},
        };
    }
};

TEST_F(PolarSystemTest, WithoutKindsTheBoxFillsWithOnePolarDefaultKindOfCubes) {
    auto& box = Box();
    Start(box);
    ASSERT_EQ(box.moleculeTypes.size(), 1u);
    EXPECT_EQ(box.moleculeTypes[0].name, "Default");
    EXPECT_TRUE(box.moleculeTypes[0].isPolar);
    EXPECT_TRUE(box.isPolar);
    ASSERT_NE(box.moleculeTypes[0].mesh, nullptr);
    EXPECT_EQ(box.moleculeTypes[0].mesh->name(), "Cube");
    EXPECT_EQ(box.runtimeMesh->name(), "Cube (RuntimeClone)");
    // The arrays are sized by maxCount, not by the 500 drawn, so visibleCount can rise later
    // without growing them.
    EXPECT_EQ(box.positions.size(), 5000u);
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 500) << "the default visible count";
    // Home points fill the box of half-extents (5, 3, 5); the copy's bounds cover it with a pad.
    for (const Vector3 home : box.startPositions) {
        EXPECT_LE(std::fabs(home.x), 5.0f);
        EXPECT_LE(std::fabs(home.y), 3.0f);
        EXPECT_LE(std::fabs(home.z), 5.0f);
    }
    // Four molecule scales of 0.1 x 2 give 0.8, so the bounds measure 10.8 by 6.8 by 10.8. boxSize
    // counts from the centre, which is why 5 becomes a width of 10.
    const float pad = 4 * 0.1f * 2;
    EXPECT_EQ(box.runtimeMesh->bounds().size(), Vector3(10 + pad, 6 + pad, 10 + pad));
}

TEST_F(PolarSystemTest, TheVoltageReadoutRoundsHalvesToEvenAndFollowsTheOnScreenSliderAFrameLate) {
    struct Case {
        float slider;
        const char* shown;
    };
    // 0.125 and 0.375 are exact in binary, so they give true ties: 12.5 goes down to 12 and 37.5
    // up to 38, the even neighbour each time. 1.4 is held at the maximum of 100 rather than shown
    // as 140.
    const Case cases[] = {{0.5f, "50"}, {0.125f, "12"}, {0.375f, "38"}, {0, "0"}, {1.4f, "100"}};
    auto& box = Box();
    Start(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        box.voltageSlider = c.slider;
        Step();
        EXPECT_EQ(box.voltageText->text(), c.shown);
    }

    auto& slider = engine::GameObject::Create("VoltageSlider").AddComponent<engine::Slider>();
    // The last case left voltageSlider at 1.4. The frame writes the text before it takes over the
    // on-screen value, so "100" stays for one more frame.
    box.voltageUI = &slider;
    slider.SetValue(0.5f);
    Step();
    EXPECT_EQ(box.voltageText->text(), "100") << "the readout still shows the value before the slider's";
    Step();
    EXPECT_EQ(box.voltageText->text(), "50");
}

TEST_F(PolarSystemTest, TheFieldRampsTheKeyTheBoltsAndTheMarkersInOneSecond) {
    auto& box = Box();
    auto& key = engine::GameObject::Create("Key");
    box.keyObject = &key;
    box.rotationOn = Vector3(0, 0, 90);
    std::vector<LightningBoltScript*> bolts;
    for (int i = 0; i < 2; ++i) {
        auto& object = engine::GameObject::Create("Bolt");
        object.AddComponent<engine::LineRenderer>();
        auto& bolt = object.AddComponent<LightningBoltScript>();
        bolt.lightingMaterial = std::make_shared<engine::Material>();
        box.lightningBoltScript.emplace_back(&bolt);
        bolts.push_back(&bolt);
    }
    // Listed but without the member: passed over without a word.
    box.lightningBoltScript.emplace_back(&key.transform());
    // Created active, so the check after Start shows that the box itself hid it.
    auto& marker = engine::GameObject::Create("ForceArrow");
    box.forceObjects.emplace_back(&marker);
    Start(box);
    EXPECT_FALSE(marker.activeSelf()) << "hidden while the force is below 1";
    for (const auto* bolt : bolts) EXPECT_FLOAT_EQ(bolt->travelProgress, 0.0f);

    box.electricFieldOn = true;
    // 99 frames at 0.01 each bring the force to 0.99, one frame short of full, so the marker has
    // to stay hidden throughout. The bolts must match the force within the same frame, not one
    // later.
    for (int frame = 1; frame <= 99; ++frame) {
        Step();
        for (const auto* bolt : bolts) ASSERT_FLOAT_EQ(bolt->travelProgress, box.forceValue);
        ASSERT_FALSE(marker.activeSelf()) << "frame " << frame;
    }
    EXPECT_NEAR(box.forceValue, 0.99f, 1e-4f);
    // Adding 0.01 a hundred times in floats may end just below 1, so a second frame is allowed for
    // the ramps to land.
    Step(2);
    EXPECT_FLOAT_EQ(box.fieldBlend, 1.0f);
    EXPECT_FLOAT_EQ(box.keyRotLerp, 1.0f);
    EXPECT_FLOAT_EQ(box.forceValue, 1.0f);
    for (const auto* bolt : bolts) EXPECT_FLOAT_EQ(bolt->travelProgress, 1.0f);
    EXPECT_TRUE(marker.activeSelf());
    EXPECT_LT(Quaternion::Angle(key.transform().localRotation(), Quaternion::Euler(0, 0, 90)), 0.01f);

    box.electricFieldOn = false;
    // One frame takes the force from 1 to 0.99, which is already enough to hide the marker. The
    // ramp down then needs the further second below.
    Step();
    EXPECT_FALSE(marker.activeSelf()) << "gone as soon as the force falls";
    Advance(1.0);
    EXPECT_FLOAT_EQ(box.forceValue, 0.0f);
    EXPECT_LT(Quaternion::Angle(key.transform().localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(PolarSystemTest, WithTheFieldOnAPolarKindHoldsAndAlignsWhileANonPolarKindTumblesOn) {
    struct Case {
        bool polar;
        bool plates;
        const char* why;
    };
    const Case cases[] = {
        {true, true, "polar: held in place, forward from the positive plate to the negative"},
        {false, true, "non-polar: drifts and tumbles as with the field off"},
        {true, false, "polar without plates: held, but nothing to turn toward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& box = Box({{"Kind", NamedMesh("Kind"), nullptr, c.polar, false}});
        box.visibleCount = 200;
        // One missing plate is enough to leave the field without a direction.
        if (!c.plates) box.negativePanel = nullptr;
        Start(box);
        // Half a second without the field moves the molecules off their starting pose, so holding
        // is tested from wherever they have drifted to.
        Advance(0.5);
        box.electricFieldOn = true;
        box.voltageSlider = 0.5f;
        // The snapshots follow the first frame with the field on, so later distances are measured
        // from the held places. They are copies because the box overwrites its arrays in place.
        Step();
        const std::vector<Vector3> held(box.positions.begin(), box.positions.begin() + 200);
        const std::vector<Quaternion> before(box.rotations.begin(), box.rotations.begin() + 200);
        Advance(1.0);
        int turned = 0;
        for (std::size_t i = 0; i < 200; ++i)
            turned += Quaternion::Angle(before[i], box.rotations[i]) > 5 ? 1 : 0;
        // The aligning case is left out, since a molecule that already faced the negative plate
        // may turn by less than 5 degrees. A polar kind without plates does keep turning, although
        // it holds its place.
        if (!c.polar || !c.plates) {
            EXPECT_EQ(turned, 200) << "tumbling";
        }
        // At full blend a molecule closes 1% of its angle to the field every frame.
        Advance(7.0);

        // 700 frames at 1% each leave 0.99^700, about 0.0009 of the angle: even a molecule that
        // began 180 degrees away ends near 0.16, well under the limit of 1 degree.
        int aligned = 0;
        float furthest = 0;
        for (std::size_t i = 0; i < 200; ++i) {
            // The positive plate is at x = -6 and the negative at x = 6, so the field direction is
            // plain right.
            if (ForwardAngle(box.rotations[i], Vector3::right()) < 1.0f) ++aligned;
            furthest = std::max(furthest, (box.positions[i] - held[i]).magnitude());
            const Quaternion q = box.rotations[i];
            // Rotations are updated from their own last value each frame, so an error in length
            // would build up over these hundreds of frames.
            EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-4f);
        }
        // The tremble comes to 0.02 x 0.5 x 0.3 = 0.003, so 0.05 leaves room for the held point's
        // slow shift and still lies below the 0.1 that a drifting molecule must exceed.
        if (c.polar) {
            // A tremble of at most vibrationAmount x (1 - 0.5) x 0.3 about a held point that follows it.
            EXPECT_LT(furthest, 0.05f);
        } else {
            EXPECT_GT(furthest, 0.1f) << "still drifting on its loop";
        }
        // A tumbling molecule could face right by chance and be counted; the fixed seed keeps the
        // expected 0 repeatable.
        EXPECT_EQ(aligned, c.polar && c.plates ? 200 : 0);
        // The finished box goes, with a frame for that to take effect, before the next case builds
        // its own.
        engine::Object::Destroy(box.gameObject());
        Step();
    }
}

TEST_F(PolarSystemTest, ChoosingAnotherKindRespawnsItsMoleculesAndSwapsTheDisplayModel) {
    auto& box = Box(ThreeKinds());
    box.currentIndex = 5;
    Start(box);
    EXPECT_EQ(box.currentIndex, 2) << "the last kind, written back";
    EXPECT_FALSE(box.isPolar);
    EXPECT_TRUE(box.moleculeTypes[2].heroModel->activeSelf());
    EXPECT_EQ(box.runtimeMesh->name(), "Methane (RuntimeClone)");

    // A weak pointer does not keep the copy alive, so expired() proves that the last owner let it
    // go.
    const std::weak_ptr<engine::Mesh> oldCopy = box.runtimeMesh;
    const Vector3 oldHome = box.startPositions[0];
    box.currentIndex = 0;
    Step();
    EXPECT_TRUE(oldCopy.expired()) << "the previous kind's copy goes with the change";
    EXPECT_EQ(box.runtimeMesh->name(), "Water (RuntimeClone)");
    EXPECT_NE(box.startPositions[0], oldHome) << "new home points";
    EXPECT_TRUE(box.isPolar);
    EXPECT_FALSE(box.moleculeTypes[2].heroModel->activeSelf());
    EXPECT_TRUE(box.moleculeTypes[0].heroModel->activeSelf());
    EXPECT_EQ(box.currentHero.Get(), box.moleculeTypes[0].heroModel.Get());

    // The change is seen by mesh name: a kind whose mesh name begins the drawn one's passes unseen.
    box.moleculeTypes[1].mesh = NamedMesh("Wat");
    box.currentIndex = 1;
    const Vector3 home = box.startPositions[0];
    Step();
    // An unseen change leaves everything as it was: home points, mesh copy and display model still
    // belong to kind 0 although the index says 1.
    EXPECT_EQ(box.startPositions[0], home);
    EXPECT_EQ(box.runtimeMesh->name(), "Water (RuntimeClone)");
    EXPECT_TRUE(box.moleculeTypes[0].heroModel->activeSelf());

    // A kind without a mesh is drawn as cubes.
    box.moleculeTypes[2].mesh = nullptr;
    box.currentIndex = 2;
    Step();
    EXPECT_EQ(box.runtimeMesh->name(), "Cube (RuntimeClone)");
}

TEST_F(PolarSystemTest, TheDrawnCountStaysWithinTheCapacityInBatchesOf1023) {
    struct Case {
        int visible;
        int calls;
        int lastBatch;
        const char* why;
    };
    // 5000 = 4 x 1023 + 908, hence five calls with 908 in the last. 6000 is cut to the capacity of
    // 5000 and gives the same split.
    const Case cases[] = {
        {5000, 5, 908, "four full batches and the rest"},
        {6000, 5, 908, "no more than maxCount"},
        {0, 0, 0, "nothing to draw"},
    };
    auto& box = Box();
    Start(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        box.visibleCount = c.visible;
        // No molecule in a box reaching 5 units from its centre gets a matrix at 99, so finding
        // this one still in slot 0 means the frame wrote nothing there.
        const engine::Matrix4x4 untouched = engine::Matrix4x4::Translate(Vector3(99, 99, 99));
        box.matrices[0] = untouched;
        Step();
        const auto& log = engine::DrawLog::Get();
        // A wrong count ends the test here, before the first and last calls are read from a list
        // that might be empty. The log holds the latest frame alone, as the final case's 0 shows.
        ASSERT_EQ(log.callCount(), c.calls);
        if (c.calls > 0) {
            EXPECT_EQ(log.instanceCount(), 5000);
            EXPECT_EQ(log.calls()[0].count, 1023);
            EXPECT_EQ(log.calls().back().count, c.lastBatch);
            EXPECT_EQ(log.calls()[0].castShadows, engine::ShadowCastingMode::Off);
        } else {
            EXPECT_EQ(box.matrices[0], untouched) << "no matrices built";
        }
    }
}

TEST_F(PolarSystemTest, ASteadyFrameOfFiveThousandMoleculesAllocatesNothing) {
    auto& box = Box();
    box.visibleCount = 5000;
    auto& object = engine::GameObject::Create("Bolt");
    object.AddComponent<engine::LineRenderer>();
    auto& bolt = object.AddComponent<LightningBoltScript>();
    bolt.lightingMaterial = std::make_shared<engine::Material>();
    box.lightningBoltScript.emplace_back(&bolt);
    // On before the start, so the measured frame still has the ramps moving and passes the force
    // to the bolt by name.
    box.electricFieldOn = true;
    Start(box);
    // The arrays, the mesh copy and other first-time storage are made in the early frames;
    // counting starts after them. Whatever the bolt allocates in its own update on this thread
    // would count as well.
    Step(3);
    const long long before = engine::testing::ThreadAllocationCount();
    Step();
    EXPECT_EQ(engine::testing::ThreadAllocationCount() - before, 0);
}

TEST_F(PolarSystemTest, MissingPartsAreReportedInTheirOwnWords) {
    // No material: the box is off before it makes anything.
    auto& bare = Box();
    bare.instancedMaterial.reset();
    engine::LogCapture log;
    Start(bare);
    EXPECT_FALSE(bare.enabled());
    EXPECT_EQ(bare.runtimeMesh, nullptr);
    ASSERT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    // Written out instead of taken from kNoMaterial, so a change to the constant's wording fails
    // here.
    EXPECT_EQ(log.Texts(engine::LogLevel::Warning)[0], "[PolarSystem_Instanced] No material assigned.");

    // No parentBase: the molecules keep their own scale, said once.
    log.Clear();
    auto& box = Box();
    box.parentBase = nullptr;
    Start(box);
    // With the frame in Start this makes six frames, so a warning repeated per frame would push
    // the count above one.
    Step(5);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_FLOAT_EQ(box.MoleculeScale(), 0.1f);
    EXPECT_TRUE(box.enabled());
}

TEST(PolarSystemRotation, SafeNormalizationTurnsBadRotationsIntoTheIdentity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Quaternion in, out;
    };
    // (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8); (0, 0, 0, 2) is halved to the
    // identity. NaN needs its own case because comparisons with it are false, so a plain "too
    // short" test would let it through.
    const Case cases[] = {
        {{0, 0, 0, 2}, Quaternion::identity()},   {{nan, 0, 0, 1}, Quaternion::identity()},
        {{0, inf, 0, 1}, Quaternion::identity()}, {{1e-5f, 0, 0, 0}, Quaternion::identity()},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = PolarSystem_Instanced::SafeNormalize(c.in);
        // This comparison fails when a value is NaN, so one that slipped through cannot pass.
        EXPECT_FLOAT_EQ(q.x, c.out.x);
        EXPECT_FLOAT_EQ(q.y, c.out.y);
        EXPECT_FLOAT_EQ(q.z, c.out.z);
        EXPECT_FLOAT_EQ(q.w, c.out.w);
    }
}

class PolarSystemControllerTest : public PolarSystemTest {
  protected:
    void SetUp() override {
        PolarSystemTest::SetUp();
        // Listening has to begin before Start, since the first report comes as the scene starts.
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](const auto& id) { reports.push_back(id); });
    }
    std::vector<std::shared_ptr<framework::ObjectiveID>> reports;
};

TEST_F(PolarSystemControllerTest, TheSliderSwitchesTheFieldAboveAHundredthAndReportsOncePerKind) {
    auto& box = Box(ThreeKinds());
    auto& controller = engine::GameObject::Create("Lesson").AddComponent<PolarSystemController>();
    controller.polarSystem_Instanced = &box;
    controller.sliderQuestObjective = std::make_shared<framework::ObjectiveID>();
    controller.chooseMoleculeObjectiveID = std::make_shared<framework::ObjectiveID>();
    Start(box);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], controller.chooseMoleculeObjectiveID) << "choosing is reported as the scene starts";

    struct Case {
        float value;
        bool fieldOn;
    };
    // The threshold is strict: 0.01 leaves the field off and 0.011 turns it on. The value reaches
    // voltageSlider whether or not the field is on.
    for (const Case c : {Case{0.01f, false}, Case{0.011f, true}, Case{0, false}, Case{1, true}}) {
        controller.OnSliderValueChanged(c.value);
        EXPECT_EQ(box.electricFieldOn, c.fieldOn) << c.value;
        EXPECT_FLOAT_EQ(box.voltageSlider, c.value);
    }
    EXPECT_EQ(reports.size(), 2u) << "the first change, whatever its value, and no more for this kind";
    EXPECT_EQ(reports[1], controller.sliderQuestObjective);
    EXPECT_TRUE(box.moleculeTypes[0].questIsDone);

    controller.SetCurrentIndex(7);
    // The box has had no frame since the index became 7, so the controller must find the last kind
    // itself; the box writes 2 back in the step below.
    controller.OnSliderValueChanged(0.3f);
    EXPECT_EQ(reports.size(), 3u) << "an index beyond the list stands for the last kind";
    EXPECT_TRUE(box.moleculeTypes[2].questIsDone);
    Step();
    EXPECT_EQ(box.currentIndex, 2);
    controller.SetCurrentIndex(1);
    controller.OnSliderValueChanged(0.3f);
    // The second change for kind 1 finds questIsDone set, so the count goes from 3 to 4 and stops.
    controller.OnSliderValueChanged(0.6f);
    EXPECT_EQ(reports.size(), 4u);
}

}  // namespace
}  // namespace lab::electricity_optics
