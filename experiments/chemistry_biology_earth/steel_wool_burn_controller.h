// Steel wool and a battery: wherever the battery's tip touches the wool a glowing mark grows on
// the wool's surface and sparks fly there. The wool keeps a ring of the last 32 marks (world point
// and start time), which its shader draws, each growing from its own start.
//
// Rules it keeps:
// - A point close to the last accepted one (under 0.4 of the burn radius) within 0.3 s of it is
//   dropped, so a battery held still adds no marks; once 32 exist the oldest slot is overwritten.
// - Every wool material gets the whole ring and the count with each accepted point, and nothing
//   before the first one.
// - While the battery touches, the burn objective is reported on and on (the quest takes it once
//   it is current), but with at most one delayed report pending at a time.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth {

class SteelWoolBurnController : public engine::Component {
  public:
    static constexpr int MAX_BURNS = 32;
    static constexpr float kEmptySlot = -10000.0f;

    engine::Ref<engine::Renderer> steelRenderer;
    engine::Ref<engine::ParticleSystem> burnParticles;
    std::vector<std::shared_ptr<engine::Material>> mats;
    std::array<engine::Vector4, MAX_BURNS> burnData;
    int activeBurns = 0;
    int currentIndex = 0;
    float lastAddedTime = 0.0f;
    engine::Vector3 lastAddedPoint;
    float cachedMaxRadius = 0.15f;

    SteelWoolBurnController();

    void AddBurnPoint(engine::Vector3 worldPoint);
    void StopParticles();

    void Start() override;

    static void Describe(engine::Fields<SteelWoolBurnController>& f);
};

class BatteryContactController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> batteryTip;
    std::shared_ptr<framework::ObjectiveID> _burnWoolObjectiveID;
    float _questDelay = 0.0f;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Describe(engine::Fields<BatteryContactController>& f);

  private:
    static SteelWoolBurnController* WoolOf(const engine::Collider& touched);
    void Touch(engine::Collider& touched);
    void ReportBurn();

    // Scene time at which the pending delayed report has been handed to the quest.
    float _reportDueAt = 0.0f;
    bool _reportPending = false;
};

}  // namespace lab::chemistry_biology_earth
