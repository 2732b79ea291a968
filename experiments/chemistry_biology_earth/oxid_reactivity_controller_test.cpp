/*
 * Runs the oxide sequence against a hand-built scene and checks which parts are on just before and
 * just after each change. Listeners on the quest, camera and sound events write into one shared
 * journal, so a test can check what was sent and in which order. The first test follows one oxide
 * through its timeline and then runs the other; the second repeats the sequence in each view mode
 * to see when the camera zone is reset.
 */
#include "experiments/chemistry_biology_earth/oxid_reactivity_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// Both oxides' parts as the scene gives them: shown ones (bowl, highlight) and hidden ones.
class OxidReactivityTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("Lesson");
        // The lesson object stays inactive until its fields are filled and the listeners are in
        // place.
        object.SetActive(false);
        oxides = &object.AddComponent<OxidReactivityController>();
        auto& sound = object.AddComponent<framework::AudioPlayerButton>();
        sound.audioClip = engine::AudioClip::Create("Stir", 2);
        sound.audioType = framework::TypeAudio::SFX;
        oxides->audioPlayerButton = &sound;
        oxides->dissolveMetalicOxidsID = std::make_shared<framework::ObjectiveID>();
        oxides->dissolveMetalicOxidsID->ID = "DissolveOxides";
        oxides->Na2OBowl = &Part("Na2OBowl", true);
        oxides->Na2OAnimator = &Spoon("Na2OSpoon");
        oxides->Na2OPowderParticle = &Particle("Na2OPowder");
        oxides->Na2OMolecularPariclesObject = &Part("Na2OMolecules", false);
        oxides->Na2oSpoonSpin = &Particle("Na2OStirring");
        oxides->na2oBesherHighlight = &Part("Na2OHighlight", true);
        oxides->na2oFlag = &Part("Na2OFlag", false);
        oxides->na2oPhDetector = &Part("Na2ODetector", false);
        oxides->na2oCameraCooldown =
            &GameObject::Create("Na2OCameraZone").AddComponent<framework::Cooldown>();
        oxides->MgOBowl = &Part("MgOBowl", true);
        oxides->MgOAnimator = &Spoon("MgOSpoon");
        oxides->MgOPowderParticle = &Particle("MgOPowder");
        oxides->MgOMolecularPariclesObject = &Part("MgOMolecules", false);
        oxides->MgOSpoonSpin = &Particle("MgOStirring");
        oxides->MgOBesherHighlight = &Part("MgOHighlight", true);
        oxides->mgoFlag = &Part("MgOFlag", false);
        oxides->mgoPhDetector = &Part("MgODetector", false);
        oxides->mgoCameraCooldown = &GameObject::Create("MgOCameraZone").AddComponent<framework::Cooldown>();
        // These listeners write one line of text per event into the same list, so the order
        // between different event hubs can be compared as well.
        framework::QuestEventManager::DoneObjectiveWithoutOrder.Add(
            [this](auto id) { journal.push_back("unordered " + id->ID); });
        framework::EventManager::cameraCanDrag.Add(
            [this](bool state) { journal.push_back(std::string("camera drag ") + (state ? "on" : "off")); });
        framework::AudioEventManager::StartSfxAudio.Add(
            [this](auto clip) { journal.push_back("sfx " + clip->name()); });
        object.SetActive(true);
        Step();
    }
    static GameObject& Part(const char* name, bool shown) {
        auto& object = GameObject::Create(name);
        object.SetActive(shown);
        return object;
    }
    // Stopped and cleared at creation, so a system found playing later was started by the
    // sequence.
    static engine::ParticleSystem& Particle(const char* name) {
        auto& p = Part(name, false).AddComponent<engine::ParticleSystem>();
        p.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        return p;
    }
    // The controller has the trigger but no transition that would use it up, so the trigger stays
    // set and the test can still read it after the call.
    static engine::Animator& Spoon(const char* name) {
        auto machine = std::make_shared<engine::AnimatorController>();
        machine->AddParameter("PowderDrop", engine::AnimatorControllerParameterType::Trigger);
        machine->baseLayer().AddState("Held");
        auto& spoon = Part(name, false).AddComponent<engine::Animator>();
        spoon.SetRuntimeAnimatorController(machine);
        return spoon;
    }
    // The plain overload wins for object references; the template takes component references and
    // goes through their object. Both read the object's own active flag.
    static bool On(const engine::Ref<GameObject>& part) { return part->activeSelf(); }
    template <class C>
    static bool On(const engine::Ref<C>& part) {
        return part->gameObject().activeSelf();
    }

    OxidReactivityController* oxides = nullptr;
    std::vector<std::string> journal;
};

TEST_F(OxidReactivityTest, TheSpoonThePowderAndTheStirringTakeFiveAndAHalfSecondsThenTheSolutionShows) {
    oxides->DoNa2ODissolve();
    // Checked without a step in between: the routine runs up to its first wait within the call
    // itself.
    EXPECT_FALSE(On(oxides->Na2OBowl));
    EXPECT_TRUE(On(oxides->Na2OAnimator));
    EXPECT_TRUE(oxides->Na2OAnimator->IsTriggerSet("PowderDrop"));
    EXPECT_FALSE(On(oxides->na2oBesherHighlight));
    // Each change is bracketed by 0.02 s on either side: this reaches 1.98 s, and the next advance
    // 2.02 s, around the powder's start at 2 s.
    Advance(1.98);
    EXPECT_FALSE(On(oxides->Na2OPowderParticle));
    Advance(0.04);
    EXPECT_TRUE(oxides->Na2OPowderParticle->isPlaying());
    // From 2.02 s to 3.48 s; the 0.04 s after it crosses 3.5 s, where powder gives way to
    // stirring.
    Advance(1.46);  // 3.48 s
    EXPECT_TRUE(On(oxides->Na2OAnimator));
    Advance(0.04);
    EXPECT_FALSE(On(oxides->Na2OAnimator));
    EXPECT_FALSE(On(oxides->Na2OPowderParticle));
    EXPECT_TRUE(oxides->Na2oSpoonSpin->isPlaying());
    // From 3.52 s to 5.48 s, just before the end, when neither the pH zone nor the objective may
    // have appeared.
    Advance(1.96);  // 5.48 s
    EXPECT_FALSE(On(oxides->na2oPhDetector));
    EXPECT_THAT(journal, ElementsAre("sfx Stir"));
    Advance(0.04);
    EXPECT_FALSE(On(oxides->Na2oSpoonSpin));
    EXPECT_TRUE(On(oxides->Na2OMolecularPariclesObject));
    EXPECT_TRUE(On(oxides->na2oFlag));
    EXPECT_TRUE(On(oxides->na2oPhDetector));
    EXPECT_THAT(journal, ElementsAre("sfx Stir", "unordered DissolveOxides"))
        << "the 3D view: no camera events";
    EXPECT_TRUE(On(oxides->MgOBowl)) << "the other oxide is untouched";
    EXPECT_FALSE(On(oxides->mgoPhDetector));

    // Emptied so that the next comparison holds only the second oxide's events.
    journal.clear();
    oxides->DoMgODissolve();
    // A little over the full 5.5 s, so the whole sequence has ended.
    Advance(5.6);
    EXPECT_TRUE(On(oxides->mgoPhDetector));
    EXPECT_THAT(journal, ElementsAre("sfx Stir", "unordered DissolveOxides")) << "the same objective again";
}

TEST_F(OxidReactivityTest, OnlyAnArViewEmptiesTheBeakersCameraZoneAndGivesCameraDraggingBack) {
    // Mode 0 is the 3D view and expects no reset; modes 1 to 3 are the AR views and expect one.
    const struct {
        int viewMode;
        bool reset;
    } views[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const auto& view : views) {
        framework::ChangeViewMode::viewMode = view.viewMode;
        auto* zone = oxides->mgoCameraCooldown.Get();
        // The zone is filled by hand in each round, because an earlier round may have emptied it.
        // Without this, an empty zone would prove nothing about the current view.
        zone->triggeredObject = &GameObject::Create("Carried");
        zone->isCoolingDown = true;
        journal.clear();
        oxides->DoMgODissolve();
        Advance(5.6);
        EXPECT_EQ(zone->triggeredObject == nullptr, view.reset) << "view " << view.viewMode;
        EXPECT_EQ(zone->isCoolingDown, !view.reset) << "view " << view.viewMode;
        // The journal also holds the sound and the objective, so the camera entry is searched for
        // instead of comparing the whole list.
        const bool dragOn = std::find(journal.begin(), journal.end(), "camera drag on") != journal.end();
        EXPECT_EQ(dragOn, view.reset) << "view " << view.viewMode;
    }
    // The view mode is static and outlives the test, so it is put back to the 3D view for the
    // tests that follow.
    framework::ChangeViewMode::viewMode = 0;
}

}  // namespace
}  // namespace lab::chemistry_biology_earth
