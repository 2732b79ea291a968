/*
 * Drives AirOxygenController through its public methods, as the scene's match, candle and cap
 * would, and checks what becomes visible, playable or clickable. The fixture builds the props as
 * bare objects and turns what the controller sends to the objective, camera and sound hubs into
 * strings in one journal, so a test can compare content and order together. Time moves only when a
 * test steps or advances it, and the cap test looks just before and just after each expected
 * moment. Each test starts from a controller that has started but received no call yet.
 */
#include "experiments/chemistry_biology_earth/air_oxygen_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "testing/lab_test.h"

namespace lab::chemistry_biology_earth::EighthGrade {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;

class AirOxygenControllerTest : public testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& bench = GameObject::Create("Bench");
        // The bench stays inactive while its fields are filled in, so the controller does not
        // start with empty references; it is activated and stepped once at the end of SetUp.
        bench.SetActive(false);
        c = &bench.AddComponent<AirOxygenController>();
        c->_matchFireParticle = Particle("MatchFire");
        c->_matchSparkParticle = Particle("MatchSpark");
        c->_candleFireParticle = Particle("CandleFire");
        auto& match = GameObject::Create("Match");
        c->_matchDraggable = &match.AddComponent<framework::Draggable>();
        c->_matchMeshObject = &GameObject::Create("Body", match);
        auto& cap = GameObject::Create("Cap");
        cap.transform().SetLocalPosition({0, 2, 0});
        capVolume = &cap.AddComponent<engine::BoxCollider>();
        c->_cap = &cap;
        c->_capClickableObject = &cap.AddComponent<framework::ClickableObject>();
        c->_capClickableObject->maximumClickCount = 1;
        // The cap stands at y = 2 and its animation starts at y = 1, so a height between the two
        // means that it is still being lowered.
        c->_capAnimationStartPos = Vector3(0, 1, 0);
        animation = &GameObject::Create("Jar").AddComponent<engine::Animator>();
        // Switched off here so that the cap test can tell when the sequence enables it.
        animation->SetEnabled(false);
        c->_airOxygenAnimation = animation;
        c->_matchSFX = engine::AudioClip::Create("Strike", 1);
        c->_meter = &Hidden("Meter");
        c->_finalHeightFlag = &Hidden("HeightFlag");
        c->_oxygenPercentageFlag = &Hidden("PercentageFlag");
        c->_lightUpCandleObjectiveSO = Objective("LightUpCandle");
        c->_moveCapObjectiveSO = Objective("MoveCap");
        // The delay is written into the entry, so "MoveCap after 1" checks the delay handed to the
        // hub, not time that has passed in the test.
        framework::QuestEventManager::DoneTheObjectiveWithDelay.Add([this](auto id, float delay) {
            journal.push_back(id->ID + " after " + engine::ToString(delay));
        });
        framework::EventManager::cameraCanDrag.Add(
            [this](bool state) { journal.push_back(std::string("camera drag ") + (state ? "on" : "off")); });
        framework::AudioEventManager::StartSfxAudio.Add(
            [this](auto clip) { journal.push_back("sfx " + clip->name()); });
        bench.SetActive(true);
        Step();
    }

    // Leaves the system stopped, emptied and on an inactive object, so a later isPlaying or active
    // object must come from the controller.
    static engine::ParticleSystem* Particle(const char* name) {
        auto& object = GameObject::Create(name);
        auto& p = object.AddComponent<engine::ParticleSystem>();
        p.Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        object.SetActive(false);
        return &p;
    }
    // The meter and the flags start at zero scale and are revealed by growing, so their scale
    // tells how far a reveal has come.
    static GameObject& Hidden(const char* name) {
        auto& object = GameObject::Create(name);
        object.transform().SetLocalScale(Vector3::zero());
        return object;
    }
    static std::shared_ptr<framework::ObjectiveID> Objective(const char* id) {
        auto objective = std::make_shared<framework::ObjectiveID>();
        objective->ID = id;
        return objective;
    }
    // Reads x alone and takes it for the whole scale, which is enough to tell hidden (0), growing
    // and full (1) apart.
    static float ScaleOf(const engine::Ref<GameObject>& object) { return object->transform().localScale().x; }

    AirOxygenController* c = nullptr;
    engine::BoxCollider* capVolume = nullptr;
    engine::Animator* animation = nullptr;
    std::vector<std::string> journal;
};

TEST_F(AirOxygenControllerTest, TheCapAnswersOnlyOnceTheMatchIsPutAway) {
    EXPECT_TRUE(c->_capClickableObject->isUnclickable);
    EXPECT_FALSE(capVolume->enabled());
    c->_capClickableObject->Click();
    EXPECT_EQ(c->_capClickableObject->currentClickCount, 0);

    // Set by hand to stand for a match that is still held when it is put away.
    c->_matchDraggable->isDragging = true;
    c->ResetMatchPosAndInteraction();
    EXPECT_FALSE(c->_matchDraggable->isDragging) << "dropped as a release would";
    EXPECT_FALSE(c->_matchDraggable->enabled());
    EXPECT_EQ(c->_matchMeshObject->layer(), engine::LayerMask::NameToLayer("Locked"));
    EXPECT_FALSE(c->_capClickableObject->isUnclickable);
    EXPECT_TRUE(capVolume->enabled());
    // An exact match of the whole journal: putting the match away hands dragging back to the
    // camera, and neither plays a sound nor reports an objective.
    EXPECT_THAT(journal, ElementsAre("camera drag on"));
}

TEST_F(AirOxygenControllerTest, TheMatchIsStruckAndPutOutAndLightsTheCandle) {
    c->LightUpMatch();
    EXPECT_TRUE(c->_matchSparkParticle->gameObject().activeSelf());
    EXPECT_TRUE(c->_matchSparkParticle->isPlaying());
    EXPECT_TRUE(c->_matchFireParticle->isPlaying());
    // Gives the flame a few frames to emit, so that the zero particle count after PutOutMatch
    // means cleared and not never filled.
    Step(5);
    c->LightUpCandle();
    EXPECT_TRUE(c->_candleFireParticle->isPlaying());
    c->PutOutMatch();
    EXPECT_FALSE(c->_matchFireParticle->isEmitting());
    EXPECT_EQ(c->_matchFireParticle->particleCount(), 0);
    EXPECT_FALSE(c->_matchFireParticle->gameObject().activeSelf());
    EXPECT_TRUE(c->_candleFireParticle->isPlaying()) << "the candle burns on";
    // Striking plays the sound, lighting the candle reports with no delay, and putting the match
    // out adds no entry.
    EXPECT_THAT(journal, ElementsAre("sfx Strike", "LightUpCandle after 0"));
}

TEST_F(AirOxygenControllerTest, TheCapSequenceShowsTheMeterThenTheFlagsAndReportsOnce) {
    c->MoveCapAndPlayAnimation();
    // The cap takes 1 s to come down: at 0.98 s it is still moving, and at 1.02 s it is in place
    // and the meter has just begun to grow.
    Advance(0.98);
    EXPECT_TRUE(c->_cap->activeSelf());
    EXPECT_FALSE(animation->enabled());
    EXPECT_GT(c->_cap->transform().localPosition().y, 1.0f);
    Advance(0.04);
    EXPECT_FALSE(c->_cap->activeSelf()) << "in place and put away";
    EXPECT_EQ(c->_cap->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_TRUE(animation->enabled());
    EXPECT_LT(ScaleOf(c->_meter), 0.2f);
    Advance(1.0);
    EXPECT_FLOAT_EQ(ScaleOf(c->_meter), 1.0f);

    // The flags wait 9.5 s after the cap's 1 s, so the first is due at 10.5 s: still at zero scale
    // at 10.46 s, rising at 10.52 s.
    Advance(8.44);  // 10.46 s after the click
    EXPECT_FLOAT_EQ(ScaleOf(c->_finalHeightFlag), 0.0f);
    EXPECT_TRUE(journal.empty());
    Advance(0.06);
    EXPECT_GT(ScaleOf(c->_finalHeightFlag), 0.0f);
    EXPECT_THAT(journal, ElementsAre("MoveCap after 1"));
    // The second flag is due 1 s after the first, at 11.5 s, so it is checked at 11.47 s and again
    // at 11.53 s.
    Advance(0.95);  // 11.47 s
    EXPECT_FLOAT_EQ(ScaleOf(c->_oxygenPercentageFlag), 0.0f) << "waits for the first flag";
    Advance(0.06);
    EXPECT_FLOAT_EQ(ScaleOf(c->_finalHeightFlag), 1.0f);
    EXPECT_GT(ScaleOf(c->_oxygenPercentageFlag), 0.0f);
    Advance(0.7);
    EXPECT_FLOAT_EQ(ScaleOf(c->_oxygenPercentageFlag), 1.0f);
    EXPECT_THAT(journal, ElementsAre("MoveCap after 1"));
}

}  // namespace
}  // namespace lab::chemistry_biology_earth::EighthGrade
