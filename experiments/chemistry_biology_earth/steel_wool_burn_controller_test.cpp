/*
 * Checks the burn marks first by calling the wool directly, then through a battery that touches
 * it. The first fixture builds a wool with two materials and sparks, and its tests compare the
 * ring kept in the component with what was uploaded to the materials. The second fixture extends
 * it with colliders, a battery and a list of quest reports, so that moving the battery drives the
 * whole path from trigger to mark and report. Timing matters throughout, since both the marks and
 * the reports are limited by scene time.
 */
#include "experiments/chemistry_biology_earth/steel_wool_burn_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using engine::Vector3;
using engine::Vector4;

// A wool of two materials on the burn shader, the first with a radius of 0.15, and its sparks.
class SteelWoolBurnTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("SteelWool");
        object.SetActive(false);
        wool = &object.AddComponent<SteelWoolBurnController>();
        auto* renderer = &object.AddComponent<engine::MeshRenderer>();
        // The two radii differ, so that a value read from the second material would show.
        shared = {BurnMaterial(0.15f), BurnMaterial(0.3f)};
        renderer->SetSharedMaterials(shared);
        wool->steelRenderer = renderer;
        sparks = &GameObject::Create("Sparks").AddComponent<engine::ParticleSystem>();
        // Stopped and cleared, so that sparks found playing later were started by the wool.
        sparks->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        wool->burnParticles = sparks;
        object.SetActive(true);
        Step();
        // The throttle counts from the last accepted point, at first from time 0.
        Advance(1);
    }

    static std::shared_ptr<engine::Material> BurnMaterial(float radius) {
        auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lab/Burn"));
        material->SetFloat("_MaxBurnRadius", radius);
        return material;
    }
    // Reads the materials the wool holds, since those are the ones it writes to, not the shared
    // ones set on the renderer.
    int Uploaded(std::size_t material) const { return wool->mats[material]->GetInt("_ActiveBurns"); }

    SteelWoolBurnController* wool = nullptr;
    engine::ParticleSystem* sparks = nullptr;
    std::vector<std::shared_ptr<engine::Material>> shared;
};

TEST_F(SteelWoolBurnTest, TheRadiusComesFromTheFirstOwnMaterialAndNothingIsUploadedBeforeAMark) {
    EXPECT_FLOAT_EQ(wool->cachedMaxRadius, 0.15f);
    ASSERT_EQ(wool->mats.size(), 2u);
    EXPECT_NE(wool->mats[0], shared[0]) << "own copies";
    EXPECT_TRUE(wool->mats[0]->GetVectorArray("_BurnData").empty());
    // No slot has been written yet, so slot 5 stands for them all and still holds the
    // constructor's value.
    EXPECT_EQ(wool->burnData[5], Vector4(0, 0, 0, -10000));
}

TEST_F(SteelWoolBurnTest, AStillBatteryAddsNoMarkWithinTheThrottleAndAMoveOfItsRadiusShareAddsOne) {
    // The times add up from row to row. After the mark at 0 s, the points at 0.1 and 0.2 s are too
    // near; at 0.25 s the move reaches 0.4 x 0.15 = 0.06 and makes a second mark. The throttle
    // then counts from there: 0.29 s later is too soon, 0.31 s later is not.
    const struct {
        float after;  // seconds since the previous call
        Vector3 point;
        int marks;
        const char* why;
    } steps[] = {
        {0, {1, 1, 1}, 1, "the first mark"},
        {0.1f, {1, 1, 1}, 1, "held still"},
        {0.1f, {1.05f, 1, 1}, 1, "moved less than 0.4 x 0.15"},
        {0.05f, {1.06f, 1, 1}, 2, "moved 0.06 from the last accepted point"},
        {0.29f, {1.06f, 1, 1}, 2, "still within 0.3 s"},
        {0.02f, {1.06f, 1, 1}, 3, "0.31 s later the same point counts again"},
    };
    for (const auto& s : steps) {
        Advance(s.after);
        wool->AddBurnPoint(s.point);
        EXPECT_EQ(wool->activeBurns, s.marks) << s.why;
        EXPECT_EQ(Uploaded(0), s.marks) << s.why;
        EXPECT_EQ(Uploaded(1), s.marks) << "every material: " << s.why;
    }
    EXPECT_EQ(sparks->transform().position(), Vector3(1.06f, 1, 1));
    EXPECT_TRUE(sparks->isPlaying());
    // Slot 1 holds the second mark, made 0.31 s before the third, and adding the third must not
    // change its start time.
    EXPECT_NEAR(wool->burnData[1].w, wool->lastAddedTime - 0.31f, 1e-4f) << "each mark keeps its start";
    wool->StopParticles();
    EXPECT_FALSE(sparks->isEmitting());
}

TEST_F(SteelWoolBurnTest, TheThirtyThirdMarkOverwritesTheOldestSlot) {
    // No time passes between the calls, but the points lie 1 apart, well over the throttle
    // distance of 0.06, so all 33 are accepted. Points 0 to 31 fill the slots in order and point
    // 32 lands in slot 0, which leaves slot 1 as the next to be overwritten.
    for (int i = 0; i < 33; ++i) wool->AddBurnPoint({static_cast<float>(i), 0, 0});
    EXPECT_EQ(wool->activeBurns, 32);
    EXPECT_EQ(wool->currentIndex, 1);
    EXPECT_EQ(wool->burnData[0].x, 32.0f);
    EXPECT_EQ(wool->burnData[1].x, 1.0f);
    const auto uploaded = wool->mats[1]->GetVectorArray("_BurnData");
    ASSERT_EQ(uploaded.size(), 32u);
    EXPECT_EQ(uploaded[0].x, 32.0f);
    EXPECT_EQ(Uploaded(1), 32);
}

TEST_F(SteelWoolBurnTest, AWoolWithoutMaterialsOrSparksKeepsTheDefaultRadiusAndStillMarks) {
    auto& bare = GameObject::Create("Bare");
    bare.SetActive(false);
    auto& other = bare.AddComponent<SteelWoolBurnController>();
    // The renderer gets no materials and burnParticles stays unset, so adding a mark has to work
    // with neither.
    other.steelRenderer = &bare.AddComponent<engine::MeshRenderer>();
    bare.SetActive(true);
    Step();
    EXPECT_FLOAT_EQ(other.cachedMaxRadius, 0.15f);
    Advance(1);
    other.AddBurnPoint({0, 0, 0});
    EXPECT_EQ(other.activeBurns, 1);
}

// The battery's trigger volume held against the wool's box, its tip above the box's top.
class BatteryContactTest : public SteelWoolBurnTest {
  protected:
    void SetUp() override {
        SteelWoolBurnTest::SetUp();
        // A unit box around the origin puts the wool's top at y = 0.5. The battery starts at x =
        // 3, away from it, so that contact begins when a test moves it.
        wool->gameObject().AddComponent<engine::BoxCollider>().SetSize({1, 1, 1});
        auto& object = GameObject::Create("Battery");
        object.SetActive(false);
        object.transform().SetPosition({3, 0, 0});
        object.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        object.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        battery = &object.AddComponent<BatteryContactController>();
        auto& tip = GameObject::Create("Tip", object);
        tip.transform().SetLocalPosition({0, 0.2f, 0});
        battery->batteryTip = &tip;
        battery->_questDelay = 0.5f;
        objective = std::make_shared<framework::ObjectiveID>();
        objective->ID = "BurnWool";
        battery->_burnWoolObjectiveID = objective;
        // The listener is called when a report is made, with the delay as a value, so the list
        // counts reports sent and not delays that have run out.
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            reports.push_back(id->ID + " after " + engine::ToString(delay));
        });
        object.SetActive(true);
        Step();
    }

    BatteryContactController* battery = nullptr;
    std::shared_ptr<framework::ObjectiveID> objective;
    std::vector<std::string> reports;
};

TEST_F(BatteryContactTest, TouchingMarksTheWoolNearestTheTipAndReportsWithOnePending) {
    // The tip sits 0.2 above the battery, at (0.2, 0.8, 0). The nearest point on the wool's box
    // keeps x and z and drops to y = 0.5.
    battery->transform().SetPosition({0.2f, 0.6f, 0});
    Step();
    ASSERT_EQ(wool->activeBurns, 1);
    EXPECT_EQ(wool->lastAddedPoint, Vector3(0.2f, 0.5f, 0)) << "the box's top under the tip";
    ASSERT_EQ(reports.size(), 1u);
    // The delay is 0.5 s: 0.45 s falls short of it and the further 0.1 s passes it, so the
    // contact, still going on, sends a second report.
    Advance(0.45);
    EXPECT_EQ(reports.size(), 1u) << "one delayed report pending";
    Advance(0.1);
    EXPECT_EQ(reports.size(), 2u) << "the next once the first has been handed over";
    EXPECT_TRUE(sparks->isEmitting());

    battery->transform().SetPosition({3, 0, 0});
    Step(2);
    EXPECT_FALSE(sparks->isEmitting()) << "leaving stops the sparks";
    // Counted once the exit has been handled. The second that follows spans two delays, so
    // continued contact would add to the count.
    const std::size_t made = reports.size();
    Advance(1);
    EXPECT_EQ(reports.size(), made);
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
