// The electroscope that gets charged: until then it shows induction like the neutral one, one
// electron a frame; once a negative rod touches it, it stays charged, raises its channel, lights a
// ring of electrons on the sensor disk and holds the blade out at chargedAngle, and nearby rods only
// push the blade further out (negative) or draw it back in (positive) while the electrons follow.
// Only a charged electroscope reports the approach objective, once per rod.
//
// Rules it keeps (beside the shared machinery's):
// - Contact is checked when a collider enters the trigger volume and every physics step it stays;
//   it belongs to a rod when the collider's object, or its top-most ancestor, is the rod. Only a
//   negative rod charges it, and only once.
// - At most one electron leaves and one returns a frame; departures alternate between the
//   blade-zone members and the stem while both have candidates, the first from the blade zone.
//   Every move lasts 1 / electronSpeed seconds whatever its length.
// - Without electronTemplate it logs an error and switches itself off; without a sensor every rod
//   is out of range; without a channel the charge is not announced (one warning at start).
#pragma once

#include <memory>
#include <vector>

#include "experiment_framework/channels/scriptable_event.h"
#include "experiments/electricity_optics/electroscope_electrons.h"

namespace lab::electricity_optics {

class ElectroscopeCharged : public ElectroscopeElectrons {
  public:
    // Blade angle in degrees of the charged electroscope with no rod near.
    float chargedAngle = 45.0f;
    // Degrees added or taken away at a rod's full nearness.
    float extraAngle = 25.0f;
    bool isCharged = false;
    // The share of the sensor group held down while charged with no rod near, and its floor.
    float chargedDistribution = 0.5f;
    float minChargedRetention = 0.4f;
    int sensorElectronCount = 10;
    std::shared_ptr<framework::ScriptableEvent> electroscopeIsChargedEvent;

    std::vector<engine::Ref<engine::GameObject>> sensorChargeElectrons;
    bool sensorElectronsActivated = false;
    bool preferBladeNextMove = true;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override { CheckCharging(other); }
    void OnTriggerStay(engine::Collider& other) override { CheckCharging(other); }

    void CheckCharging(const engine::Collider& other);
    void SetElectronTarget(ElectronLogic& el, float newTarget) override;

    static void Describe(engine::Fields<ElectroscopeCharged>& f);

  private:
    struct Nearness {
        bool negativeNear = false;
        bool positiveNear = false;
        float negativeDistance = kFarAway;
        float positiveDistance = kFarAway;
    };

    void SpawnPathElectrons();
    void SpawnSensorChargeElectrons();
    float NearnessOf(float distance) const;
    float BladeAngle(float closestDistance, const Nearness& near) const;
    void Redistribute(float closestDistance, float sign, const Nearness& near);

    bool _ready = false;
    std::vector<int> _bladeZone;
    std::vector<int> _stem;
};

}  // namespace lab::electricity_optics
