/*
 * Turns battery contact into burn marks on steel wool and into quest reports. Trigger enter and
 * stay both lead to Touch, which finds the wool, hands AddBurnPoint the point of the touched
 * collider nearest the battery's tip, and then calls ReportBurn. Marks and reports are limited
 * separately, so a point the wool drops can still lead to a report. Leaving the trigger stops the
 * sparks but keeps the marks.
 */
#include "experiments/chemistry_biology_earth/steel_wool_burn_controller.h"

#include <algorithm>
#include <span>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr float kThrottleSeconds = 0.3f;
constexpr float kThrottleRadiusShare = 0.4f;
// A move of exactly the throttle distance counts as a move, though in single precision it may
// come out a hair short of it.
constexpr float kThrottleTolerance = 1e-6f;

}  // namespace

SteelWoolBurnController::SteelWoolBurnController() {
    // The whole array is uploaded, unused slots included, so a slot not yet written needs a start
    // time that tells it apart.
    burnData.fill(engine::Vector4(0, 0, 0, kEmptySlot));
}

void SteelWoolBurnController::Describe(engine::Fields<SteelWoolBurnController>& f) {
    using S = SteelWoolBurnController;
    f.Field("steelRenderer", &S::steelRenderer);
    f.Field("burnParticles", &S::burnParticles);
    f.Field("cachedMaxRadius", &S::cachedMaxRadius);
    f.Operation("StopParticles", &S::StopParticles);
}

void SteelWoolBurnController::Start() {
    engine::Renderer* wool = steelRenderer.Get();
    if (wool == nullptr) return;
    mats = wool->materials();
    // The first material's radius replaces the preset one and sets the throttle distance for the
    // whole wool; without that property the preset stays.
    if (!mats.empty() && mats.front() && mats.front()->HasProperty("_MaxBurnRadius"))
        cachedMaxRadius = mats.front()->GetFloat("_MaxBurnRadius");
}

void SteelWoolBurnController::AddBurnPoint(engine::Vector3 worldPoint) {
    const float now = engine::Time::time();
    // A point is dropped when it is both soon and near: with a radius of 0.15, within 0.3 s and
    // under 0.06 away. A dropped point leaves the last time and place alone, so a battery held
    // still marks again 0.3 s after the last mark.
    if (now - lastAddedTime < kThrottleSeconds &&
        engine::Vector3::Distance(worldPoint, lastAddedPoint) <
            kThrottleRadiusShare * cachedMaxRadius - kThrottleTolerance)
        return;
    lastAddedTime = now;
    lastAddedPoint = worldPoint;
    burnData[static_cast<std::size_t>(currentIndex)] =
        engine::Vector4(worldPoint.x, worldPoint.y, worldPoint.z, now);
    // After slot 31 the index wraps to 0, so in a full ring it points at the oldest mark, the next
    // to be overwritten.
    currentIndex = (currentIndex + 1) % MAX_BURNS;
    activeBurns = std::min(activeBurns + 1, MAX_BURNS);
    for (const auto& material : mats) {
        if (!material) continue;
        material->SetVectorArray("_BurnData", std::span<const engine::Vector4>(burnData));
        material->SetInt("_ActiveBurns", activeBurns);
    }
    engine::ParticleSystem* sparks = burnParticles.Get();
    if (sparks == nullptr) return;
    sparks->transform().SetPosition(worldPoint);
    if (!sparks->isPlaying()) sparks->Play();
}

void SteelWoolBurnController::StopParticles() {
    if (engine::ParticleSystem* sparks = burnParticles.Get())
        sparks->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
}

void BatteryContactController::Describe(engine::Fields<BatteryContactController>& f) {
    using B = BatteryContactController;
    f.Field("batteryTip", &B::batteryTip);
    f.Field("_burnWoolObjectiveID", &B::_burnWoolObjectiveID);
    f.Field("_questDelay", &B::_questDelay);
}

// The touched collider may sit on or below the wool's object, or above it, so the parents are
// searched first and then the children.
SteelWoolBurnController* BatteryContactController::WoolOf(const engine::Collider& touched) {
    if (auto* wool = touched.GetComponentInParent<SteelWoolBurnController>()) return wool;
    return touched.GetComponentInChildren<SteelWoolBurnController>();
}

void BatteryContactController::OnTriggerEnter(engine::Collider& other) {
    Touch(other);
}

void BatteryContactController::OnTriggerStay(engine::Collider& other) {
    Touch(other);
}

void BatteryContactController::OnTriggerExit(engine::Collider& other) {
    if (SteelWoolBurnController* wool = WoolOf(other)) wool->StopParticles();
}

void BatteryContactController::Touch(engine::Collider& touched) {
    SteelWoolBurnController* wool = WoolOf(touched);
    if (wool == nullptr) return;
    const engine::GameObject* tip = batteryTip.Get();
    if (tip == nullptr) return;
    wool->AddBurnPoint(touched.ClosestPoint(tip->transform().position()));
    ReportBurn();
}

void BatteryContactController::ReportBurn() {
    const float now = engine::Time::time();
    // The quest drops an in-order report made before the objective is current, so the report is
    // repeated while the battery touches; one pending at a time keeps the repeats from piling up.
    if (_reportPending && now < _reportDueAt) return;
    // The flag stays up from here on and the due time decides: with a delay of 0.5, a report at
    // 2.0 holds back others until 2.5. A delay of 0 or less is due at once and holds back nothing.
    _reportPending = true;
    _reportDueAt = now + std::max(_questDelay, 0.0f);
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_burnWoolObjectiveID, _questDelay);
}

}  // namespace lab::chemistry_biology_earth
