/*
 * Plays the heat-capacity experiment on a small scene and checks positions, parents, the holder's
 * drag and the order and time of what the controller announces. The fixture wires the scene while
 * the controller's object is inactive, then activates it. Tests act through the controller's
 * methods or by raising the framework's events, the countdown's end among them. They then advance
 * time to just before and just after a step is due and compare the scene and the journal.
 */
#include "experiments/mechanics_pressure_heat/heat_capacity_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run_testing.h"
#include "testing/lab_test.h"

namespace lab::mechanics_pressure_heat {
namespace {

using engine::GameObject;
using engine::Vector3;
using framework::AudioEventManager;
using framework::EventManager;

// Three pieces hanging at height 1, a holder with a drag and forks carrying three metal holders,
// three wax tops with their melting animations, the result panel and the three clips. Everything the
// controller tells the scene bus, the audio hub, the quest hub and its play channel is journalled.
class HeatCapacityControllerTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        auto& object = GameObject::Create("HeatCapacity");
        // Kept inactive until everything is wired, because Awake looks for the drag through
        // `handel` and would otherwise find none.
        object.SetActive(false);
        heat = &object.AddComponent<HeatCapacityController>();
        for (int i = 0; i < 3; ++i) {
            auto& piece = GameObject::Create("Piece" + std::to_string(i)).transform();
            piece.SetLocalPosition({static_cast<float>(i), 1, 0});
            pieces.push_back(&piece);
            heat->boilingMovableObjects.emplace_back(&piece);
        }
        auto& handle = GameObject::Create("Handle");
        drag = &handle.AddComponent<framework::Draggable>();
        heat->handel = &handle;
        forks = &GameObject::Create("Forks").transform();
        forks->SetParent(&handle.transform());
        for (int i = 0; i < 3; ++i) {
            auto& holder = GameObject::Create("Holder" + std::to_string(i)).transform();
            holder.SetParent(forks);
            // The height of 0.5 is what the drop onto the wax is measured from: 0.5 - 0.074 =
            // 0.426.
            holder.SetLocalPosition({static_cast<float>(i), 0.5f, 0});
            heat->metalHolders.emplace_back(&holder);
            auto& top = GameObject::Create("WaxTop" + std::to_string(i)).transform();
            // The tops stand away from the holders and are turned by 30 degrees, so a change of
            // parent that did not keep the world position would show.
            top.SetPosition({static_cast<float>(i), -1, 2});
            top.SetLocalEulerAngles({0, 30, 0});
            heat->vaxTops.emplace_back(&top);
            auto& wax = testing::StageAnimator("Wax" + std::to_string(i), {});
            // Off at first, so a test can tell when the controller starts the melting.
            wax.SetEnabled(false);
            heat->animators.emplace_back(&wax);
        }
        heat->forksParent = forks;
        panel = &GameObject::Create("DownPanel").AddComponent<engine::CanvasGroup>();
        panel->SetAlpha(0);
        heat->downPanel = panel;
        heat->dropMetalsQuestID = objective;
        heat->setPlayButtonActiveEvent = journal.Channel("play");
        heat->_audioClipList = {fire, lowering, melting};
        AudioEventManager::StartSfxAudioLoop.Add([this](auto clip, std::string name, float volume) {
            journal.Note("loop " + Name(clip) + " as " + name + " at " + engine::ToString(volume));
        });
        AudioEventManager::StartSfxAudio.Add([this](auto clip) { journal.Note("sfx " + Name(clip)); });
        EventManager::cameraCanDrag.Add(
            [this](bool state) { journal.Note(std::string("camera drag ") + (state ? "true" : "false")); });
        EventManager::ActivateTimer.Add([this] { journal.Note("countdown"); });
        framework::QuestEventManager::DoneTheQuestObjective.Add(
            [this](auto id) { journal.Note(id == objective ? "objective" : "another objective"); });
        // Journal times count from this call. It comes before the activation so that the fire loop
        // of the first frame is recorded.
        journal.Start();
        object.SetActive(true);
        Step();
    }

    std::string Name(const std::shared_ptr<engine::AudioClip>& clip) const {
        if (clip == fire) return "fire";
        if (clip == lowering) return "lowering";
        // Any other clip, a null one included, is written as "?" and so fails the comparison of
        // lines.
        if (clip == melting) return "melting";
        return "?";
    }

    float Height(int piece) const { return pieces[piece]->localPosition().y; }

    // Play, the way down, the countdown (raised here) and the way up: the holder is draggable again.
    void HeatThePieces() {
        // Each wait is 3.1 s, just over the 3 s move. A time-up raised sooner would be ignored,
        // since the pieces would not yet count as being in the water.
        heat->PlaceObjectsInWater();
        Advance(3.1);
        EventManager::InvokeTimeIsUp();
        Advance(3.1);
    }

    HeatCapacityController* heat = nullptr;
    framework::Draggable* drag = nullptr;
    engine::Transform* forks = nullptr;
    engine::CanvasGroup* panel = nullptr;
    std::vector<engine::Transform*> pieces;
    testing::ChannelJournal journal;
    std::shared_ptr<framework::ObjectiveID> objective = std::make_shared<framework::ObjectiveID>();
    std::shared_ptr<engine::AudioClip> fire = std::make_shared<engine::AudioClip>();
    std::shared_ptr<engine::AudioClip> lowering = std::make_shared<engine::AudioClip>();
    std::shared_ptr<engine::AudioClip> melting = std::make_shared<engine::AudioClip>();
};

TEST_F(HeatCapacityControllerTest, TheFireSoundsAtOnceAndTheCameraLocksASecondLaterWithTheHolderUndraggable) {
    EXPECT_FALSE(drag->enabled());
    // A journal line is the time, a space and the message. The one-second delay begins with the
    // first frame at 0.01, so the camera lock is due at 1.01: absent at 1.0, present at 1.02.
    EXPECT_EQ(journal.lines, std::vector<std::string>{"0.01 loop fire as fire at 1"});
    journal.AdvanceTo(1.0);
    EXPECT_EQ(journal.lines.size(), 1u);
    journal.AdvanceTo(1.02);
    EXPECT_EQ(journal.lines.back(), "1.01 camera drag false");
    EXPECT_EQ(journal.lines.size(), 2u);
}

TEST_F(HeatCapacityControllerTest, PlayLowersThePiecesForTheCountdownAndTimeUpBringsThemUpDraggable) {
    Advance(1);
    engine::Transform& foreign = GameObject::Create("Foreign").transform();
    // Belongs to no part of the experiment; it shows that play stops tweens across the whole
    // scene.
    engine::TweenLocalMoveX(foreign, 10, 2);
    Advance(1);
    journal.Start();
    heat->PlaceObjectsInWater();
    EXPECT_TRUE(heat->IsLowering());
    Advance(0.5);
    // Stopped half way through its 2 s, it stands at 7.5 of 10 because the move eases out: 1 - 0.5
    // × 0.5 = 0.75. It would read 10 if it had been completed or left to run.
    EXPECT_NEAR(foreign.localPosition().x, 7.5f, 0.01f) << "a foreign tween is frozen, not completed";
    // Read just before and just after the 3 s mark: the height must still be above 0.67 at the
    // first reading and equal to it at the second.
    journal.AdvanceTo(2.95);
    EXPECT_GT(Height(0), 1 - HeatCapacityController::kWaterDepth);
    EXPECT_FALSE(heat->objectsAreInWater);
    journal.AdvanceTo(3.02);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Height(i), 1 - HeatCapacityController::kWaterDepth) << i;
    EXPECT_TRUE(heat->objectsAreInWater);
    EXPECT_FALSE(drag->enabled());
    EXPECT_NEAR(foreign.localPosition().x, 7.5f, 0.01f);

    journal.Start();
    EventManager::InvokeTimeIsUp();
    journal.AdvanceTo(2.95);
    EXPECT_FALSE(drag->enabled()) << "not before the pieces are up";
    journal.AdvanceTo(3.02);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Height(i), 1) << i;
    EXPECT_FALSE(heat->objectsAreInWater);
    EXPECT_TRUE(drag->enabled());
    // A single line means that the way up plays no sound and sends nothing to the play button. The
    // first five characters are the time, such as "3.00 ", and are cut off before comparing.
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0].substr(5), "camera drag true");
}

TEST_F(HeatCapacityControllerTest, ThePressHidesPlayAndStartsTheCountdownWhenTheLastPieceArrives) {
    // Lets the camera lock at about 1 s pass first, so that it does not appear among the three
    // lines expected below.
    Advance(1.1);
    journal.Start();
    heat->PlaceObjectsInWater();
    journal.AdvanceTo(3.05);
    ASSERT_EQ(journal.lines.size(), 3u);
    EXPECT_EQ(journal.lines[0], "0.00 sfx lowering");
    EXPECT_EQ(journal.lines[1], "0.00 play false");
    // The countdown belongs to the arrival, not to the press, so its time is the 3 s of the move,
    // give or take about a frame.
    EXPECT_NEAR(std::stod(journal.lines[2]), 3.0, 0.015);
    EXPECT_EQ(journal.lines[2].substr(5), "countdown");
}

TEST_F(HeatCapacityControllerTest, SecondPressesAndEarlyTimeUpsChangeNothing) {
    heat->PlaceObjectsInWater();
    Advance(1.5);
    // Pressed half way, when the pieces are about 0.75 × 0.33 = 0.25 deep. If it were accepted, a
    // further full move from there would end at about 0.58.
    heat->PlaceObjectsInWater();
    Advance(1.6);
    EXPECT_FLOAT_EQ(Height(0), 1 - HeatCapacityController::kWaterDepth) << "one move deep, not deeper";
    heat->PlaceObjectsInWater();
    Advance(3.1);
    EXPECT_FLOAT_EQ(Height(0), 1 - HeatCapacityController::kWaterDepth) << "in the water, play does nothing";

    EventManager::InvokeTimeIsUp();
    Advance(3.1);
    // The pieces are up by now. Another rise would take them from 1 to 1.33.
    EventManager::InvokeTimeIsUp();
    Advance(3.1);
    EXPECT_FLOAT_EQ(Height(0), 1) << "a time-up out of the water does nothing";
}

TEST_F(HeatCapacityControllerTest, AnAugmentedRealityViewKeepsTheHolderUndraggable) {
    // `raise` is the hub's function that reports the view, and `draggable` is expected both of the
    // holder after a full heating and of the controller's flag.
    struct Case {
        const char* why;
        void (*raise)(bool);
        bool value;
        bool draggable;
    };
    const Case cases[] = {
        {"marker or markerless view", EventManager::InvokeIsARMode, true, false},
        {"cube view", EventManager::InvokeIsCubeARMode, true, false},
        {"a false report changes nothing", EventManager::InvokeIsARMode, false, true},
        {"a false cube report changes nothing", EventManager::InvokeIsCubeARMode, false, true},
    };
    for (const Case& c : cases) {
        // A true report only ever clears the flag, so it is set again for the next case. The
        // pieces are back at height 1 after each heating, which lets one scene serve all four.
        heat->draggableEnable = true;
        c.raise(c.value);
        HeatThePieces();
        EXPECT_EQ(drag->enabled(), c.draggable) << c.why;
        EXPECT_EQ(heat->draggableEnable, c.draggable) << c.why;
        // The drag switches itself off in the views; put it back for the next case.
        drag->SetEnabled(false);
    }
}

TEST_F(HeatCapacityControllerTest, TheSnapTurnsTheForksSetsThePiecesOnTheWaxAndReportsNineSecondsLater) {
    HeatThePieces();
    journal.Start();
    EventManager::InvokeObjectSnapped(true);
    // Counted from the snap: the drop ends at 0.5 s, the turn and the change of parent come at 2
    // s, the panel starts to fade at 8 s and the report follows at 9 s.
    journal.AdvanceTo(0.51);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(heat->metalHolders[i]->localPosition().y, 0.5f - HeatCapacityController::kWaxDepth);
    // The drop alone does not change the parent; the holders stay on the forks until the turn is
    // over.
    EXPECT_EQ(heat->metalHolders[0]->parent(), forks);
    journal.AdvanceTo(1.99);
    EXPECT_FALSE(heat->animators[0]->enabled());
    journal.AdvanceTo(2.02);
    const Vector3 turn = forks->localEulerAngles();
    EXPECT_NEAR(turn.x, 0, 1e-3f);
    EXPECT_NEAR(turn.y, 0, 1e-3f);
    EXPECT_NEAR(turn.z, 90, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        engine::Transform& holder = *heat->metalHolders[i];
        EXPECT_EQ(holder.parent(), heat->vaxTops[i].Get()) << i;
        // Where the turn and the drop left it, which the same turn of the forks gives.
        const Vector3 expected = forks->TransformPoint({static_cast<float>(i), 0.5f - 0.074f, 0});
        EXPECT_NEAR((holder.position() - expected).magnitude(), 0, 1e-4f) << i;
        EXPECT_TRUE(heat->animators[i]->enabled()) << i;
    }
    // Lifting one wax top by 1 must lift its holder by the same amount, from the height that local
    // y = 0.426 has on the turned forks.
    heat->vaxTops[1]->SetPosition(heat->vaxTops[1]->position() + Vector3(0, 1, 0));
    EXPECT_NEAR(heat->metalHolders[1]->position().y, forks->TransformPoint({1, 0.426f, 0}).y + 1, 1e-4f)
        << "a piece follows its wax block";
    ASSERT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(journal.lines[0].substr(5), "sfx melting");

    journal.AdvanceTo(8.0);
    EXPECT_FLOAT_EQ(panel->alpha(), 0) << "the panel waits 6 s after the turn";
    journal.AdvanceTo(8.5);
    // Half way through the fade the alpha is about 0.75 and not 0.5, because the fade eases out
    // too.
    EXPECT_NEAR(panel->alpha(), 0.75f, 0.05f);
    journal.AdvanceTo(8.97);
    EXPECT_EQ(journal.lines.size(), 1u);
    journal.AdvanceTo(9.03);
    EXPECT_FLOAT_EQ(panel->alpha(), 1);
    ASSERT_EQ(journal.lines.size(), 2u);
    EXPECT_NEAR(std::stod(journal.lines[1]), 9.0, 0.025);
    EXPECT_EQ(journal.lines[1].substr(5), "objective");
}

TEST_F(HeatCapacityControllerTest, AFalseSnapOnlyStopsTheTweens) {
    heat->PlaceObjectsInWater();
    Advance(1);
    const float depth = Height(0);
    EventManager::InvokeObjectSnapped(false);
    // Longer than the 9 s that a true snap needs to its end, so a panel that is still hidden shows
    // that no sequence was started.
    Advance(10);
    EXPECT_FLOAT_EQ(Height(0), depth);
    EXPECT_FLOAT_EQ(panel->alpha(), 0);
    EXPECT_EQ(heat->metalHolders[0]->parent(), forks);
}

TEST_F(HeatCapacityControllerTest, WhatTheSceneLeftOutIsPassedOver) {
    heat->_audioClipList = {fire};
    // Cleared after Awake has found it, so the drag exists in the scene but the controller can no
    // longer reach it.
    heat->handelDraggable = nullptr;
    // Leaves two holders for three wax tops; only the first two are paired.
    heat->metalHolders.pop_back();
    heat->forksParent = nullptr;
    heat->downPanel = nullptr;
    journal.Start();
    HeatThePieces();
    EXPECT_FALSE(drag->enabled()) << "a holder without its drag is not switched";
    EventManager::InvokeObjectSnapped(true);
    // Just past the 2 s callback. With a panel the report would need 7 s more.
    Advance(2.05);
    EXPECT_EQ(heat->metalHolders[0]->parent(), heat->vaxTops[0].Get());
    EXPECT_EQ(heat->metalHolders[1]->parent(), heat->vaxTops[1].Get());
    // The third wax starts melting although it has no holder, since the animators are not counted
    // against the pairs.
    EXPECT_TRUE(heat->animators[2]->enabled());
    EXPECT_EQ(journal.lines.back().substr(5), "objective")
        << "with no panel to fade the report comes at once";
}

TEST_F(HeatCapacityControllerTest, ADisabledControllerHearsNoSceneEvent) {
    heat->PlaceObjectsInWater();
    Advance(3.1);
    // Disabling removes the event handlers but leaves objectsAreInWater set, so the time-up after
    // enabling again still brings the pieces up.
    heat->SetEnabled(false);
    EventManager::InvokeTimeIsUp();
    EventManager::InvokeIsARMode(true);
    Advance(3.1);
    EXPECT_FLOAT_EQ(Height(0), 1 - HeatCapacityController::kWaterDepth);
    // The view report raised while the controller was disabled is not made up for later, so the
    // holder may still be freed.
    EXPECT_TRUE(heat->draggableEnable);
    heat->SetEnabled(true);
    EventManager::InvokeTimeIsUp();
    Advance(3.1);
    EXPECT_FLOAT_EQ(Height(0), 1);
}

}  // namespace
}  // namespace lab::mechanics_pressure_heat
