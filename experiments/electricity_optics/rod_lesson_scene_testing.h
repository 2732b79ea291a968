// The scene-test fixture of the rubbing lessons: a rod picked up with the pointer and carried in
// the camera's depth plane, a few frames at a time, so that the zones and volumes on its way see
// it pass, then let go.
#pragma once

#include "engine/core/transform.h"
#include "engine/input/input_simulator.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "experiments/common/experiment_scene_testing.h"

namespace lab::electricity_optics::testing {

class RodLessonSceneTest : public lab::testing::ExperimentSceneTest {
  protected:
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

  private:
    engine::Vector2 _pointer;
};

}  // namespace lab::electricity_optics::testing
