// The fixture of the scene tests: an experiment scene downloaded from the content server and opened
// by its key as the student gets it, driven with taps, slides and pointer drags, its quest read back.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input_simulator.h"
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
};

}  // namespace lab::testing
