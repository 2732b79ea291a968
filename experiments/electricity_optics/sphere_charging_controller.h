// The sphere-charging lesson: a rod rubbed on a cloth and mounted on a stand that slides on a rail;
// the first slider slides the stand with the rod towards a metal sphere, the second, switched on
// 4.5 s after the stand came near, slides the sphere away along its own rail.
//
// Rules it keeps:
// - The rub holds the rod on the cloth's mover for 3.5 s, then returns it charged to its start pose
//   and opens the stand's mount; the cloth cannot rub again.
// - Slider values are clamped for the positions and compared unclamped: strictly above 0.9 the stand
//   is near (its event, the objective and a 4.5 s wait that switches the second slider on, on every
//   such call), strictly above 0.1 the sphere is far (its event and the objective, on every call).
//   The second slider stays on whatever the first does later.
// - Every operation resolves the scene references it needs first; with one missing it warns and
//   changes nothing. The near and far events are optional.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/physics/box_collider.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiment_framework/flags/highlighter.h"
#include "experiment_framework/interaction/cooldown.h"
#include "experiment_framework/interaction/draggable.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/move_between_local_points.h"

namespace lab::electricity_optics {

class SphereChargingController : public engine::Component {
  public:
    static constexpr float kRubSeconds = 3.5f;
    static constexpr float kSecondSliderDelay = 4.5f;
    static constexpr float kNear = 0.9f;
    static constexpr float kFar = 0.1f;

    engine::Ref<framework::Cooldown> _mainCtlinderRoot;
    engine::Ref<engine::Transform> _3dObjectRoot;
    engine::Ref<engine::Transform> _cilinderInitialTransform;
    engine::Ref<engine::BoxCollider> _mainCtlinderRootcollider;
    engine::Ref<engine::Transform> _mainCylinder;
    engine::Ref<framework::Draggable> _mainCylinderDraggable;
    engine::Ref<framework::Object3DHighlighter> _clothHighlight;
    std::shared_ptr<framework::BoolScriptableEvent> _setSlider1ActiveEvent;
    std::shared_ptr<framework::BoolScriptableEvent> _setSlider2ActiveEvent;
    engine::Ref<framework::Cooldown> _clothCooldown;
    engine::Ref<engine::Transform> _mainCtlinderRail;
    engine::Ref<engine::Transform> _sphereRail;
    float _maxMainCtlinder = 0;
    float _minMainCtlinder = 0;
    float _maxSphere = 0;
    float _minSphere = 0;
    engine::Ref<MoveBetweenLocalPoints> _clothMover;
    engine::Ref<framework::Object3DHighlighter> _standHighlighter;
    std::shared_ptr<framework::ObjectiveID> _attachCylinderToStandObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _moveStandObjectiveID;
    std::shared_ptr<framework::ObjectiveID> _moveSphereObjectiveID;
    engine::SceneEvent<> mainCtlinderNearEvent;
    engine::SceneEvent<> sphereFarEvent;

    engine::Vector3 _basePositionMainCtlinder;
    engine::Vector3 _basePositionSphere;
    bool _cylinderIsCharged = false;

    void Start() override;

    void OnCylinderPickedUp();
    void OnCylinderDrop();
    void RubCylinderToCloth();
    void AttachCylinderToStand();
    void Main_Ctlinder_Movemet(float sliderValue);
    void SphereAMovement(float sliderValue);

    static void Describe(engine::Fields<SphereChargingController>& f);

  private:
    // Whether every reference named is set; warns naming the first one missing.
    bool Has(const char* operation, std::initializer_list<std::pair<const char*, bool>> references) const;
    bool HasRubbedReferences(const char* operation) const;
    engine::Routine ReturnChargedCylinder();
    engine::Routine OpenSecondSlider();
};

}  // namespace lab::electricity_optics
