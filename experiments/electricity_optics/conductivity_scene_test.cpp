// The conductivity lesson as the student gets it: downloaded from the content server and opened by
// its key, each soluble's container carried onto its beaker with the pointer and poured, to the
// mission-complete panel.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/layer_mask.h"
#include "engine/core/object.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/ui_driver.h"
#include "experiments/common/experiment_scene_testing.h"
#include "experiments/electricity_optics/besher.h"

namespace lab::electricity_optics {
namespace {

class ConductivitySceneTest : public lab::testing::ExperimentSceneTest {
  protected:
    static engine::GameObject& Object(const std::string& name) {
        engine::GameObject* object = engine::UiDriver::FindByPath("Experiment/" + name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    static Besher& Beaker(const std::string& soluble) {
        return *Object(soluble + "Beaker").GetComponent<Besher>();
    }
    static bool Locked(const std::string& soluble) {
        return Object(soluble + "Beaker").layer() == engine::LayerMask::NameToLayer("Locked");
    }
    static bool CanPickUp(const std::string& soluble) {
        return Object(soluble + "Container").GetComponent<engine::SphereCollider>()->enabled();
    }

    // Carries the container onto its beaker, holds it there until the beaker pours it and waits for
    // the result, watching that the container still `waiting` on the table cannot be picked up meanwhile.
    void Pour(const std::string& soluble, const std::string& waiting = {}) {
        engine::GameObject& container = Object(soluble + "Container");
        Besher& beaker = Beaker(soluble);
        DragTo(container.transform(), beaker.transform().position());
        ASSERT_TRUE(RunUntil([&] { return !container.activeSelf(); }, 2)) << "the zone fills in a second";
        if (!waiting.empty()) {
            EXPECT_FALSE(CanPickUp(waiting)) << "no pick-up while pouring";
        }
        LetGo();
        EXPECT_EQ(beaker.fillerImage->color().a, 0.0f);
        EXPECT_TRUE(beaker.animatedContainer->activeSelf());
        Advance(1.1);
        EXPECT_TRUE(Object(soluble + "Beaker/" + soluble + "Stream").activeSelf())
            << "the pouring timeline plays";
        EXPECT_FALSE(beaker.particleSystemObject->activeSelf());
        Advance(3.5);
        EXPECT_TRUE(beaker.particleSystemObject->activeSelf());
        EXPECT_FALSE(beaker.animatedContainer->activeSelf());
        if (!waiting.empty()) {
            EXPECT_TRUE(CanPickUp(waiting));
        }
        Advance(0.5);
        EXPECT_EQ(beaker.formulaText->color().a, 1.0f);
    }
};

TEST_F(ConductivitySceneTest,
       EachSolublePouredOnItsBeakerShowsItsResultAndOnlyTheConductorsLightToTheMissionPanel) {
    Open("ConductivityOfSolutions");

    PickUp(Object("SugarContainer").transform());
    EXPECT_FALSE(Locked("Sugar"));
    EXPECT_TRUE(Locked("Salt"));
    EXPECT_TRUE(Locked("Acid"));
    LetGo();
    EXPECT_FALSE(Locked("Salt")) << "let go, everything is interactive again";
    EXPECT_FALSE(Locked("Acid"));

    Pour("Sugar", "Acid");
    EXPECT_EQ(Beaker("Sugar").lightObject.Get(), nullptr) << "sugar water does not conduct";
    EXPECT_EQ(quest->quest->Objectives.front()->CurrentStep, 1) << "it still reports";

    Pour("Salt", "Acid");
    EXPECT_TRUE(Beaker("Salt").lightObject->activeSelf());
    EXPECT_EQ(engine::UiDriver::GetText("Canvas/SaltFormula/Text"), "NaCl → Na+ + Cl-");
    Pour("Acid");
    EXPECT_TRUE(Beaker("Acid").lightObject->activeSelf());
    ExpectMissionPanel();
}

}  // namespace
}  // namespace lab::electricity_optics
