/*
 * Runs the steps of a burning candle experiment, from lighting a match to showing the measured
 * result. The public operations are registered by name and called from outside; they don't check
 * that an earlier step was done. Start locks the cap, and ResetMatchPosAndInteraction unlocks it
 * while retiring the match. MoveCapAndPlayAnimation then sets off a chain that needs no further
 * call: the cap's move ends in CapInPlace, which starts the burning and the ShowFlags routine, and
 * that routine reports the last objective.
 */
#include "experiments/chemistry_biology_earth/air_oxygen_controller.h"

#include "engine/core/layer_mask.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/audio_event_manager.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth::EighthGrade {

namespace {

constexpr float kCapSeconds = 1.0f;
constexpr float kMeterSeconds = 1.0f;
// Counted from the moment the cap is in place, so the wait ends 10.5 s after the cap began to
// move.
constexpr float kBurningSeconds = 9.5f;
constexpr float kHeightFlagSeconds = 1.0f;
constexpr float kPercentageFlagSeconds = 0.7f;
constexpr float kMoveCapReportDelay = 1.0f;

// The object is switched on before Play because a particle system on an inactive object doesn't
// run. An empty reference is skipped, so an effect can be left out.
void SwitchOnAndPlay(const engine::Ref<engine::ParticleSystem>& particle) {
    engine::ParticleSystem* system = particle.Get();
    if (system == nullptr) return;
    system->gameObject().SetActive(true);
    system->Play();
}

}  // namespace

void AirOxygenController::Describe(engine::Fields<AirOxygenController>& f) {
    using A = AirOxygenController;
    f.Field("_matchFireParticle", &A::_matchFireParticle);
    f.Field("_matchSparkParticle", &A::_matchSparkParticle);
    f.Field("_candleFireParticle", &A::_candleFireParticle);
    f.Field("_candleSmokeParticle", &A::_candleSmokeParticle);
    f.Field("_matchDraggable", &A::_matchDraggable);
    f.Field("_matchMeshObject", &A::_matchMeshObject);
    f.Field("_airOxygenAnimation", &A::_airOxygenAnimation);
    f.Field("_cap", &A::_cap);
    f.Field("_capClickableObject", &A::_capClickableObject);
    f.Field("_capAnimationStartPos", &A::_capAnimationStartPos);
    f.Field("_matchSFX", &A::_matchSFX);
    f.Field("_meter", &A::_meter);
    f.Field("_finalHeightFlag", &A::_finalHeightFlag);
    f.Field("_oxygenPercentageFlag", &A::_oxygenPercentageFlag);
    f.Field("_lightUpCandleObjectiveSO", &A::_lightUpCandleObjectiveSO);
    f.Field("_moveCapObjectiveSO", &A::_moveCapObjectiveSO);
    f.Operation("LightUpMatch", &A::LightUpMatch);
    f.Operation("PutOutMatch", &A::PutOutMatch);
    f.Operation("LightUpCandle", &A::LightUpCandle);
    f.Operation("ResetMatchPosAndInteraction", &A::ResetMatchPosAndInteraction);
    f.Operation("MoveCapAndPlayAnimation", &A::MoveCapAndPlayAnimation);
}

void AirOxygenController::Start() {
    // The collider must be looked up before the cap is locked; the other way round,
    // SetCapClickable would find no collider and leave it enabled.
    if (engine::GameObject* cap = _cap.Get()) _capCollider = cap->GetComponent<engine::BoxCollider>();
    SetCapClickable(false);
}

// The click flag and the collider change together, and either one may be missing without stopping
// the other.
void AirOxygenController::SetCapClickable(bool clickable) {
    if (framework::ClickableObject* click = _capClickableObject.Get()) click->isUnclickable = !clickable;
    if (engine::BoxCollider* volume = _capCollider.Get()) volume->SetEnabled(clickable);
}

void AirOxygenController::LightUpMatch() {
    SwitchOnAndPlay(_matchSparkParticle);
    SwitchOnAndPlay(_matchFireParticle);
    framework::AudioEventManager::InvokeStartSfxAudio(_matchSFX);
}

void AirOxygenController::PutOutMatch() {
    engine::ParticleSystem* flame = _matchFireParticle.Get();
    if (flame == nullptr) return;
    // StopEmitting lets living particles burn out, so Clear is needed to make the flame vanish at
    // once. LightUpMatch switches the object on again, so the match can be relit.
    flame->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
    flame->Clear();
    flame->gameObject().SetActive(false);
}

void AirOxygenController::LightUpCandle() {
    SwitchOnAndPlay(_candleFireParticle);
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_lightUpCandleObjectiveSO, 0.0f);
}

void AirOxygenController::ResetMatchPosAndInteraction() {
    if (framework::Draggable* match = _matchDraggable.Get()) {
        // The match is dropped before its dragging is switched off. Nothing in this class turns
        // the dragging back on.
        match->Drop();
        match->SetEnabled(false);
    }
    if (engine::GameObject* body = _matchMeshObject.Get())
        body->SetLayer(engine::LayerMask::NameToLayer("Locked"));
    SetCapClickable(true);
    framework::EventManager::InvokeCameraCanDrag(true);
}

void AirOxygenController::MoveCapAndPlayAnimation() {
    engine::GameObject* cap = _cap.Get();
    // Without a cap the chain ends here: no burning, no flags and no report of the objective.
    if (cap == nullptr) return;
    // The target is in the space of the cap's parent. The link ends the tween with this object, so
    // the callback can't run on a destroyed controller.
    engine::TweenLocalMove(cap->transform(), _capAnimationStartPos, kCapSeconds)
        .SetLink(gameObject())
        .OnComplete([this] { CapInPlace(); });
}

void AirOxygenController::CapInPlace() {
    if (engine::GameObject* meter = _meter.Get())
        engine::TweenScale(meter->transform(), engine::Vector3::one(), kMeterSeconds);
    if (engine::Animator* burning = _airOxygenAnimation.Get()) burning->SetEnabled(true);
    if (engine::GameObject* cap = _cap.Get()) cap->SetActive(false);
    // The routine belongs to this component and not to the cap, which has just been switched off.
    StartRoutine(ShowFlags());
}

engine::Routine AirOxygenController::ShowFlags() {
    co_await engine::WaitForSeconds{kBurningSeconds};
    // The percentage flag grows only after the height flag is done, so without a height flag
    // neither appears, while the objective is still reported.
    if (engine::GameObject* height = _finalHeightFlag.Get()) {
        engine::TweenScale(height->transform(), engine::Vector3::one(), kHeightFlagSeconds)
            .SetLink(gameObject())
            .OnComplete([this] {
                if (engine::GameObject* percentage = _oxygenPercentageFlag.Get())
                    engine::TweenScale(percentage->transform(), engine::Vector3::one(),
                                       kPercentageFlagSeconds);
            });
    }
    // The delay equals the height flag's growth, so the report comes as that flag reaches full
    // size, about 11.5 s after the cap began to move and 0.7 s before the percentage flag is
    // complete.
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_moveCapObjectiveSO, kMoveCapReportDelay);
}

}  // namespace lab::chemistry_biology_earth::EighthGrade
