// The fixture both electroscopes' tests share: a fresh electroscope (electroscope_testing.h) per
// case, seeded, with its approach objective counted, rods that go with it, and readings of the
// blade and the electrons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/random.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/electricity_optics/electroscope_testing.h"
#include "testing/lab_test.h"

namespace lab::electricity_optics::testing {

template <class T>
class ElectroscopeTest : public lab::testing::LabTest {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        framework::QuestEventManager::DoneTheQuestObjective.Add([this](auto) { ++reports; });
        Fresh();
    }

    // A new electroscope in place of the last one (and its rods), not started yet.
    void Fresh() {
        if (parts.root != nullptr) engine::Object::Destroy(*parts.root);
        for (auto* rod : rods) engine::Object::Destroy(rod->gameObject());
        rods.clear();
        Step();
        engine::Random::InitState(7);
        reports = 0;
        scope = &BuildElectroscope<T>(parts);
        scope->_moveBarsToElectroscopeObjectiveID = std::make_shared<framework::ObjectiveID>();
        Prepare(*scope);
    }
    virtual void Prepare(T& electroscope) { (void)electroscope; }

    // Starts it with `movers` and runs one frame.
    void Start(std::vector<MoverSettings> movers) {
        scope->movers = std::move(movers);
        parts.root->SetActive(true);
        Step();
    }

    engine::Transform& Rod(const char* name, engine::Vector3 at, bool bare = false) {
        return *rods.emplace_back(&testing::Rod(name, at, bare));
    }

    int Count(const std::function<bool(const ElectronLogic&)>& which) const {
        return static_cast<int>(std::count_if(scope->electrons.begin(), scope->electrons.end(), which));
    }
    static bool Sent(const ElectronLogic& el) { return el.targetProgress == el.altProgress; }

    // The disk's centre is at (0, 1, 0): a bare rod `d` above its top face is `d` from the disk.
    static engine::Vector3 Above(float d, float thickness = 0.1f) { return {0, 1 + thickness / 2 + d, 0}; }
    float BladeDegrees() const {
        const float z = parts.blade->localEulerAngles().z;
        return z > 180 ? 360 - z : -z;
    }

    ElectroscopeParts parts;
    T* scope = nullptr;
    std::vector<engine::Transform*> rods;
    int reports = 0;
};

}  // namespace lab::electricity_optics::testing
