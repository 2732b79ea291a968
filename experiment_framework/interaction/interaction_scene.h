// The fixture of the interaction tests: a small physics scene from a document under testdata/, its
// objects found by name, and the pointer driven at world points through the main camera.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/input/input_simulator.h"
#include "engine/render/camera.h"
#include "engine/serial/scene_document.h"
#include "testing/lab_test.h"

namespace lab::framework {

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class InteractionTest : public testing::LabTest {
  protected:
    // Builds testdata/<name>.json into the active scene, replacing what an earlier Load built, and
    // runs one frame so every component has started.
    void Load(std::string_view name) {
        for (auto& root : _roots)
            if (auto* o = root.Get()) engine::Object::DestroyImmediate(*o);
        std::ifstream file(engine::testing::SourceDir() / "experiment_framework/interaction/testdata" /
                           (std::string(name) + ".json"));
        ASSERT_TRUE(file) << name << ": no such scene document";
        _roots.clear();
        for (auto* root : engine::SceneDocument::Build(engine::Json::parse(file), name,
                                                       engine::SceneManager::GetActiveScene()))
            _roots.emplace_back(root);
        Step();
    }

    // A built object by name, inactive ones too.
    static engine::GameObject& Named(std::string_view name) {
        for (auto* t : engine::FindObjectsOfType<engine::Transform>(true))
            if (t->gameObject().name() == name) return t->gameObject();
        throw std::logic_error("no object named " + std::string(name));
    }
    template <class T>
    static T& Get(std::string_view name) {
        auto* c = Named(name).GetComponent<T>();
        if (c == nullptr) throw std::logic_error(std::string(name) + " has no such component");
        return *c;
    }

    static engine::Vector2 ScreenOf(engine::Vector3 world) {
        const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The pointer goes to where the camera shows `world`, pressed, held or released there; each
    // runs frames enough for a fixed step to see the result.
    static void PressAt(engine::Vector3 world) {
        engine::InputSimulator::MoveMouse(ScreenOf(world));
        engine::InputSimulator::PressMouseButton(0);
        Step(3);
    }
    static void MoveTo(engine::Vector3 world) {
        engine::InputSimulator::MoveMouse(ScreenOf(world));
        Step(3);
    }
    static void Release() {
        engine::InputSimulator::ReleaseMouseButton(0);
        Step(3);
    }

  private:
    std::vector<engine::Ref<engine::GameObject>> _roots;
};

}  // namespace lab::framework
