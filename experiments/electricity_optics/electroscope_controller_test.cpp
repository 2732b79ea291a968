/*
 * Drives the electroscope lesson's controller through pick-ups, drops, cloth rubs and charge
 * callbacks, and checks the outcome on lights, colliders, animators, visualiser switches and rod
 * flags. A fixture builds the scene objects in code and subscribes listeners that write carrier
 * and camera events to a journal, so their order is compared as well as their effect. The tests
 * call the controller's handlers directly; a drag is imitated by setting the rod's flag, and time
 * is moved on with Step and Advance.
 */
#include "experiments/electricity_optics/electroscope_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_system.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "experiments/electricity_optics/rod_lesson_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using framework::EventManager;
using Journal = std::vector<std::string>;

// The lesson's table: two rods with their charge effects and tap components, two cloths with their
// animators and box colliders, a light over each cloth, the height and contact colliders, and both
// visualisers on an object kept inactive (only their switch is read).
class ElectroscopeControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        EventManager::DropDragWithCamera.Add([this] { journal.push_back("carrier drops"); });
        EventManager::cameraCanDrag.Add(
            [this](bool on) { journal.push_back(on ? "camera drags" : "camera holds"); });
        // The reported objective is ignored, so the tests check how many reports were made, not
        // which objective they named.
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto) { ++reports; });

        auto& lesson = engine::GameObject::Create("Lesson");
        // The lesson stays inactive until its last reference is assigned, so whatever the
        // controller does on activation finds its fields filled.
        lesson.SetActive(false);
        controller = &lesson.AddComponent<ElectroscopeController>();
        // The order matters: Plastic() and Glass() reach the rods by index 0 and 1.
        controller->_cylindersData = {testing::MakeRod("PlasticRod", false),
                                      testing::MakeRod("GlassRod", true)};
        controller->_woolClothAnimator = &Cloth("Wool", "Wool");
        controller->_plasticClothAnimator = &Cloth("PlasticCloth", "Plastic-Glass");
        controller->_woolenClothHighlight = &testing::MakeLight("WoolLight", woolLight);
        controller->_plasticClothHighlight = &testing::MakeLight("PlasticLight", plasticLight);
        height = &engine::GameObject::Create("Height").AddComponent<engine::BoxCollider>();
        contact = &engine::GameObject::Create("Contact").AddComponent<engine::BoxCollider>();
        controller->_heightCollider = height;
        controller->_hitColliderOnChargedElectroscope = contact;
        auto& visualisers = engine::GameObject::Create("Visualisers");
        visualisers.SetActive(false);
        controller->_electroscopeNeutral = &visualisers.AddComponent<ElectroscopeNeutral>();
        controller->_electroscopeCharged = &visualisers.AddComponent<ElectroscopeCharged>();
        // As the scenes have them: off until a charged rod is picked up.
        controller->_electroscopeNeutral->SetEnabled(false);
        controller->_electroscopeCharged->SetEnabled(false);
        controller->_chargeElectroscopeObjectiveID = std::make_shared<framework::ObjectiveID>();
        lesson.SetActive(true);
        Step();
        // Events raised by activation and the first step are discarded, so a test's journal begins
        // with its own calls.
        journal.clear();
    }

    // The animator starts disabled, so a test that finds it enabled knows that a rub did it. The
    // box collider sits on the same object, where ClothBox looks for it.
    static engine::Animator& Cloth(const std::string& name, const std::string& state) {
        engine::Animator& cloth = lab::testing::StageAnimator(name, {}, state);
        cloth.gameObject().AddComponent<engine::BoxCollider>();
        cloth.SetEnabled(false);
        return cloth;
    }
    CylinderData& Plastic() { return controller->_cylindersData[0]; }
    CylinderData& Glass() { return controller->_cylindersData[1]; }
    // A pick-up handler alone does not make a rod count as dragged, as the last test shows, so
    // tests that rub or charge a dragged rod must call this too.
    static void Hold(CylinderData& rod) { rod.CylinderDraggable->SetIsDragging(true); }
    engine::BoxCollider& ClothBox(const engine::Ref<engine::Animator>& cloth) {
        return *cloth->GetComponent<engine::BoxCollider>();
    }

    ElectroscopeController* controller = nullptr;
    engine::GameObject* woolLight = nullptr;
    engine::GameObject* plasticLight = nullptr;
    engine::BoxCollider* height = nullptr;
    engine::BoxCollider* contact = nullptr;
    Journal journal;
    int reports = 0;
};

TEST_F(ElectroscopeControllerTest, PickingUpARodDropsTheOtherFirstAndAnUnchargedOneLightsItsCloth) {
    // No rod is in hand yet, but the drop is still journalled, and it must come before the camera
    // starts to drag.
    controller->OnGlassBarPickUp();
    EXPECT_EQ(journal, (Journal{"carrier drops", "camera drags"})) << "the plastic rod is dropped first";
    EXPECT_TRUE(plasticLight->activeSelf()) << "glass is charged on the plastic cloth";
    EXPECT_FALSE(height->enabled());

    controller->OnPlasticBarPickUp();
    // The journal is not cleared between the two pick-ups, so it holds both pairs in order.
    EXPECT_EQ(journal, (Journal{"carrier drops", "camera drags", "carrier drops", "camera drags"}));
    EXPECT_FALSE(plasticLight->activeSelf()) << "the glass rod's drop put its cloth's light out";
    EXPECT_TRUE(woolLight->activeSelf()) << "plastic is charged on the wool";
    EXPECT_FALSE(controller->_electroscopeNeutral->enabled()) << "an uncharged rod leaves the visualiser off";
}

TEST_F(ElectroscopeControllerTest, ARubHidesTheRodWhileTheClothPlaysThenGivesItBackChargedWithItsEffect) {
    // The fixture leaves this visualiser off. Without switching it on by hand, the check after the
    // rub would pass even if nothing had turned it off.
    controller->_electroscopeNeutral->SetEnabled(true);
    controller->OnGlassBarPickUp();
    Hold(Glass());
    // Removes the pick-up's own pair, so the pair expected at the end of the rub can come only
    // from giving the rod back.
    journal.clear();
    controller->RubToPlasticCloth();
    EXPECT_FALSE(plasticLight->activeSelf());
    EXPECT_FALSE(Glass().CylinderDraggable->IsDragging()) << "the cloth takes it out of the hand";
    EXPECT_FALSE(Glass().Rod()->activeSelf());
    EXPECT_TRUE(Glass().IsCharged);
    EXPECT_TRUE(controller->_plasticClothAnimator->enabled());
    EXPECT_FALSE(controller->_electroscopeNeutral->enabled());
    // The animator was enabled only by the rub, so it gets one step to enter its state before the
    // state is read.
    Step();
    EXPECT_EQ(controller->_plasticClothAnimator->GetCurrentAnimatorStateInfo(0).shortNameHash,
              engine::Animator::StringToHash("Plastic-Glass"));

    // The two advances straddle the end of the rub: with 3.8 s, the first stops at 3.75 s and the
    // second reaches 3.81 s, not counting the single step above.
    Advance(ElectroscopeController::kRubSeconds - 0.05);
    EXPECT_FALSE(Glass().Rod()->activeSelf()) << "held for 3.8 s";
    EXPECT_EQ(journal, Journal{});
    Advance(0.06);
    EXPECT_TRUE(Glass().Rod()->activeSelf());
    EXPECT_TRUE(Glass().ChargeParticle->gameObject().activeSelf());
    EXPECT_FALSE(ClothBox(controller->_plasticClothAnimator).enabled()) << "a cloth rubs once";
    EXPECT_FALSE(controller->_plasticClothAnimator->enabled());
    EXPECT_EQ(journal, (Journal{"carrier drops", "camera drags"}));
    EXPECT_FALSE(controller->_electroscopeNeutral->enabled()) << "off until a charged rod is picked up";

    // The same handler that found an uncharged rod before now finds a charged one, so the
    // visualiser and the height collider both come on.
    controller->OnGlassBarPickUp();
    EXPECT_TRUE(controller->_electroscopeNeutral->enabled());
    EXPECT_TRUE(height->enabled());
}

TEST_F(ElectroscopeControllerTest,
       InTheChargedVersionTheContactAndHeightCollidersSwapOnceTheElectroscopeIsCharged) {
    controller->_isChargedElectroscopeType = true;
    // Imitates a wool cloth that has already been used, so that the later check shows the charge
    // callback enabling it again. The rod's charge is set by hand too, which spares the test a
    // full rub.
    ClothBox(controller->_woolClothAnimator).SetEnabled(false);
    Plastic().IsCharged = true;
    Plastic().ShowChargeParticle(true);
    controller->OnPlasticBarPickUp();
    EXPECT_TRUE(controller->_electroscopeCharged->enabled());
    EXPECT_TRUE(contact->enabled()) << "the rod must be able to touch the disk";
    EXPECT_FALSE(height->enabled());

    // The callback takes the charge from the rod in hand, so one must be marked as dragged first.
    Hold(Plastic());
    controller->OnElectroscopeCharged();
    EXPECT_TRUE(controller->_electroscopeIsCharged);
    EXPECT_FALSE(Plastic().IsCharged) << "the rod gave its charge";
    EXPECT_FALSE(Plastic().ChargeParticle->gameObject().activeSelf());
    EXPECT_FALSE(Plastic().CylinderDraggable->IsDragging());
    EXPECT_TRUE(ClothBox(controller->_woolClothAnimator).enabled()) << "the wool takes the rod again";
    EXPECT_EQ(reports, 1);

    // The electroscope keeps its charge while the rod is charged anew by hand, so this pick-up
    // must choose the opposite collider from the first one.
    Plastic().IsCharged = true;
    controller->OnPlasticBarPickUp();
    EXPECT_TRUE(height->enabled());
    EXPECT_FALSE(contact->enabled());
    // Enabled by hand, so that only the glass rod's pick-up can explain its being off afterwards.
    contact->SetEnabled(true);
    controller->OnGlassBarPickUp();
    EXPECT_FALSE(contact->enabled()) << "the glass rod never touches the disk";
}

TEST_F(ElectroscopeControllerTest, TheNeutralVersionIgnoresACharge) {
    // The rod is held so that the refusal comes from the version of the lesson and not from an
    // empty hand.
    Hold(Plastic());
    controller->OnElectroscopeCharged();
    EXPECT_FALSE(controller->_electroscopeIsCharged);
    EXPECT_TRUE(Plastic().CylinderDraggable->IsDragging());
    EXPECT_EQ(reports, 0);
}

TEST_F(ElectroscopeControllerTest, RodsAreTappableOnlyInTheARViewsWhileInHandAndTheCarriedOneIsRubbed) {
    controller->OnPlasticBarPickUp();
    EXPECT_TRUE(Plastic().ClickableObject->isUnclickable) << "the 3D view leaves taps alone";

    EventManager::InvokeIs3DMode(false);
    // The same rod is picked up again after the change of view, so the view is the only difference
    // between the two readings of the flag.
    controller->OnPlasticBarPickUp();
    EXPECT_FALSE(Plastic().ClickableObject->isUnclickable);
    controller->OnPlasticBarDrop();
    EXPECT_TRUE(Plastic().ClickableObject->isUnclickable);

    // Names the plastic rod as the one the camera carries without setting its drag flag, so the
    // rub has to fall back on the carried rod.
    EventManager::InvokeDragWithCameraTargetChanged(Plastic().Rod());
    controller->RubToWoolenCloth();
    EXPECT_TRUE(Plastic().IsCharged) << "no rod is dragged: the carried one is rubbed";
    EXPECT_FALSE(Glass().IsCharged);
}

TEST_F(ElectroscopeControllerTest, WithNoRodInHandARubOrAChargeWarnsAndChangesNothing) {
    controller->_isChargedElectroscopeType = true;
    // Lights the wool's lamp, so its still being lit after the rub shows that the rub stopped
    // before changing anything.
    controller->OnPlasticBarPickUp();
    controller->RubToWoolenCloth();
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no rod is being dragged or carried"), 1u);
    EXPECT_TRUE(woolLight->activeSelf());
    EXPECT_FALSE(controller->_woolClothAnimator->enabled());
    EXPECT_TRUE(Plastic().Rod()->activeSelf());
    EXPECT_FALSE(Plastic().IsCharged);

    controller->OnElectroscopeCharged();
    // This warning has its own text, so the one from the rub does not add to the count.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "charged with no rod dragged or carried"), 1u);
    EXPECT_FALSE(controller->_electroscopeIsCharged);
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace lab::electricity_optics
