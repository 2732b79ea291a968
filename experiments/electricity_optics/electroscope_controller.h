// The electroscope lesson: a plastic and a glass rod, a woolen and a plastic cloth and one
// electroscope. A rod picked up uncharged lights the cloth that charges it (plastic on wool, glass
// on plastic); the cloth's zone, once filled, rubs it: the rod is hidden for 3.8 s while the cloth
// plays its animation, then comes back charged with its charge effect. A charged rod picked up
// switches the electroscope's visualiser on. In the charged version the charged plastic rod touching
// the disk charges the electroscope and is discharged, and the wool takes it again.
//
// Rules it keeps:
// - Picking up one rod first drops the other (its cloth's light off, the carrier's drop and camera
//   drag raised).
// - The rub and the charge find the rod being worked on first (FindRodBeingWorkedOn); with none
//   they warn and change nothing. Which rod meets which cloth is the scene's drop zones' business.
// - The visualiser stays off from a rub until a charged rod is picked up again.
// - Rods are made clickable only in the AR views: when picked up, unclickable when dropped.
// - Scene references left unset are passed over.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/flags/highlighter.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/cylinder_data.h"
#include "experiments/electricity_optics/electroscope_charged.h"
#include "experiments/electricity_optics/electroscope_neutral.h"

namespace lab::electricity_optics {

class ElectroscopeController : public engine::Component {
  public:
    static constexpr float kRubSeconds = 3.8f;

    // The charged version drives _electroscopeCharged and its contact collider, the other one
    // _electroscopeNeutral.
    bool _isChargedElectroscopeType = false;
    std::vector<CylinderData> _cylindersData;
    // Each cloth's object also carries its box collider.
    engine::Ref<engine::Animator> _woolClothAnimator;
    engine::Ref<engine::Animator> _plasticClothAnimator;
    engine::Ref<engine::Collider> _heightCollider;
    engine::Ref<framework::Object3DHighlighter> _woolenClothHighlight;
    engine::Ref<framework::Object3DHighlighter> _plasticClothHighlight;
    engine::Ref<ElectroscopeNeutral> _electroscopeNeutral;
    engine::Ref<ElectroscopeCharged> _electroscopeCharged;
    engine::Ref<engine::Collider> _hitColliderOnChargedElectroscope;
    std::shared_ptr<framework::ObjectiveID> _chargeElectroscopeObjectiveID;

    // What the camera-held carrier holds now.
    engine::Ref<engine::GameObject> _targetAR;
    bool _isARMode = false;
    bool _electroscopeIsCharged = false;

    void OnEnable() override;
    void OnDisable() override;

    void OnPlasticBarPickUp();
    void OnPlasticBarDrop();
    void OnGlassBarPickUp();
    void OnGlassBarDrop();
    void RubToWoolenCloth();
    void RubToPlasticCloth();
    void OnElectroscopeCharged();

    void SetEnableProperElectroscopeScript(bool state) const;

    static void Describe(engine::Fields<ElectroscopeController>& f);

  private:
    void OnIs3dMode(bool is3dMode) { _isARMode = !is3dMode; }
    void OnDragWithCameraTargetChanged(engine::Ref<engine::GameObject> target) {
        _targetAR = std::move(target);
    }

    CylinderData* FirstRod(bool glass);
    void DropRod(bool glass, const engine::Ref<framework::Object3DHighlighter>& highlight);
    void Rub(const engine::Ref<framework::Object3DHighlighter>& highlight,
             const engine::Ref<engine::Animator>& cloth, const char* state);
    engine::Routine RemoveChargedCylinderFromCloth(std::size_t rod, engine::Ref<engine::Animator> cloth);
};

}  // namespace lab::electricity_optics
