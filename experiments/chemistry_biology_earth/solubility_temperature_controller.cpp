/*
 * Runs the heating bench as two routines that unlock one another: the pour, after a short wait,
 * allows the burner, and the first lighting starts the heating. Start checks the scene's records
 * once and sets _ready, which both public entry points test, so the routines can index the records
 * without checking again. The heating hands each record's temperatures to the Thermometer and
 * waits the same duration itself, which keeps the texts, the shrinking powder and the boiling in
 * step with the reading. Progress leaves the bench through QuestEventManager, once for the pour
 * and once for the heating.
 */
#include "experiments/chemistry_biology_earth/solubility_temperature_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/utilities/number_lerp.h"
#include "experiments/common/timed_run.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr float kRoomTemperature = 20.0f;
// Heat indexes records up to kHeatingSteps, so this must stay at least one greater than it. The
// error text in Start spells the 7 out and has to change along with it.
constexpr std::size_t kRecords = 7;
constexpr int kHeatingSteps = 6;
constexpr float kPourSeconds = 1.0f;
constexpr float kAfterBoilSeconds = 3.0f;
constexpr float kFlagShown = 0.7f;
constexpr float kFlagInSeconds = 0.5f;
// Passed along with the objective event; Heat itself does not wait for it.
constexpr float kObjectiveDelay = 1.3f;

}  // namespace

void Thermometer::Describe(engine::Fields<Thermometer>& f) {
    f.Field("_temperatureText", &Thermometer::_temperatureText);
    f.Operation("SetTemperatureText", &Thermometer::SetTemperatureText);
}

// The value is not rounded here: 20.5 shows as 20.5. The whole degrees seen during a count come
// from the values NumberLerp passes in.
void Thermometer::SetTemperatureText(float temperature) {
    experiments::WriteText(_temperatureText, engine::ToString(temperature));
}

// A duration of 0 writes the end value before this returns, so a count from 25 to 30 shows 30 at
// once.
void Thermometer::SetTemperatureWithLerp(float startValue, float endValue, float duration) {
    framework::Utility::NumberLerp::Run(
        *this, startValue, endValue, duration, [this](float value) { SetTemperatureText(value); }, {}, true);
}

namespace EighthGrade {

void SolubilityTemperatureSolutionsData::Describe(engine::Fields<SolubilityTemperatureSolutionsData>& f) {
    using D = SolubilityTemperatureSolutionsData;
    f.Field("primaryTemperature", &D::primaryTemperature);
    f.Field("secondaryTemperature", &D::secondaryTemperature);
    f.Field("lerpDuration", &D::lerpDuration);
    f.Field("textObject", &D::textObject);
}

// canActivateFire, _ready and _heatingStarted are not registered here; they start false and are
// changed by the bench's own methods.
void SolubilityTemperatureController::Describe(engine::Fields<SolubilityTemperatureController>& f) {
    using S = SolubilityTemperatureController;
    f.Field("_fireParticle", &S::_fireParticle);
    f.Field("_boilingParticle", &S::_boilingParticle);
    f.Field("_blendingParticle", &S::_blendingParticle);
    f.Field("_remainingPowderScaler", &S::_remainingPowderScaler);
    f.Field("_powderController", &S::_powderController);
    f.Field("_thermometer", &S::_thermometer);
    f.Field("_solubilityTemperatureSolutionsDatas", &S::_solubilityTemperatureSolutionsDatas);
    f.Field("_remainingValueFlag", &S::_remainingValueFlag);
    f.Field("_burnerCollider", &S::_burnerCollider);
    f.Field("_pourPowderObjectiveID", &S::_pourPowderObjectiveID);
    f.Field("_clickFlameObjectiveID", &S::_clickFlameObjectiveID);
    f.Operation("PourPowder", &S::PourPowder);
    f.Operation("ToggleFireParticle", &S::ToggleFireParticle);
}

void SolubilityTemperatureController::Start() {
    // More than seven records are accepted, and the extra ones are not used.
    if (_solubilityTemperatureSolutionsDatas.size() < kRecords) {
        engine::Log::Error("SolubilityTemperatureController: the scene gives " +
                           std::to_string(_solubilityTemperatureSolutionsDatas.size()) +
                           " temperature records, 7 are needed; the bench stays off.");
        // Disabling does not stop other code from calling PourPowder or ToggleFireParticle; _ready
        // staying false is what makes those calls return early.
        SetEnabled(false);
        return;
    }
    _ready = true;
    if (Thermometer* thermometer = _thermometer.Get()) thermometer->SetTemperatureText(kRoomTemperature);
}

// The record must be from 0 to 6; the size check in Start guarantees that such an index exists.
void SolubilityTemperatureController::ShowText(int record) {
    if (engine::GameObject* text =
            _solubilityTemperatureSolutionsDatas[static_cast<std::size_t>(record)].textObject.Get())
        text->SetActive(true);
}

void SolubilityTemperatureController::PourPowder() {
    if (!_ready) return;
    StartRoutine(Pour());
}

// The heap and the undissolved powder react at once, and the rest follows a second later. The
// burner's flag and collider are set after the wait, so a click during the pour cannot start the
// heating.
engine::Routine SolubilityTemperatureController::Pour() {
    if (PowderBlendShapeController* heap = _powderController.Get()) heap->SetStageFour();
    if (StageScaler* scaler = _remainingPowderScaler.Get()) scaler->GoToStage(3);
    co_await engine::WaitForSeconds{kPourSeconds};
    if (engine::ParticleSystem* blending = _blendingParticle.Get()) blending->Play();
    canActivateFire = true;
    if (engine::Collider* burner = _burnerCollider.Get()) burner->SetEnabled(true);
    ShowText(0);
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_pourPowderObjectiveID);
}

void SolubilityTemperatureController::ToggleFireParticle() {
    if (!_ready || !canActivateFire) return;
    engine::ParticleSystem* fire = _fireParticle.Get();
    if (fire != nullptr && fire->isPlaying()) {
        // Clearing removes the particles already in the air as well. The heating routine is left
        // alone, so the temperature keeps rising with the flame out.
        fire->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        return;
    }
    if (fire != nullptr) fire->Play();
    // Set on the first lighting and not reset, so relighting only plays the flame. The heating
    // also starts when the scene has no fire particle.
    if (_heatingStarted) return;
    _heatingStarted = true;
    StartRoutine(Heat());
}

// With steps of 5 s, the texts appear 5, 10, 15, 20, 25 and 30 s after lighting, and the flag
// starts to grow at 33 s.
engine::Routine SolubilityTemperatureController::Heat() {
    for (int k = 1; k <= kHeatingSteps; ++k) {
        // The record is copied because the routine suspends below; a reference would dangle if the
        // list were reallocated meanwhile.
        const SolubilityTemperatureSolutionsData step =
            _solubilityTemperatureSolutionsDatas[static_cast<std::size_t>(k)];
        if (Thermometer* thermometer = _thermometer.Get())
            thermometer->SetTemperatureWithLerp(step.primaryTemperature, step.secondaryTemperature,
                                                step.lerpDuration);
        // Waiting exactly as long as the count runs makes the text appear when the reading reaches
        // its target, before the next count begins.
        co_await engine::WaitForSeconds{step.lerpDuration};
        ShowText(k);
        StageScaler* scaler = _remainingPowderScaler.Get();
        // The pour left the powder at stage 3; it drops to 2 after the first step, 1 after the
        // fourth and 0 after the sixth.
        if (k == 1 && scaler != nullptr) scaler->GoToStage(2);
        if (k == 4 && scaler != nullptr) scaler->GoToStage(1);
        if (k == 5)
            if (engine::ParticleSystem* boiling = _boilingParticle.Get()) boiling->Play();
        if (k == 6) {
            if (scaler != nullptr) scaler->GoToStage(0);
            co_await engine::WaitForSeconds{kAfterBoilSeconds};
        }
    }
    if (engine::Transform* flag = _remainingValueFlag.Get())
        engine::TweenScale(*flag, kFlagShown, kFlagInSeconds);
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_clickFlameObjectiveID, kObjectiveDelay);
}

}  // namespace EighthGrade
}  // namespace lab::chemistry_biology_earth
