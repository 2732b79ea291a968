/*
 * Runs the molecule stages as flags that the buttons set and Update works off. A stage start
 * either opens a valve at once or marks a fill or the piston as running; Update then rescales the
 * target height, advances the fills and finally eases the piston. Awake must come first, because
 * it records the height and scale the later targets are measured from. The fills and the piston
 * run independently, so one may finish or be absent while the other goes on.
 */
#include "experiments/chemistry_biology_earth/distillation_main_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace lab::chemistry_biology_earth {

namespace {

// Growth stops at 0.99 but anything above 0.95 becomes 1, so 0.94 + 0.02 = 0.96 ends the fill in
// that same frame. A gas already at 1 gains nothing and simply clears its flag.
constexpr float kStillFilling = 0.99f;
constexpr float kFull = 0.95f;

void SkipStage(const char* stage, const char* missing) {
    engine::Log::Warning(std::string("DistillationMainController: ") + stage +
                         " skipped, the scene gave no " + missing + ".");
}

}  // namespace

// Only the scene's settings and the argument-free operations are registered. Running state such as
// the flags, the timer and the start height is left out, so a new field meant for the scene has to
// be added here.
void DistillationMainController::Describe(engine::Fields<DistillationMainController>& f) {
    using D = DistillationMainController;
    f.Field("airFlowSystem", &D::airFlowSystem);
    f.Field("airCompressSystem", &D::airCompressSystem);
    f.Field("airCompressFillRate", &D::airCompressFillRate);
    f.Field("airFreezingSystem", &D::airFreezingSystem);
    f.Field("waterLevelController", &D::waterLevelController);
    f.Field("waterMovingRedSystem", &D::waterMovingRedSystem);
    f.Field("waterMovingBlueSystem", &D::waterMovingBlueSystem);
    f.Field("waterMovingYellowSystem", &D::waterMovingYellowSystem);
    f.Field("waterMovingFillRate", &D::waterMovingFillRate);
    f.Field("waterMovingStartDelay", &D::waterMovingStartDelay);
    f.Field("objectToMove", &D::objectToMove);
    f.Field("useRelativeOffset", &D::useRelativeOffset);
    f.Field("targetY", &D::targetY);
    f.Field("speed", &D::speed);
    f.Field("maxMoveDistance", &D::maxMoveDistance);
    f.Field("lockTargetOnStart", &D::lockTargetOnStart);
    f.Field("scaleReference", &D::scaleReference);
    f.Field("scaleTargetYAtRuntime", &D::scaleTargetYAtRuntime);
    f.Operation("StartAirFLow", &D::StartAirFLow);
    f.Operation("StartAirCompress", &D::StartAirCompress);
    f.Operation("StartAirFreezing", &D::StartAirFreezing);
    f.Operation("StartWaterMoving", &D::StartWaterMoving);
    f.Operation("StartMovement", &D::StartMovement);
    f.Operation("StopMovement", &D::StopMovement);
}

void DistillationMainController::Awake() {
    _isMoving = false;
    _hasLockedTarget = false;
    if (const engine::Transform* piston = objectToMove.Get()) {
        _startPos = piston->position();
        _startY = _startPos.y;
        _desiredTargetY = targetY + (useRelativeOffset ? _startY : 0.0f);
    }
    // Taken once only. On a second Awake targetY may already be scaled, and using it as the base
    // would apply the scale twice.
    if (!_scaleInit) {
        _initialTargetY = targetY;
        if (const engine::Transform* reference = scaleReference.Get())
            _initialScaleRef = reference->localScale();
        _scaleInit = true;
    }
}

void DistillationMainController::StartAirFLow() {
    PipeMoleculeInstancer* air = airFlowSystem.Get();
    if (air == nullptr) return SkipStage("StartAirFLow", "airFlowSystem");
    air->valveOpen = true;
}

// The gas and the piston are started separately: a missing piston makes StartMovement return, and
// the gas still fills.
void DistillationMainController::StartAirCompress() {
    airCompress = true;
    StartMovement();
}

void DistillationMainController::StartAirFreezing() {
    PipeMoleculeInstancer* freezing = airFreezingSystem.Get();
    if (freezing == nullptr) return SkipStage("StartAirFreezing", "airFreezingSystem");
    freezing->valveOpen = true;
}

void DistillationMainController::StartWaterMoving() {
    WaterLevelController* level = waterLevelController.Get();
    if (level == nullptr) return SkipStage("StartWaterMoving", "waterLevelController");
    // All three are checked before the level is started, so the column never rises without its
    // pipes.
    if (!waterMovingRedSystem || !waterMovingBlueSystem || !waterMovingYellowSystem)
        return SkipStage("StartWaterMoving", "red, blue and yellow liquid systems");
    level->StartFromZero();
    waterMoving = true;
}

// With targetY 1 and a start height of 2 the target is 3 as an offset, and 1 as an absolute
// height.
float DistillationMainController::Target() const {
    return targetY + (useRelativeOffset ? _startY : 0.0f);
}

// A distance of 0 or less means no limit. With start 2 and distance 0.5, a target of 3 becomes
// 2.5.
float DistillationMainController::ClampToReach(float y) const {
    if (maxMoveDistance <= 0.0f) return y;
    const float reach = std::fabs(maxMoveDistance);
    return std::clamp(y, _startY - reach, _startY + reach);
}

void DistillationMainController::StartMovement() {
    const engine::Transform* piston = objectToMove.Get();
    // A call during a movement is ignored, since taking a new start height halfway would push an
    // offset target further up. Arrival does not clear _isMoving, so StopMovement has to come
    // before a fresh start.
    if (_isMoving || piston == nullptr) return;
    _startPos = piston->position();
    _startY = _startPos.y;
    _hasLockedTarget = lockTargetOnStart;
    _desiredTargetY = ClampToReach(Target());
    _isMoving = true;
}

void DistillationMainController::StopMovement() {
    _isMoving = false;
}

// During a movement with a locked target the new height waits for the next start; with an unlocked
// one Update picks it up.
void DistillationMainController::SetTargetAbsolute(float worldY, bool startNow) {
    useRelativeOffset = false;
    targetY = worldY;
    if (startNow) StartMovement();
}

void DistillationMainController::SetTargetOffset(float offset, bool startNow) {
    targetY = offset;
    useRelativeOffset = true;
    if (startNow) StartMovement();
}

void DistillationMainController::SetObjectToMove(engine::Transform* piston, bool startNow) {
    objectToMove = piston;
    if (startNow) StartMovement();
}

void DistillationMainController::Update() {
    const float dt = engine::Time::deltaTime();
    if (const engine::Transform* reference = scaleReference.Get();
        scaleTargetYAtRuntime && reference && _scaleInit) {
        // A scale close to zero is replaced by 1 to keep the division finite.
        const float initialX = std::fabs(_initialScaleRef.x) < 1e-6f ? 1.0f : _initialScaleRef.x;
        // Always computed from the first target, never from the last result, so it does not
        // compound. A first target of 2 with the x scale going from 0.5 to 0.25 gives 1. It runs
        // before the piston code so an unlocked target uses this frame's value.
        targetY = _initialTargetY * (reference->localScale().x / initialX);
    }

    if (PipeMoleculeInstancer* gas = airCompressSystem.Get(); airCompress && gas != nullptr) {
        if (gas->bounceFill < kStillFilling) gas->bounceFill += dt * airCompressFillRate;
        if (gas->bounceFill > kFull) {
            gas->bounceFill = 1.0f;
            airCompress = false;
        }
    }

    if (waterMoving) {
        waterMovingTimer += dt;
        PipeMoleculeInstancer* red = waterMovingRedSystem.Get();
        PipeMoleculeInstancer* blue = waterMovingBlueSystem.Get();
        PipeMoleculeInstancer* yellow = waterMovingYellowSystem.Get();
        // The comparison is strict, so a delay of 0 starts filling on the first frame with a
        // positive frame time.
        if (waterMovingTimer > waterMovingStartDelay && red && blue && yellow) {
            if (red->bounceFill < kStillFilling)
                for (PipeMoleculeInstancer* liquid : {red, blue, yellow})
                    liquid->bounceFill += dt * waterMovingFillRate;
            // Red decides for all three. They gain the same amount each frame, and any that began
            // lower is brought to 1 together with red.
            if (red->bounceFill > kFull) {
                for (PipeMoleculeInstancer* liquid : {red, blue, yellow}) liquid->bounceFill = 1.0f;
                waterMoving = false;
                waterfill = true;
            }
        }
    }

    engine::Transform* piston = objectToMove.Get();
    // Leaves Update whenever the piston is idle, so work that must run every frame belongs above
    // this line.
    if (!_isMoving || piston == nullptr) return;
    if (!_hasLockedTarget) _desiredTargetY = ClampToReach(Target());
    engine::Vector3 at = piston->position();
    // At speed 3 and a frame of 1/60 s the share is 1 - e^-0.05, about 4.9% of the remaining gap.
    // The exponential makes two half frames equal one whole frame for a fixed target, and the
    // clamp turns a negative speed into no movement.
    float y = at.y + (_desiredTargetY - at.y) * engine::Mathf::Clamp01(1.0f - std::exp(-speed * dt));
    // A step between two heights within reach stays within reach, so this acts only when the
    // piston was put outside the range from elsewhere.
    if (_hasLockedTarget) y = ClampToReach(y);
    at.y = y;
    piston->SetPosition(at);
}

}  // namespace lab::chemistry_biology_earth
