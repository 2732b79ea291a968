/*
 * Runs the powder plate and the metal controller over a small bench built in code, advancing
 * engine time and reading back positions, colours and flags. The plate fixture builds an AR root,
 * a plate and four beakers; the metal fixture inherits that bench and adds the controller and two
 * metals, so a plate drop there passes through the controller to the real pour component. Handlers
 * are called directly with a collider, with no pointer or physics involved. Times are chosen just
 * before or just after a step is due, so the order of steps shows as well as the result.
 */
#include "experiments/chemistry_biology_earth/metal_reactivity_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/box_collider.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

// Four beakers in a row under an AR root that is moved and turned, the plate beside them.
class PowderPlateTest : public testing::LabTest {
  protected:
    // Placing the root at (10, 0, 5) and turning it 90 degrees makes world and root coordinates
    // differ, so a plate that moved in world space would miss the beakers. The step at the end
    // lets the activated component run a frame before the test body begins.
    void SetUp() override {
        LabTest::SetUp();
        auto& root = GameObject::Create("ContentRoot");
        root.transform().SetPosition({10, 0, 5});
        root.transform().SetRotation(engine::Quaternion::Euler({0, 90, 0}));
        auto& plate = GameObject::Create("Plate", root);
        // The plate stays inactive while its lists are filled, so the component does not go live
        // with half of its references.
        plate.SetActive(false);
        plate.transform().SetLocalPosition({-2, 0, 0});
        pour = &plate.AddComponent<PowderPlateAutoPour>();
        pour->movementSpace = &root.transform();
        for (int i = 0; i < 4; ++i) {
            auto& beaker = GameObject::Create("Beaker" + std::to_string(i), root);
            // Beaker i stands at local x = i; Above depends on this spacing.
            beaker.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
            colliders.push_back(&beaker.AddComponent<engine::BoxCollider>());
            pour->beakers.emplace_back(&beaker);
            auto& water = GameObject::Create("Water", beaker).AddComponent<engine::MeshRenderer>();
            water.SetSharedMaterial(std::make_shared<engine::Material>());
            pour->waterRenderers.emplace_back(&water);
            // The red part differs by beaker (0, 0.1, 0.2, 0.3), so a tint given to the wrong
            // beaker would fail the colour check.
            pour->targetColors.push_back(Color(0.1f * static_cast<float>(i), 0.5f, 1, 1));
            auto& effect = GameObject::Create("Pour", beaker).AddComponent<engine::ParticleSystem>();
            // Stopped and cleared here, so that an effect found playing later must have been
            // started by the pour.
            effect.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
            pour->beakerParticles.emplace_back(&effect);
        }
        plate.SetActive(true);
        Step();
    }
    // The beaker the plate is exactly above, or -1.
    int Above() const {
        // The plate's world position is taken back into the root's frame, where a visit to beaker
        // 2 reads (2, 0.3, 0). The 0.3 is the default heightAbovePour, so a test that changed that
        // field would get -1 here.
        const Vector3 at = pour->movementSpace->InverseTransformPoint(pour->transform().position());
        for (int i = 0; i < 4; ++i)
            if (Vector3::Distance(at, Vector3(static_cast<float>(i), 0.3f, 0)) < 1e-4f) return i;
        return -1;
    }
    Color Water(int i) const {
        return pour->waterRenderers[static_cast<std::size_t>(i)]->material()->GetColor("_BaseColor");
    }

    PowderPlateAutoPour* pour = nullptr;
    std::vector<engine::BoxCollider*> colliders;
};

TEST_F(PowderPlateTest, TheDroppedOnBeakerIsServedFirstThenEveryOtherOnceInRandomOrder) {
    // The order after the first beaker is random; a fixed seed makes it repeat, so the whole order
    // can be compared below.
    engine::Random::InitState(20);
    pour->PlateDetected(colliders[2]);
    EXPECT_TRUE(pour->sequenceStarted);
    // Checked before any frame has passed: the dropped-on beaker is already off the list and the
    // others still wait in index order.
    EXPECT_THAT(pour->remainingIndices, ElementsAre(0, 1, 3));
    std::vector<int> order;
    std::vector<float> arrivals;
    int last = -1;
    // The run ends when the plate is put away. Four visits take about 9.6 s, so the 20 s limit
    // only keeps a stuck run from looping for ever.
    while (pour->gameObject().activeSelf() && engine::Time::time() < 20) {
        Step();
        // Passing over a beaker on the way is no visit: a visit stays above it.
        const int above = Above();
        // A visit is recorded on the second successive frame above the same beaker. Arriving at 2,
        // the first frame has last = -1 and records nothing, the next has last = 2 and records it,
        // and later frames are skipped because order already ends in 2.
        if (above >= 0 && above == last && (order.empty() || order.back() != above)) {
            order.push_back(above);
            arrivals.push_back(engine::Time::time());
            EXPECT_TRUE(pour->beakerParticles[static_cast<std::size_t>(above)]->isStopped())
                << "the effect waits";
        }
        last = above;
    }
    EXPECT_THAT(order, ElementsAre(2, 0, 1, 3)) << "as the seed gives them";
    // One visit is 0.6 s of moving, 0.3 s of delay and 1.5 s of pouring, 2.4 s in all; the
    // tolerance allows for whole frames.
    for (std::size_t v = 1; v < arrivals.size(); ++v) EXPECT_NEAR(arrivals[v] - arrivals[v - 1], 2.4f, 0.05f);
    EXPECT_FALSE(pour->gameObject().activeSelf()) << "put away after the last pour";
    for (int i = 0; i < 4; ++i) {
        // Exact equality on purpose: the tint has to end on the target itself, not merely close to
        // it.
        EXPECT_EQ(Water(i), pour->targetColors[static_cast<std::size_t>(i)]) << i;
        EXPECT_FALSE(pour->beakerParticles[static_cast<std::size_t>(i)]->isEmitting()) << i;
    }
}

TEST_F(PowderPlateTest, APourTintsLinearlyAfterTheTiltAndItsDelay) {
    auto& tilt = pour->gameObject().AddComponent<engine::Animator>();
    auto machine = std::make_shared<engine::AnimatorController>();
    machine->AddParameter("Pour", engine::AnimatorControllerParameterType::Trigger);
    // The machine gets one state and no transition, so nothing uses up the trigger and it can
    // still be read after the move.
    machine->baseLayer().AddState("Level");
    tilt.SetRuntimeAnimatorController(machine);
    pour->plateAnimator = &tilt;
    // With one beaker left the run is a single visit, and all the times below count from one drop.
    pour->beakers.resize(1);
    const Color start = Water(0);
    pour->PlateDetected(colliders[0]);
    // Exactly the move duration: the plate has arrived and the tilt is triggered, but the effect
    // still has its 0.3 s delay to wait.
    Advance(0.6);
    EXPECT_EQ(Above(), 0);
    EXPECT_TRUE(tilt.IsTriggerSet("Pour"));
    EXPECT_FALSE(pour->beakerParticles[0]->isPlaying());
    Advance(0.31);
    EXPECT_TRUE(pour->beakerParticles[0]->isPlaying());
    // Half of the 1.5 s pour. The clock stands at 1.66 s against an ideal 1.65 s, which shifts the
    // tint by under 0.01 of its range, inside the 0.02 tolerance.
    Advance(0.75);
    const Color half = start + (pour->targetColors[0] - start) * 0.5f;
    EXPECT_NEAR(Water(0).r, half.r, 0.02f) << "half way through the pour, half the tint";
}

TEST_F(PowderPlateTest, NoRunStartsOnAStrayOrSecondDropOrWithoutTheRoot) {
    auto& stray = GameObject::Create("Table").AddComponent<engine::BoxCollider>();
    pour->PlateDetected(&stray);
    pour->PlateDetected(nullptr);
    // The flag must stay down after a refused drop, since a raised flag would turn away the next
    // proper one.
    EXPECT_FALSE(pour->sequenceStarted);

    // From here the collider is a real beaker, so the missing root is the only reason left for
    // refusing the run.
    pour->movementSpace = nullptr;
    ExpectError("PowderPlateAutoPour: Movement Space is not assigned.");
    pour->PlateDetected(colliders[1]);
    EXPECT_FALSE(pour->sequenceStarted);
    Advance(1);
    // A second later the plate still lies at its starting place, so no routine was begun either.
    EXPECT_EQ(pour->transform().localPosition(), Vector3(-2, 0, 0));
}

TEST_F(PowderPlateTest, ABeakerMissingFromTheParallelListsIsVisitedWithoutItsPourAndOneWarning) {
    // The lists are cut to different lengths to cover several gaps in one run: beaker 0 has
    // everything, 1 lacks its colour, 2 has only its effect, and 3 has nothing.
    pour->waterRenderers.resize(2);
    pour->beakerParticles.resize(3);
    pour->targetColors.resize(1);
    // Read before the run for comparison afterwards. Index 1 is the last that Water can take once
    // the renderers are cut to two.
    const Color untinted = Water(1);
    pour->PlateDetected(colliders[3]);
    // Four full visits would need 9.6 s, so 12 s is enough whether or not the incomplete ones
    // pour.
    ASSERT_TRUE(RunUntil([&] { return !pour->gameObject().activeSelf(); }, 12));
    // Three beakers lack something, yet the count is one for the whole run.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "PowderPlateAutoPour:"), 1u);
    EXPECT_EQ(Water(0), pour->targetColors[0]);
    EXPECT_EQ(Water(1), untinted) << "no colour for it";
}

// The controller over the plate with two metals, each with its beaker zone, AR zone and hint.
class MetalReactivityTest : public PowderPlateTest {
  protected:
    // The controller's object is inactive until its fields and both metals are in place, because
    // Start works on them. The listeners are added before activation, so the journal would also
    // hold anything sent during start-up.
    void SetUp() override {
        PowderPlateTest::SetUp();
        auto& object = GameObject::Create("Lesson");
        object.SetActive(false);
        metals = &object.AddComponent<NinthGrade::MetalReactivityController>();
        metals->_powderPlateAutoPour = pour;
        metals->_powderTextObject = &GameObject::Create("PowderText");
        metals->_plateDraggable = &pour->gameObject().AddComponent<framework::Draggable>();
        metals->_oxideMetalsColor = Color(0.2f, 0.2f, 0.2f, 1);
        metals->_waterReactedColor = Color(1, 0, 1, 1);
        metals->_pourPowderID = Objective("PourPowder");
        metals->_dropMetalsID = Objective("DropMetals");
        // Each beaker carries a zone for the plate; metals 0 and 1 reuse the zones of beakers 0
        // and 1 as their own.
        for (int i = 0; i < 4; ++i)
            metals->_besherPlateCooldowns.emplace_back(
                &pour->beakers[static_cast<std::size_t>(i)]->AddComponent<framework::Cooldown>());
        for (int i = 0; i < 2; ++i) {
            NinthGrade::MetalData metal;
            auto& body = GameObject::Create("Metal" + std::to_string(i));
            body.transform().SetPosition({-5, 1, 0});
            metal.Collider = &body.AddComponent<engine::BoxCollider>();
            // The collider and the hint start off by hand, while the AR zone below is left on, so
            // finding it off later shows that the controller did it.
            metal.Collider->SetEnabled(false);
            metal.MetalMeshRenderer = &body.AddComponent<engine::MeshRenderer>();
            metal.MetalMeshRenderer->SetSharedMaterial(std::make_shared<engine::Material>());
            auto& beaker = *pour->beakers[static_cast<std::size_t>(i)];
            metal.RelatedBesherCooldown = metals->_besherPlateCooldowns[static_cast<std::size_t>(i)];
            metal.ArCameraCooldown = &GameObject::Create("ArZone").AddComponent<framework::Cooldown>();
            // Both points are children of the beaker, so once the metal has the same parent its
            // local y can be compared with 0.5 and 0.1 directly.
            metal.OnBesherInitialTransform = &Point(beaker, {0, 0.5f, 0});
            metal.OnBesherFinalTransform = &Point(beaker, {0, 0.1f, 0});
            metal.WaterMeshRenderer = beaker.GetComponentInChildren<engine::MeshRenderer>();
            metal.PlaceHolderParticle = &GameObject::Create("Hint");
            metal.PlaceHolderParticle->SetActive(false);
            metal.PraticleObject = &GameObject::Create("Reaction");
            metal.PraticleObject->SetActive(false);
            metal.ReactDuration = 2;
            metals->_metalDataList.push_back(metal);
        }
        // Each report also notes whether the metals were on at that moment, which reveals the
        // order of two things that happen in the same frame.
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) {
            journal.push_back("objective " + id->ID + (MetalsOn() ? " metals on" : " metals off"));
        });
        framework::EventManager::cameraCanDrag.Add(
            [this](bool state) { journal.push_back(std::string("camera drag ") + (state ? "on" : "off")); });
        object.SetActive(true);
        Step();
    }
    static std::shared_ptr<framework::ObjectiveID> Objective(const char* id) {
        auto objective = std::make_shared<framework::ObjectiveID>();
        objective->ID = id;
        return objective;
    }
    static engine::Transform& Point(GameObject& beaker, Vector3 local) {
        auto& point = GameObject::Create("Point", beaker);
        point.transform().SetLocalPosition(local);
        return point.transform();
    }
    // True only when collider, hint and AR zone are on for every metal; a single one still off
    // gives false, so false does not mean that all are off.
    bool MetalsOn() const {
        return std::all_of(metals->_metalDataList.begin(), metals->_metalDataList.end(), [](const auto& m) {
            return m.Collider->enabled() && m.PlaceHolderParticle->activeSelf() &&
                   m.ArCameraCooldown->enabled();
        });
    }

    NinthGrade::MetalReactivityController* metals = nullptr;
    std::vector<std::string> journal;
};

TEST_F(MetalReactivityTest, SixteenAndAHalfSecondsAfterThePlateDropEveryMetalComesOnInOneFrame) {
    EXPECT_FALSE(metals->_metalDataList[0].ArCameraCooldown->enabled()) << "off from the start";
    metals->OnPlateDetected(colliders[1]);
    EXPECT_FALSE(metals->_plateDraggable->enabled());
    // Beaker 3 was not the one dropped on: the plate zones go off together.
    EXPECT_FALSE(metals->_besherPlateCooldowns[3]->enabled());
    EXPECT_FALSE(metals->_powderTextObject->activeSelf());
    EXPECT_TRUE(pour->sequenceStarted);
    EXPECT_THAT(journal, ElementsAre("camera drag off"));
    // Stops 0.03 s short of the 16.5 s wait; the 0.04 s further on carries it to 16.51 s.
    Advance(16.47);
    EXPECT_FALSE(metals->_metalDataList[0].Collider->enabled());
    EXPECT_FALSE(metals->_metalDataList[1].PlaceHolderParticle->activeSelf());
    Advance(0.04);
    EXPECT_TRUE(MetalsOn());
    // "metals off" beside the objective, with MetalsOn true just above, means the report came
    // first and the metals followed before the advance ended.
    EXPECT_THAT(journal, ElementsAre("camera drag off", "camera drag on", "objective PourPowder metals off"))
        << "the objective just before the metals";
}

TEST_F(MetalReactivityTest, ADroppedMetalSinksInTwoMovesThenReportsAndReacts) {
    auto& first = metals->_metalDataList[0];
    // Switched on by hand to skip the 16.5 s wait, so that the drop has something to switch off.
    first.Collider->SetEnabled(true);
    first.PlaceHolderParticle->SetActive(true);
    metals->OnMetalDetected(&GameObject::Create("Stone").AddComponent<engine::BoxCollider>());
    EXPECT_TRUE(first.Collider->enabled()) << "a collider of no metal is ignored";

    metals->OnMetalDetected(first.Collider.Get());
    EXPECT_FALSE(first.Collider->enabled());
    EXPECT_FALSE(first.PlaceHolderParticle->activeSelf());
    engine::Transform& body = first.Collider->transform();
    EXPECT_EQ(body.parent(), &pour->beakers[0]->transform());
    // Without keeping the world position, the metal's (-5, 1, 0) would be read in the turned
    // beaker's frame and x would become 10.
    EXPECT_NEAR(body.position().x, -5, 1e-4f) << "keeping its place in the world";
    // Just short of the 1 s move, so the metal is almost at the first point and nothing has been
    // announced yet.
    Advance(0.995);
    EXPECT_NEAR(body.localPosition().y, 0.5f, 0.01f) << "the first move, 1 s";
    EXPECT_TRUE(journal.empty()) << "camera dragging waits for the metal to settle";
    // At 1.525 s both moves are over. The journal then shows camera dragging coming back before
    // the objective is reported.
    Advance(0.53);
    EXPECT_NEAR(body.localPosition().y, 0.1f, 1e-3f);
    EXPECT_THAT(journal, ElementsAre("camera drag on", "objective DropMetals metals off"));
    EXPECT_TRUE(first.PraticleObject->activeSelf());
    // The colour change starts when the metal settles and lasts ReactDuration, here 2 s, so both
    // colours are compared at their exact end values.
    Advance(2.0);
    EXPECT_EQ(first.WaterMeshRenderer->material()->color(), metals->_waterReactedColor);
    EXPECT_EQ(first.MetalMeshRenderer->material()->color(), metals->_oxideMetalsColor);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
