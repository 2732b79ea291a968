// The uncharged electroscope under induction: a charged rod near the sensor disk pushes electrons
// from the plate down the stem towards the blade (a negative rod) or draws them up from the blade
// and the stem to the plate (a positive rod); a hole marks each place an electron has left, and the
// blade swings out as the rod comes near. Each rod reports the approach objective once.
//
// Rules it keeps (beside the shared machinery's):
// - The closest rod in range decides how strongly electrons move; the last rod in `movers` that is
//   in range decides their direction and the blade's angle. A rod exactly at detectionRange is out
//   of range. An uncharged rod swings the blade but moves no electron.
// - The number sent away is the strength times the candidates, halves to even; all moves of a frame
//   are made at once, each drawn uniformly from the shared random source.
// - Every reference but the pivots and waypoints is needed: with one missing it logs one error
//   naming what is missing and switches itself off. A rod entry without an object is passed over.
#pragma once

#include <memory>

#include "experiments/electricity_optics/electroscope_electrons.h"

namespace lab::electricity_optics {

class ElectroscopeNeutral : public ElectroscopeElectrons {
  public:
    // One hole marker.
    std::shared_ptr<engine::Template> holeTemplate;
    // The blade's angle in degrees with a rod at the disk.
    float maxRotation = 90.0f;

    void Start() override;
    void Update() override;

    void SpawnElectronsLocally();
    void UpdateElectrons(float closestDistance, float sign);

    static void Describe(engine::Fields<ElectroscopeNeutral>& f);

  protected:
    void SetElectronTarget(ElectronLogic& el, float newTarget) override { el.targetProgress = newTarget; }

  private:
    bool HasItsReferences() const;

    bool _ready = false;
};

}  // namespace lab::electricity_optics
