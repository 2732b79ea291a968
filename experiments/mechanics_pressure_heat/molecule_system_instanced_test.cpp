/*
 * Tests the gas cylinder component frame by frame, using a fixture that builds a whole scene in
 * code: cylinder, piston, stops, gauge, valve, effects and a camera to drag with. The cylinder
 * stays inactive while a test changes fields or removes parts; Run then picks the scenario,
 * switches the cylinder on and steps its first frame. After that a test advances time or drags the
 * piston and reads the public state, the piston's height, the needle's angle and the temperature
 * label. Both objective events go into one list of strings, so a test can check which event
 * reported, in what order and how often.
 */
#include "experiments/mechanics_pressure_heat/molecule_system_instanced.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_simulator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/shader.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using Scenario = MoleculeSystemInstanced::SimulationScenario;

std::shared_ptr<framework::ObjectiveID> Objective(std::string id) {
    auto objective = std::make_shared<framework::ObjectiveID>();
    objective->ID = std::move(id);
    return objective;
}

// Counts how often its object is switched on, to show scenario objects are not toggled every frame.
class EnableCounter : public engine::Component {
  public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A cylinder of radius 2 at the origin, floor at -2.5, its piston between the stops at y 0.5 and 4,
// a camera 20 units in front; every optional part present unless a test removes it.
class PistonTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& camera = GameObject::Create("Main Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetPosition(Vector3(0, 0, -20));
        camera.AddComponent<engine::Camera>();

        auto& cylinder = GameObject::Create("Cylinder");
        // Switched off before anything is added, so the component does not start until Run. A test
        // can still change or clear fields after SetUp and the first frame will see the result.
        cylinder.SetActive(false);
        cylinder.AddComponent<engine::BoxCollider>().SetSize(Vector3(4, 8, 4));
        piston = &cylinder.AddComponent<MoleculeSystemInstanced>();
        auto& p = *piston;
        p.mesh = engine::Mesh::CreateCube();
        p.instancedMaterial =
            std::make_shared<engine::Material>(engine::Shader::Find(engine::Shader::kInstancedName));
        p.radius = 2;
        p.minY = &Child(cylinder, "MinY", Vector3(0, 0.5f, 0)).transform();
        p.maxY = &Child(cylinder, "MaxY", Vector3(0, 4, 0)).transform();
        p.topHandel = &Child(cylinder, "Piston", Vector3(0, 0.5f, 0)).transform();
        // The underside sits at the piston's own origin, so the height the pressure is read from
        // equals PistonY() and expected values can be worked out from it.
        p.topLimit = &Child(p.topHandel->gameObject(), "Underside", Vector3::zero()).transform();
        p.pressureNeedle = &Child(cylinder, "Needle", Vector3(3, 3, 0)).transform();
        p.valve = &Child(cylinder, "Valve", Vector3(3, -2, 0)).transform();
        p.emitParticles = &Child(cylinder, "Inflow", Vector3::zero());
        p.fireParticles = &Child(cylinder, "Flame", Vector3::zero());
        p.tempatureText = &Child(cylinder, "Temperature", Vector3::zero()).AddComponent<engine::TextMesh>();
        heater = &Child(cylinder, "Heater", Vector3::zero()).AddComponent<engine::ParticleSystem>();
        p.fixedHeatParticles = heater;
        auto& gauge = Child(cylinder, "Gauge", Vector3::zero());
        tint = &gauge.AddComponent<PressureColorController>();
        tint->needleRenderer = &p.pressureNeedle->gameObject().AddComponent<engine::MeshRenderer>();
        tint->neddleMterial = std::make_shared<engine::Material>(engine::Shader::Find("Lab/Glow"));
        p.pressureColorController = tint;
        // S1 is reported for the manual handle, S2 for the valve, S3 for the flame and S4 for the
        // fixed-pressure heater. Where a test compares the whole list, Choose is its first entry.
        p.constTempConstMass = Objective("S1");
        p.constPressureConstTemp = Objective("S2");
        p.constVolumeConstMass = Objective("S3");
        p.constPressureConstMass = Objective("S4");
        p.ChooseModeID = Objective("Choose");

        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { reports.push_back("ordered " + id->ID); });
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { reports.push_back("unordered " + id->ID); });
    }

    // Turns it on and runs the first frame.
    MoleculeSystemInstanced& Run(Scenario scenario) {
        // The scenario has to be set before the cylinder is activated, so that the first frame
        // already runs in it.
        piston->scenario = scenario;
        piston->gameObject().SetActive(true);
        Step();
        return *piston;
    }

    static GameObject& Child(GameObject& parent, const char* name, Vector3 localPosition) {
        auto& child = GameObject::Create(name, parent);
        child.transform().SetLocalPosition(localPosition);
        return child;
    }

    float PistonY() const { return piston->topHandel->localPosition().y; }
    // Euler angles are read as 0 to 360, so a needle at -90 comes back as 270. Values above 180
    // are folded to negative ones, which matches the gauge's range from -90 (no pressure) to 90
    // (full pressure).
    float NeedleAngle() const {
        float z = piston->pressureNeedle->localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
    std::string Temperature() const { return piston->tempatureText->text(); }

    // The pointer over the world point, pressed on the cylinder, moved to the second point, released.
    void DragPiston(Vector3 from, Vector3 to) {
        engine::Camera* camera = engine::Camera::main();
        auto screen = [camera](Vector3 p) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            return engine::Vector2(s.x, s.y);
        };
        engine::InputSimulator::MoveMouse(screen(from));
        engine::InputSimulator::PressMouseButton();
        Step();
        engine::InputSimulator::MoveMouse(screen(to));
        Step(2);
        engine::InputSimulator::ReleaseMouseButton();
        Step();
    }

    MoleculeSystemInstanced* piston = nullptr;
    PressureColorController* tint = nullptr;
    engine::ParticleSystem* heater = nullptr;
    std::vector<std::string> reports;
};

TEST_F(PistonTest, MoleculesStayInsideTheCylinderAndFlyAtTheCurrentSpeed) {
    auto& p = Run(Scenario::FireHeating);
    // The flag is set directly so that the speed ramps up during the run and the molecules are
    // checked while it changes, not only at a constant speed.
    p.fireOn = true;
    // Index 200 lies past the visible count, so none of the 300 frames may move it.
    const Vector3 resting = p.positions[200];
    for (int frame = 0; frame < 300; ++frame) {
        // The molecules fly at the speed the frame starts with; the scenario ramps it afterwards.
        const float flying = p.speed;
        Step();
        const float top = p.CylinderTop();
        const float bottom = p.CylinderBottom();
        for (int i = 0; i < p.visibleCount; ++i) {
            const Vector3 at = p.positions[static_cast<std::size_t>(i)];
            // Squares are compared, which needs no root. The factor 1.0001 leaves room for
            // rounding when a molecule is put back on the wall: up to 4.0004 instead of 4 for
            // radius 2.
            ASSERT_LE(at.x * at.x + at.z * at.z, p.radius * p.radius * 1.0001f) << "molecule " << i;
            ASSERT_GE(at.y, bottom) << "molecule " << i;
            ASSERT_LE(at.y, top) << "molecule " << i;
            ASSERT_NEAR(p.velocities[static_cast<std::size_t>(i)].magnitude(), flying, 1e-4f)
                << "molecule " << i;
        }
    }
    EXPECT_GT(p.speed, 0.4f) << "the flame sped them up";
    EXPECT_EQ(p.positions[200], resting) << "molecules past the visible count stay where they are";
}

TEST_F(PistonTest, TheWallReflectsOnlyMoleculesPastIt) {
    auto& p = Run(Scenario::FireHeating);
    // Three molecules are placed by hand and MoveMolecules is called directly, so no scenario step
    // can change the speed or the piston in between. Each velocity has length 4 to agree with the
    // speed.
    p.visibleCount = 3;
    p.speed = 4;
    // Steps of 0.125 s: every position below is exact.
    p.positions[0] = Vector3(2.5f, 0, 0);  // lands exactly on the wall
    p.velocities[0] = Vector3(-4, 0, 0);
    // 1.75 + 4 x 0.125 = 2.25 is past the wall, so x goes back to 2 and the velocity changes sign.
    p.positions[1] = Vector3(1.75f, 0, 0);  // crosses it
    p.velocities[1] = Vector3(4, 0, 0);
    // 0.25 + 4 x 0.125 = 0.75 is above the underside, so y goes back to 0.5 and the molecule heads
    // down.
    p.positions[2] = Vector3(0, 0.25f, 0);  // passes the piston's underside at 0.5
    p.velocities[2] = Vector3(0, 4, 0);
    p.MoveMolecules(0.125f);
    EXPECT_EQ(p.positions[0], Vector3(2, 0, 0));
    EXPECT_EQ(p.velocities[0], Vector3(-4, 0, 0)) << "exactly on the wall is inside";
    EXPECT_EQ(p.positions[1], Vector3(2, 0, 0)) << "put back on the wall";
    EXPECT_EQ(p.velocities[1], Vector3(-4, 0, 0)) << "the horizontal velocity mirrored";
    EXPECT_EQ(p.positions[2], Vector3(0, 0.5f, 0));
    EXPECT_EQ(p.velocities[2], Vector3(0, -4, 0));
}

TEST_F(PistonTest, DraggingThePistonSetsTheHandleAndThePressureFollowsItsHeight) {
    auto& p = Run(Scenario::ManualHandle);
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose"}));
    struct Case {
        float worldY;
        float handle;
    };
    // Stops at 0.5 and 4; minTopY 0.5 and maxTopY 5 map the underside to pressure 1 and 0.
    for (const Case c : {Case{2.25f, 0.5f}, Case{4.0f, 1.0f}, Case{9.0f, 1.0f}, Case{0.5f, 0.0f}}) {
        // Each drag grabs the piston at its present height. Going to 2.25 gives (2.25 - 0.5) / 3.5
        // = 0.5 of the travel, while 9 lies above the upper stop and is held at 1.
        DragPiston(Vector3(0, PistonY(), 0), Vector3(0, c.worldY, 0));
        EXPECT_NEAR(p.handleSlider, c.handle, 1e-3f) << "to " << c.worldY;
        EXPECT_NEAR(p.handleSliderS3, c.handle, 1e-3f);
        EXPECT_NEAR(PistonY(), 0.5f + 3.5f * c.handle, 1e-3f);
        Step();  // the pressure reads the underside where the last frame left it
        // The pressure span of 4.5 is wider than the 3.5 between the stops, so the needle does not
        // get down to zero pressure. At 2.25 the pressure is 1 - 1.75 / 4.5 = 0.61 and the angle
        // 20; at the upper stop it is 0.22 and -50.
        const float pressure = 1 - (PistonY() - 0.5f) / 4.5f;
        EXPECT_NEAR(NeedleAngle(), -90 + 180 * pressure, 0.05f) << "to " << c.worldY;
        EXPECT_NEAR(tint->pressure01, pressure, 1e-4f);
        EXPECT_NEAR(tint->neddleMterial->GetColor("_MainColor").r, pressure, 1e-4f);
        EXPECT_NEAR(tint->neddleMterial->GetColor("_Emissive").b, 1 - pressure, 1e-4f);
    }
    EXPECT_EQ(p.visibleCount, 150);
    EXPECT_FLOAT_EQ(p.speed, 0.4f);
    EXPECT_EQ(Temperature(), "20");
    // Four drags end in four releases, yet the objective may be reported for the first one only.
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose", "unordered S1"})) << "once";
}

TEST_F(PistonTest, EqualPressureHeightsReadFullPressure) {
    // Equal heights leave a span of zero, which cannot be divided by. The pressure must then be 1,
    // and -90 + 180 x 1 gives the angle of 90.
    piston->minTopY = piston->maxTopY = 3;
    Run(Scenario::ManualHandle);
    EXPECT_NEAR(NeedleAngle(), 90, 0.05f);
}

TEST_F(PistonTest, WithoutACameraTheDragFollowsTheScreenHeightAndReportsNothing) {
    Run(Scenario::ManualHandle);
    engine::Camera::main()->gameObject().SetTag("Untagged");
    // The pointer's own camera lookup is gone too, so the press is delivered by hand.
    engine::InputSimulator::MoveMouse({500, 800});
    Step();
    piston->OnMouseDown();
    // With no camera to turn the pointer into a world height, the drag is measured in pixels: the
    // full screen height stands for the full travel, so a quarter of it takes the slider from 0 to
    // 0.25.
    engine::InputSimulator::MoveMouse({500, 800 + engine::Screen::height() / 4.0f});
    Step();
    piston->OnMouseDrag();
    EXPECT_NEAR(piston->handleSlider, 0.25f, 1e-4f);
    EXPECT_NEAR(piston->deltaY(), engine::Screen::height() / 4.0f, 1e-3f);

    // The release clears the drag state, and S1 stays out of the list, unlike after a drag with a
    // camera.
    piston->OnMouseUp();
    EXPECT_EQ(piston->deltaY(), 0);
    EXPECT_FALSE(piston->dragging);
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose"}));
}

TEST_F(PistonTest, AnOpenValveLetsTenMoleculesInPerSecondAndLiftsThePiston) {
    // From 150 molecules at ten a second, a capacity of 200 is reached after about 5 s, well
    // within the time this test runs.
    piston->maxCount = 200;
    auto& p = Run(Scenario::EmitHandle);
    EXPECT_FALSE(p.emitParticles->activeSelf());
    // 0.2 is the threshold itself, and 0.19 further down is just below it. The valve turns 90
    // degrees over its whole range, hence 0.2 x 90 = 18.
    p.SetValveSlider(0.2f);
    Advance(1.0);
    EXPECT_TRUE(p.emitParticles->activeSelf()) << "0.2 counts as open";
    EXPECT_NEAR(p.visibleCount, 160, 1) << "ten a second, fractions carried";
    EXPECT_NEAR(PistonY(), 1.5f, 0.02f) << "rising at handelSpeed";
    EXPECT_NEAR(p.valve->localEulerAngles().y, 18, 0.01f);
    // Ten more seconds would take the count to 260 and the piston to 11.5; both have to land on
    // their limits instead.
    Advance(10.0);
    EXPECT_EQ(p.visibleCount, 200) << "never past the capacity";
    EXPECT_FLOAT_EQ(PistonY(), 4) << "landed on the upper stop";
    const float carried = p.emitAccumulator;
    Step(5);
    EXPECT_EQ(p.emitAccumulator, carried) << "no longer advanced at the capacity";

    p.SetValveSlider(0.19f);
    Step();
    EXPECT_EQ(p.visibleCount, 150) << "closing drops the count at once";
    EXPECT_FALSE(p.emitParticles->activeSelf());
    // One second of sinking takes the piston from 4 to 2. The tolerance also covers the single
    // frame stepped before it, in which it was already sinking.
    Advance(1.0);
    EXPECT_NEAR(PistonY(), 2.0f, 0.03f) << "sinking at 2 a second";
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose", "unordered S2"}));
}

TEST_F(PistonTest, TheFlameHeatsTenDegreesASecondAndCoolsFive) {
    auto& p = Run(Scenario::FireHeating);
    p.SetFireOn();
    EXPECT_TRUE(p.fireOn);
    // Starting from 20 degrees and speed 1, one second gives 20 + 10 = 30 and 1 + 2 = 3. The
    // tolerances allow for about one frame more or less.
    Advance(1.0);
    EXPECT_NEAR(p.currentTemperature, 30, 0.11f);
    EXPECT_NEAR(p.speed, 3, 0.03f) << "2 a second from 1 toward maxSpeed";
    EXPECT_TRUE(p.fireParticles->activeSelf());
    EXPECT_FALSE(p.fixedHeatOn) << "the other heating scenario's flag is forced off";
    EXPECT_NEAR(PistonY(), 0.5f, 1e-6f) << "held at the lower stop";
    // The maximum is reached after (200 - 20) / 10 = 18 s and the top speed after 2 s, so both
    // values have been held at their limits for some time here.
    Advance(30.0);
    EXPECT_EQ(p.currentTemperature, 200) << "landed on the maximum";
    EXPECT_EQ(p.speed, 5);
    EXPECT_EQ(Temperature(), "200");
    EXPECT_NEAR(NeedleAngle(), 90, 0.05f) << "full pressure at the maximum temperature";

    // The same call switches the flame off again. Two seconds of cooling give 200 - 2 x 5 = 190
    // degrees and a speed of 5 - 2 x 1 = 3.
    p.SetFireOn();
    Advance(2.0);
    EXPECT_NEAR(p.currentTemperature, 190, 0.06f);
    EXPECT_NEAR(p.speed, 3, 0.02f) << "half the boost on the way down";
    EXPECT_FALSE(p.fireParticles->activeSelf());
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose", "unordered S3"}));
}

TEST_F(PistonTest, TheTemperatureLabelRoundsHalvesToEven) {
    auto& p = Run(Scenario::FireHeating);
    p.fireOn = true;
    // With the flame on and no heating, the frame leaves the temperature where the loop puts it,
    // so the exact halves reach the label.
    p.heatRate = 0;
    for (auto [degrees, shown] : {std::pair{20.5f, "20"}, {21.5f, "22"}, {21.4f, "21"}}) {
        p.currentTemperature = degrees;
        Step();
        EXPECT_EQ(Temperature(), shown) << degrees;
    }
}

TEST_F(PistonTest, TheFixedPressureHeaterMovesThePistonToItsStopsAndPlaysItsEffect) {
    auto& p = Run(Scenario::FixedPressureHeat);
    p.SetFireOn();
    Step();
    EXPECT_TRUE(heater->isPlaying());
    EXPECT_FALSE(p.fireOn);
    Advance(1.0);
    EXPECT_NEAR(PistonY(), 1.0f, 0.01f) << "0.5 a second";
    EXPECT_NEAR(p.currentTemperature, 30, 0.2f);
    // The whole travel of 3.5 takes 7 s at 0.5 a second, so ten seconds are enough to reach either
    // stop.
    Advance(10.0);
    EXPECT_FLOAT_EQ(PistonY(), 4);
    p.SetFireOn();
    Step();
    EXPECT_FALSE(heater->isEmitting()) << "stopped; its last particles may still fly";
    Advance(10.0);
    EXPECT_FLOAT_EQ(PistonY(), 0.5f);
    EXPECT_EQ(reports, (std::vector<std::string>{"ordered Choose", "unordered S4"}));
}

TEST_F(PistonTest, HeatingInOneScenarioLeavesTheOtherOffUntilPressedAgain) {
    auto& p = Run(Scenario::FireHeating);
    p.SetFireOn();
    Step();
    // Scenario 4 is the fixed-pressure heater. The burning flame must not carry over as its heat:
    // both flags end up off, and only a new press starts the heater.
    p.SetScenario(4);
    Step();
    EXPECT_FALSE(p.fixedHeatOn);
    EXPECT_FALSE(p.fireOn);
    EXPECT_FALSE(heater->isPlaying());
    p.SetFireOn();
    Step();
    EXPECT_TRUE(heater->isPlaying());
}

TEST_F(PistonTest, ScenarioObjectsShowForTheirScenarioAndHighlightsUntilItsObjective) {
    auto& cylinder = piston->gameObject();
    auto& handle = Child(cylinder, "HandleHint", Vector3::zero());
    auto& handleGlow = Child(cylinder, "HandleGlow", Vector3::zero());
    auto& valveHint = Child(cylinder, "ValveHint", Vector3::zero());
    auto& shared = Child(cylinder, "Shared", Vector3::zero());
    auto& stray = Child(cylinder, "Stray", Vector3::zero());
    auto& counter = handle.AddComponent<EnableCounter>();
    // Each entry holds a scenario number, the objects shown in it and the highlights shown until
    // its objective is reported. Shared stands in two entries, so the entry of an inactive
    // scenario must not hide what the active one shows.
    piston->scenariosLockedObjectsList = {
        {1, {&handle, &shared}, {&handleGlow}},
        {2, {&valveHint, &shared}, {}},
        {7, {&stray}, {&stray}},
    };
    auto& p = Run(Scenario::ManualHandle);
    auto shown = [&] {
        std::string s;
        // Names come out in the order of this list, not in the order of switching, so the strings
        // compared below are stable.
        for (GameObject* o : {&handle, &handleGlow, &valveHint, &shared, &stray})
            if (o->activeSelf()) s += o->name() + " ";
        return s;
    };
    EXPECT_EQ(shown(), "HandleHint HandleGlow Shared ");
    Step(20);
    EXPECT_EQ(counter.enables, 1) << "not switched off and on every frame";

    DragPiston(Vector3(0, 0.5f, 0), Vector3(0, 2, 0));
    EXPECT_EQ(shown(), "HandleHint Shared ") << "the highlight goes once the objective is reported";
    p.SetScenario(2);
    Step();
    EXPECT_EQ(shown(), "ValveHint Shared ");
    p.SetScenario(7);
    Step();
    EXPECT_EQ(shown(), "Stray ") << "a scenario without an objective shows no highlights, and nothing throws";
    // Back in scenario 1 the highlight stays away, because its objective has already been
    // reported. The handle hint was off in between, which makes this its second enabling.
    p.SetScenario(1);
    Step();
    EXPECT_EQ(shown(), "HandleHint Shared ");
    EXPECT_EQ(counter.enables, 2);
}

TEST_F(PistonTest, CountsNeverLeaveTheCapacity) {
    piston->moleculeCountS1 = 9000;
    auto& p = Run(Scenario::ManualHandle);
    EXPECT_EQ(p.visibleCount, 5000);
    EXPECT_EQ(engine::DrawLog::Get().instanceCount(), 5000);
    p.SetMoleculeCount(-4);
    EXPECT_EQ(p.visibleCount, 0);
    p.SetScenario(3);
    // The count is changed after the scenario has been picked, so the limit must also hold for a
    // value taken up while running.
    p.moleculeCountS3 = 6000;
    Step();
    EXPECT_EQ(p.visibleCount, 5000);
}

TEST_F(PistonTest, MissingOptionalPartsSkipTheirSteps) {
    piston->maxY = nullptr;
    tint->neddleMterial.reset();
    auto& p = Run(Scenario::FixedPressureHeat);
    p.SetFireOn();
    Advance(1.0);
    EXPECT_FLOAT_EQ(PistonY(), 0.5f) << "no upper stop: the piston stays";
    p.SetScenario(1);
    Step();
    EXPECT_NEAR(NeedleAngle(), 90, 0.05f) << "the needle turns without its tint";

    p.valve = nullptr;
    p.SetScenario(2);
    // A count that no scenario sets shows whether the step was skipped: with a valve, this opened
    // slider would change it.
    p.visibleCount = 40;
    p.SetValveSlider(1);
    Step();
    EXPECT_EQ(p.visibleCount, 40) << "no valve: no count, speed or piston change";
    EXPECT_EQ(Temperature(), "20");
}

TEST_F(PistonTest, TheMoleculeScaleFollowsTheReferenceObjectWithinItsClamp) {
    auto& p = Run(Scenario::ManualHandle);
    struct Case {
        Vector3 worldScale;
        float s;
    };
    // Scale 1 gives 0.1; scale 3 would give 0.3 and is held at 0.2, and scale 0.1 would give 0.01
    // and is held at 0.05. The mirrored scale shows that signs are dropped: a signed mean of 4 / 3
    // would give 0.13, not 0.2.
    for (const Case c : {Case{{1, 1, 1}, 0.1f}, Case{{3, 3, 3}, 0.2f}, Case{{0.1f, 0.1f, 0.1f}, 0.05f},
                         Case{{-1, 2, 3}, 0.2f}}) {
        p.transform().SetLocalScale(c.worldScale);
        EXPECT_NEAR(p.MoleculeScale(), c.s, 1e-5f);
    }
    // The last scale from the loop is still set, so 0.1 here shows that it is ignored.
    p.useReferenceScale = false;
    EXPECT_NEAR(p.MoleculeScale(), 0.1f, 1e-6f);
}

TEST_F(PistonTest, WithoutAMeshOrMaterialItSwitchesItselfOff) {
    ExpectError("Assign Mesh.");
    piston->mesh.reset();
    Run(Scenario::ManualHandle);
    EXPECT_FALSE(piston->enabled());
    EXPECT_EQ(engine::DrawLog::Get().callCount(), 0);
    // Closes the check of the first error, so that the missing material has to raise its own.
    VerifyLog();

    ExpectError("instancing-capable material");
    piston->mesh = engine::Mesh::CreateCube();
    piston->instancedMaterial.reset();
    // Enabling repeats the check at once: the component is off again without a frame in between.
    piston->SetEnabled(true);
    EXPECT_FALSE(piston->enabled());
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
