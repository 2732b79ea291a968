// The charged-rod attraction lesson: a glass rod charged on the plastic cloth and a plastic rod
// charged on the woolen cloth; one charged rod hung from the string on the stand, the other brought
// near it. Rods of one material (like charges) push the hanging rod away, rods of different
// materials (unlike charges) pull it closer.
//
// Rules it keeps:
// - A charged rod picked up while nothing hangs lights the stand and stops there: no camera-drag
//   event (and, for the plastic rod, no tap made possible in the AR views).
// - A rub holds the rod on its cloth's mover for 2 s and then returns it charged; every rub reports,
//   a charged rod's too. During the rub no rod can be dragged in the 3D view, and a hanging rod is
//   never made draggable again by it.
// - Like charges and unlike charges brought near a charged hanging rod each report once.
// - Rods are dragged in the 3D view and tapped in the AR and cube views.
// - Every look-up of a rod (the picked one, the rubbed one, the stand zone's, the carried one) and
//   the mover or string an operation needs are resolved first; missing, a warning and nothing
//   changed.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/flags/highlighter.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/drag_with_camera.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/cylinder_data.h"
#include "experiments/electricity_optics/move_between_local_points.h"
#include "experiments/electricity_optics/string_controller.h"

namespace lab::electricity_optics {

class ElectricChargeEffectController : public engine::Component {
  public:
    static constexpr float kRubSeconds = 2.0f;

    engine::Ref<framework::NewDragWithCamera> _newDragWithCamera;
    engine::Ref<framework::Object3DHighlighter> _woolenClothHighlight;
    engine::Ref<framework::Object3DHighlighter> _plasticClothHighlight;
    engine::Ref<MoveBetweenLocalPoints> _woolenClothMover;
    engine::Ref<MoveBetweenLocalPoints> _plasticClothMover;
    std::vector<CylinderData> _cylindersData;
    std::vector<engine::Ref<engine::BoxCollider>> _clothColliders;
    engine::Ref<engine::Transform> _mainParent;
    engine::Ref<framework::Object3DHighlighter> _standHighlight;
    engine::Ref<engine::Collider> _standCollider;
    engine::Ref<StringController> _stringController;
    std::vector<engine::Ref<framework::Cooldown>> _standCooldowns;
    std::shared_ptr<framework::ObjectiveID> _hangCylinderObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _chargeCylindersObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _moveCylindersToHangedCylinderObjectiveID;

    bool _standIsFilled = false;
    engine::Ref<engine::GameObject> _targetAR;
    bool _isARMode = false;
    bool _isCubeMode = false;
    bool _likeChargeProximityObserved = false;
    bool _oppositeChargeProximityObserved = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnGlassCylinderPickup(framework::Draggable* pickedUpCylinder);
    void OnPlasticCylinderPickup(framework::Draggable* pickedUpCylinder);
    void OnGlassCylinderDrop();
    void OnPlasticCylinderDrop();
    void RubToWoolenCloth();
    void RubToPlasticCloth();
    void HangCylinder();
    void RemoveCylinderFromStand();

    // The rod hanging from the stand; null while none does.
    CylinderData* HangedCylinderData();
    bool CheckCylinderIsCharged(const framework::Draggable* draggable);
    void SetClothCollidersEnable(bool state) const;
    void SetAllCylindersDraggable(bool state);
    void RegisterChargeProximity(bool isSameCharge);

    static void Describe(engine::Fields<ElectricChargeEffectController>& f);

  private:
    void OnDragWithCameraTargetChanged(engine::Ref<engine::GameObject> target) {
        _targetAR = std::move(target);
    }
    void OnIsARMode(bool isARMode) { _isARMode = isARMode; }
    void OnIsCubeMode(bool isCubeMode) { _isCubeMode = isCubeMode; }
    bool Taps() const { return _isARMode || _isCubeMode; }

    void Pickup(framework::Draggable* picked, bool glass);
    void Drop(const engine::Ref<framework::Object3DHighlighter>& clothHighlight);
    void Rub(const engine::Ref<framework::Object3DHighlighter>& clothHighlight,
             const engine::Ref<MoveBetweenLocalPoints>& clothMover, const char* cloth);
    engine::Routine RemoveChargedCylinderFromCloth(std::size_t rod,
                                                   engine::Ref<MoveBetweenLocalPoints> mover);
    // Back among the table's objects at its start, upright and no longer tappable.
    void PutBack(CylinderData& rod) const;
    void ClearHanging(CylinderData& rod);

    // Index into _cylindersData of the hanging rod; -1 while none hangs.
    int _hangedCylinder = -1;
};

}  // namespace lab::electricity_optics
