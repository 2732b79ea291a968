// The conductivity lesson's beaker and its interactivity lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiments/electricity_optics/besher.h"
#include "experiments/electricity_optics/conducntivity_model_list_activator.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics {
namespace {

using framework::EventManager;
using framework::SolubleName;
using Journal = std::vector<std::string>;

// A salt beaker with every optional part, its drop zone holding a salt container that is being
// dragged.
class BesherTest : public lab::testing::LabTest {
  protected:
    // Builds the pour's starting state by hand: listeners first, then the beaker and its parts,
    // then a container already in the student's hand and in the zone. Each test can then call
    // OnFillierCompleted and count time from that moment.
    void SetUp() override {
        LabTest::SetUp();
        // All the listeners write to one journal, so a test can check the order of events across
        // separate channels and not just that each one came.
        EventManager::CanPickupContainers.Add(
            [this](bool can) { journal.push_back(can ? "containers free" : "containers locked"); });
        EventManager::cameraCanDrag.Add(
            [this](bool can) { journal.push_back(can ? "camera drags" : "camera holds"); });
        EventManager::IsDraggingSolubleContainer.Add(
            [this](bool dragging, SolubleName) { journal.push_back(dragging ? "dragging" : "let go"); });
        // The lambda reads the beaker when the event fires, not when it subscribes, so it can be
        // added before the beaker exists. Comparing shared pointers checks that it is the very
        // same asset.
        EventManager::PlayTimelineAsset.Add([this](auto timeline) {
            EXPECT_EQ(timeline, beaker->timelineAsset);
            journal.push_back("timeline");
        });
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto id) {
            EXPECT_EQ(id, beaker->objectiveID);
            journal.push_back("objective");
        });

        auto& object = engine::GameObject::Create("SaltBeaker");
        object.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        zone = &object.AddComponent<framework::Cooldown>();
        beaker = &object.AddComponent<Besher>();
        // The light, particles and pourer start hidden, the formula starts at alpha 0 and the
        // highlight starts shown. Every one of them thus has to change visibly during a pour for
        // the checks to pass.
        beaker->lightObject = &Hidden("Light");
        beaker->particleSystemObject = &Hidden("Particles");
        beaker->fillerImage = &engine::GameObject::Create("Filler").AddComponent<engine::Image>();
        beaker->formulaBackground = &Transparent<engine::Image>("FormulaPanel");
        beaker->formulaText = &Transparent<engine::Text>("Formula");
        beaker->animatedContainer = &Hidden("Pourer");
        beaker->HighlightedContainer = &engine::GameObject::Create("Highlight");
        beaker->timelineAsset = std::make_shared<engine::TimelineAsset>();
        beaker->objectiveID = std::make_shared<framework::ObjectiveID>();

        container = &engine::GameObject::Create("SaltContainer");
        container->AddComponent<engine::SphereCollider>();
        container->AddComponent<framework::SolubleContainer>()._solubleName = SolubleName::Salt;
        container->AddComponent<framework::Draggable>();
        Step();
        // The press is called directly, so the container is being dragged without any pointer or
        // camera in the test.
        container->GetComponent<framework::Draggable>()->OnMouseDown();
        // The zone's content is set by hand in place of a physical overlap, which keeps the
        // filling time out of the tests' timings.
        zone->triggeredObject = container;
        // Whatever the press reported is dropped, so the expected journals begin with the pour
        // itself.
        journal.clear();
    }

    static engine::GameObject& Hidden(const char* name) {
        auto& object = engine::GameObject::Create(name);
        object.SetActive(false);
        return object;
    }
    // Serves both Image and Text. The colour is white with alpha 0, so a fade-in shows in the
    // alpha alone.
    template <class T>
    static T& Transparent(const char* name) {
        auto& graphic = engine::GameObject::Create(name).AddComponent<T>();
        graphic.SetColor({1, 1, 1, 0});
        return graphic;
    }
    // The angle from the identity has no sign: a tilt of -30 degrees reads as 30. The direction
    // has to be checked separately.
    float TiltDegrees() const {
        return engine::Quaternion::Angle(beaker->animatedContainer->transform().rotation(),
                                         engine::Quaternion::identity());
    }

    Besher* beaker = nullptr;
    framework::Cooldown* zone = nullptr;
    engine::GameObject* container = nullptr;
    Journal journal;
};

// Follows one pour along its timeline: the tilt ends at 1 s and the result comes 3.5 s later, at
// 4.5 s. The clock is stopped just before and just after each of these moments, so a shift either
// way fails.
TEST_F(BesherTest, APourLocksPickUpTiltsForASecondPlaysTheTimelineAndShowsTheResultAtFourAndAHalfSeconds) {
    beaker->OnFillierCompleted();
    EXPECT_EQ(journal, (Journal{"containers locked", "let go"})) << "out of the hand once pick-up is locked";
    EXPECT_FALSE(container->activeSelf());
    EXPECT_FALSE(container->GetComponent<engine::SphereCollider>()->enabled());
    EXPECT_TRUE(beaker->animatedContainer->activeSelf());
    Step();
    EXPECT_EQ(beaker->fillerImage->color().a, 0.0f) << "the fill image is cleared at once";

    // One frame plus 0.95 s is still short of the 1 s tilt; the next 0.1 s carries the clock past
    // its end.
    Advance(0.95);
    EXPECT_EQ(journal.size(), 2u) << "still tilting";
    Advance(0.1);
    EXPECT_NEAR(TiltDegrees(), 30, 0.01);
    EXPECT_EQ(journal.back(), "timeline");
    // A turn of -30 degrees about x raises the forward vector by sin 30 = 0.5. A turn of +30 would
    // pass the angle check above but give -0.5 here.
    EXPECT_GT(beaker->animatedContainer->transform().forward().y, 0.49f)
        << "tipped back about its own x axis";

    // The advances now add up to 0.95 + 0.1 + 3.35 = 4.4 s, and the next 0.15 s crosses 4.5 s.
    Advance(3.35);
    EXPECT_FALSE(beaker->particleSystemObject->activeSelf()) << "4.4 s after the fill";
    Advance(0.15);
    // Pick-up and camera are freed before the objective is reported, so a listener to the
    // objective finds the scene already unlocked.
    EXPECT_EQ(journal, (Journal{"containers locked", "let go", "timeline", "containers free", "camera drags",
                                "objective"}));
    EXPECT_TRUE(beaker->particleSystemObject->activeSelf());
    EXPECT_TRUE(beaker->lightObject->activeSelf());
    EXPECT_FALSE(beaker->animatedContainer->activeSelf());
    EXPECT_FALSE(beaker->HighlightedContainer->activeSelf());
    // At about 4.55 s the half-second fade has only just begun, so the alpha lies strictly between
    // 0 and 1. Another 0.5 s takes it past its end.
    EXPECT_GT(beaker->formulaText->color().a, 0.0f);
    EXPECT_LT(beaker->formulaText->color().a, 1.0f) << "fading in";
    Advance(0.5);
    EXPECT_EQ(beaker->formulaText->color().a, 1.0f);
    EXPECT_EQ(beaker->formulaBackground->color().a, 1.0f);
    // The extra second would let a repeated report show up as a seventh entry.
    Advance(1);
    EXPECT_EQ(journal.size(), 6u) << "the objective once";
}

// The optional parts given in SetUp are taken away again, except the particles. The objective
// comes last in a pour, so finding it at the end of the journal shows that no unset reference cut
// the result short.
TEST_F(BesherTest, ABeakerWithoutLightOrFormulaStillShowsItsParticlesAndReports) {
    beaker->lightObject = nullptr;
    beaker->formulaBackground = nullptr;
    beaker->formulaText = nullptr;
    beaker->HighlightedContainer = nullptr;
    beaker->OnFillierCompleted();
    Advance(4.6);
    EXPECT_TRUE(beaker->particleSystemObject->activeSelf());
    EXPECT_EQ(journal.back(), "objective");
}

TEST_F(BesherTest, AZoneFilledWithNoContainerWarnsAndNeverLocksPickUp) {
    zone->triggeredObject = nullptr;
    beaker->OnFillierCompleted();
    // Five seconds outlast a whole pour of 4.5 s, so the empty journal also rules out a step that
    // was merely delayed.
    Advance(5);
    EXPECT_EQ(journal, Journal{});
    EXPECT_FALSE(beaker->animatedContainer->activeSelf());
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "filled with no container in it"), 1u);
}

TEST_F(BesherTest, ADestroyedBeakerStopsEveryTweenOfTheScene) {
    auto& other = engine::GameObject::Create("Other");
    // This tween belongs to an unrelated object and lasts 10 s. It cannot have finished by itself
    // in the two frames before the check, so being inactive means it was stopped.
    const engine::Tweener move = engine::TweenMove(other.transform(), {5, 0, 0}, 10);
    beaker->OnFillierCompleted();
    Step();
    engine::Object::Destroy(beaker->gameObject());
    Step();
    EXPECT_FALSE(move.IsActive());
    Advance(5);
    // The two entries come from the moment of the pour. The timeline, due at 1 s, never follows
    // because the tilt and the waiting result ended with the beaker.
    EXPECT_EQ(journal, (Journal{"containers locked", "let go"})) << "nothing more of the pour";
}

// Three objects per list; `both` sits in the sugar and the salt lists.
class ConducntivityModelListActivatorTest : public lab::testing::LabTest {
  protected:
    // Each list begins with its own beaker because LockedLists looks only at the front object. The
    // shared object has to come after it, or the flags would mix two lists.
    void SetUp() override {
        LabTest::SetUp();
        lists = &engine::GameObject::Create("Lists").AddComponent<ConducntivityModelListActivator>();
        both = &engine::GameObject::Create("Both");
        lists->sugarRelevantObjects = {&engine::GameObject::Create("SugarBeaker"), both};
        lists->saltRelevantObjects = {&engine::GameObject::Create("SaltBeaker"), both};
        lists->HCLRelevantObjects = {&engine::GameObject::Create("AcidBeaker")};
        Step();
    }

    static bool Locked(const engine::Ref<engine::GameObject>& object) {
        return object->layer() == engine::LayerMask::NameToLayer("Locked");
    }
    // Which of sugar, salt and acid beakers are locked, as "sugar salt acid" flags.
    std::string LockedLists() const {
        // The flags are in the order sugar, salt, acid, so "L-L" means that only the salt list is
        // interactive.
        std::string flags;
        for (const auto* list :
             {&lists->sugarRelevantObjects, &lists->saltRelevantObjects, &lists->HCLRelevantObjects})
            flags += Locked(list->front()) ? 'L' : '-';
        return flags;
    }

    ConducntivityModelListActivator* lists = nullptr;
    engine::GameObject* both = nullptr;
};

TEST_F(ConducntivityModelListActivatorTest, ADraggedSolubleLeavesOnlyItsOwnListInteractiveUntilItIsLetGo) {
    struct Case {
        bool dragging;
        SolubleName soluble;
        const char* locked;
        bool bothLocked;
    };
    // The cases run in sequence on the same objects with no reset between them, so their order
    // matters. The unknown soluble 7 expects "LL-" because that is what the acid case before it
    // left behind.
    for (const Case& c :
         {Case{true, SolubleName::Suger, "-LL", true}, Case{false, SolubleName::Suger, "---", false},
          Case{true, SolubleName::Salt, "L-L", false}, Case{true, SolubleName::HCL, "LL-", true},
          Case{true, static_cast<SolubleName>(7), "LL-", true},
          Case{false, SolubleName::HCL, "---", false}}) {
        SCOPED_TRACE(std::string(c.dragging ? "dragging " : "letting go of ") +
                     std::to_string(static_cast<int>(c.soluble)));
        // The event goes through the bus rather than straight to the method, so the subscription
        // is tested too.
        EventManager::InvokeIsDraggingSolubleContainer(c.dragging, c.soluble);
        EXPECT_EQ(LockedLists(), c.locked);
        // Dragging sugar frees the shared object and then locks it with the salt list; dragging
        // salt does the reverse. Dragging acid locks it through both lists.
        EXPECT_EQ(Locked(both), c.bothLocked) << "the salt list is handled after the sugar one";
    }
}

TEST_F(ConducntivityModelListActivatorTest, ADisabledActivatorDoesNotListen) {
    lists->SetEnabled(false);
    // An activator still listening would give "L-L" for a dragged salt container, so "---" shows
    // that the event did not reach it.
    EventManager::InvokeIsDraggingSolubleContainer(true, SolubleName::Salt);
    EXPECT_EQ(LockedLists(), "---");
}

}  // namespace
}  // namespace lab::electricity_optics
