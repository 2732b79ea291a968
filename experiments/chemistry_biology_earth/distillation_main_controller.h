// The molecule pictures of the liquid-air distillation through its four stages: the air-flow pipe's
// valve opens, the compressor's gas fills while its piston is pushed, the freezing pipe's valve
// opens, and the three liquid pipes (red, blue, yellow) fill while the column's liquid level starts
// rising. Each stage's button also presses the step controller's twin operation. The pipes are
// changed only through their `valveOpen` and `bounceFill`.
//
// Rules it keeps:
// - Fills grow by rate x frame time while under 0.99 and jump to 1 as soon as they pass 0.95.
// - The piston eases its height towards the target by 1 - e^(-speed dt) a frame, for ever, until
//   StopMovement; only its height changes. With maxMoveDistance above 0 the target (and, with a
//   locked target, the height) stays within that distance of the start height.
// - A stage whose pipes or level controller the scene did not give is skipped with a warning; a
//   missing compressor or piston only skips their part.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"
#include "experiments/chemistry_biology_earth/pipe_molecule_instancer.h"
#include "experiments/chemistry_biology_earth/water_level_controller.h"

namespace lab::chemistry_biology_earth {

class DistillationMainController : public engine::Component {
  public:
    engine::Ref<PipeMoleculeInstancer> airFlowSystem;
    engine::Ref<PipeMoleculeInstancer> airCompressSystem;
    float airCompressFillRate = 1.0f;
    engine::Ref<PipeMoleculeInstancer> airFreezingSystem;
    engine::Ref<WaterLevelController> waterLevelController;
    engine::Ref<PipeMoleculeInstancer> waterMovingRedSystem;
    engine::Ref<PipeMoleculeInstancer> waterMovingBlueSystem;
    engine::Ref<PipeMoleculeInstancer> waterMovingYellowSystem;
    float waterMovingFillRate = 1.0f;
    float waterMovingStartDelay = 0.0f;

    // The compressor's piston.
    engine::Ref<engine::Transform> objectToMove;
    bool useRelativeOffset = true;
    float targetY = 1.0f;
    float speed = 3.0f;
    float maxMoveDistance = 0.0f;
    bool lockTargetOnStart = true;
    engine::Ref<engine::Transform> scaleReference;
    bool scaleTargetYAtRuntime = true;

    engine::Vector3 _initialScaleRef = engine::Vector3::one();
    float _initialTargetY = 0.0f;
    bool _scaleInit = false;
    bool airCompress = false;
    bool waterMoving = false;
    float waterMovingTimer = 0.0f;
    bool waterfill = false;
    engine::Vector3 _startPos;
    float _startY = 0.0f;
    float _desiredTargetY = 0.0f;
    bool _isMoving = false;
    bool _hasLockedTarget = false;

    void StartAirFLow();
    void StartAirCompress();
    void StartAirFreezing();
    void StartWaterMoving();

    void StartMovement();
    void StopMovement();
    void SetTargetAbsolute(float worldY, bool startNow);
    void SetTargetOffset(float offset, bool startNow);
    void SetObjectToMove(engine::Transform* piston, bool startNow);

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<DistillationMainController>& f);

  private:
    float Target() const;
    float ClampToReach(float y) const;
};

}  // namespace lab::chemistry_biology_earth
