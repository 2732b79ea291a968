// The fixture of the scene tests: an experiment scene downloaded from the content server and opened
// by its key as the student gets it, driven with taps, slides and pointer drags, its quest read back.
// An object can also be picked up with the pointer and carried in the camera's depth plane, a few
// frames at a time, so that the zones and volumes on its way see it pass, then let go.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input_simulator.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_driver.h"
#include "experiment_framework/quest/quest_manager.h"
#include "testing/lab_test.h"

namespace lab::testing {

class ExperimentSceneTest : public lab::testing::LabTest {
  protected:
    void Open(std::string_view key) {
        SetupLayer();
        ASSERT_TRUE(LoadContentScene(key));
        // The quest makes its first objective current shortly after the scene starts.
        Advance(0.2);
        quest = engine::FindObjectOfType<framework::QuestManager>();
        ASSERT_NE(quest, nullptr);
    }

    static void Tap(std::string_view target) {
        const auto result = engine::UiDriver::Click(target);
        ASSERT_TRUE(result.ok) << target << ": " << result.reason;
        Step();
    }

    static void Slide(std::string_view target, float value) {
        const auto result = engine::UiDriver::SetValue(target, value);
        ASSERT_TRUE(result.ok) << target << ": " << result.reason;
        Step();
    }

    // Whether the element is there and active in the hierarchy.
    static bool Shown(std::string_view target) {
        auto* object = engine::UiDriver::Find(target);
        return object != nullptr && object->activeInHierarchy();
    }

    // Presses on the object, moves the pointer by (dx, dy) pixels over three frames and lets go. A
    // student can only press what the screen shows, so an object off screen or behind the camera
    // fails the test instead of taking a press no finger could give.
    static void Drag(const engine::Transform& object, float dx, float dy) {
        const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(object.position());
        ASSERT_TRUE(at.z > 0 && at.x >= 0 && at.y >= 0 && at.x < engine::Screen::width() &&
                    at.y < engine::Screen::height())
            << object.gameObject().name() << " is off screen at (" << at.x << ", " << at.y << ", " << at.z
            << ")";
        engine::InputSimulator::MoveMouse({at.x, at.y});
        engine::InputSimulator::PressMouseButton();
        Step();
        engine::InputSimulator::MoveMouse({at.x + dx, at.y + dy});
        Step(3);
        engine::InputSimulator::ReleaseMouseButton();
        Step();
    }

    // Presses on the object where it shows on screen.
    void PickUp(const engine::Transform& object) {
        const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(object.position());
        _pointer = {at.x, at.y};
        engine::InputSimulator::MoveMouse(_pointer);
        engine::InputSimulator::PressMouseButton();
        Step();
    }

    // Moves the held pointer over the world point, in `frames` even steps of a frame each.
    void SlideTo(engine::Vector3 world, int frames = 10) {
        const engine::Vector3 to = engine::Camera::main()->WorldToScreenPoint(world);
        const engine::Vector2 from = _pointer;
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            _pointer = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
            engine::InputSimulator::MoveMouse(_pointer);
            Step();
        }
    }

    // Picks the object up and carries it over the world point, still held.
    void DragTo(const engine::Transform& object, engine::Vector3 world, int frames = 10) {
        PickUp(object);
        SlideTo(world, frames);
    }

    static void LetGo() {
        engine::InputSimulator::ReleaseMouseButton();
        Step();
    }

    int DoneObjectives() const {
        int done = 0;
        for (const auto& objective : quest->quest->Objectives) done += objective->IsDone ? 1 : 0;
        return done;
    }

    void ExpectMissionPanel() {
        EXPECT_TRUE(quest->isCompleted);
        ASSERT_TRUE(RunUntil([] { return Shown("Canvas/QuestCompletePanel"); }))
            << engine::UiDriver::Snapshot();
        EXPECT_EQ(engine::UiDriver::GetText("Canvas/QuestCompletePanel/Content/ModeText"),
                  "مأموریت انجام شد");
    }

    framework::QuestManager* quest = nullptr;

  private:
    engine::Vector2 _pointer;
};

}  // namespace lab::testing
