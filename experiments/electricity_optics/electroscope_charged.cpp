/*
 * Turns the rods' distances to the sensor disk into a blade angle and a share of electrons sent to
 * their alternate places. Start builds the electrons and sets _ready last; until then Update does
 * nothing. CheckCharging, called from the trigger callbacks, sets isCharged and raises the
 * channel; the next Update sees the flag, lights the ring and goes over to the charged formulas.
 * Update measures the movers once a frame, and BladeAngle and Redistribute both work from that one
 * Nearness, so blade and electrons answer the same rods.
 */
#include "experiments/electricity_optics/electroscope_charged.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

using engine::Mathf;

constexpr float kBladeLimit = 90.0f;
constexpr int kBladeErrorEveryFrames = 120;

}  // namespace

void ElectroscopeCharged::Describe(engine::Fields<ElectroscopeCharged>& f) {
    using C = ElectroscopeCharged;
    f.Base<ElectroscopeElectrons>();
    f.Field("chargedAngle", &C::chargedAngle);
    f.Field("extraAngle", &C::extraAngle);
    f.Field("isCharged", &C::isCharged);
    f.Field("chargedDistribution", &C::chargedDistribution);
    f.Field("minChargedRetention", &C::minChargedRetention);
    f.Field("sensorElectronCount", &C::sensorElectronCount);
    f.Field("electroscopeIsChargedEvent", &C::electroscopeIsChargedEvent);
    f.Field("preferBladeNextMove", &C::preferBladeNextMove);
}

void ElectroscopeCharged::Start() {
    if (!objectToRotate) engine::Log::Error("❌ ElectroscopeCharged: objectToRotate is NULL! چرخش ممکن نیست.");
    if (movers.empty())
        engine::Log::Warning(
            "⚠️ ElectroscopeCharged: movers array is empty! شارژ شدن ممکن نیست.");
    // Tested before the spawning, which calls Instantiate on the template unchecked. The gaps
    // above are logged and the start goes on.
    if (electronTemplate == nullptr) {
        engine::Log::Error("ElectroscopeCharged on " + gameObject().name() +
                           ": electronTemplate not set; the electroscope is switched off");
        SetEnabled(false);
        return;
    }
    if (electroscopeIsChargedEvent == nullptr)
        engine::Log::Warning("ElectroscopeCharged on " + gameObject().name() +
                             ": electroscopeIsChargedEvent not set; its charging is not announced");
    SpawnPathElectrons();
    SpawnSensorChargeElectrons();
    CacheMoverColliders();
    _ready = true;
}

void ElectroscopeCharged::SpawnPathElectrons() {
    const int n = ElectronTotal();
    std::vector<int> bladeSlots;
    ShuffledSlots(bladeSlots, n);
    electrons.reserve(static_cast<std::size_t>(n));
    for (std::vector<int>* scratch : {&_atAlternate, &_atRest, &_bladeZone, &_stem})
        scratch->reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        SpawnElectron(i, bladeSlots[static_cast<std::size_t>(i)],
                      GetRandomPointInLocalBoxTop(topPlateBounds.Get(), i));
}

void ElectroscopeCharged::SpawnSensorChargeElectrons() {
    engine::Transform* disk = sensor.Get();
    if (disk == nullptr) {
        engine::Log::Warning(
            "⚠️ SpawnSensorChargeElectrons: sensor is NULL! این گروه اسپاون نمیشود.");
        return;
    }
    for (int i = 0; i < sensorElectronCount; ++i) {
        engine::GameObject& electron = electronTemplate->Instantiate(disk);
        engine::Transform& t = electron.transform();
        t.SetLocalRotation(engine::Quaternion::identity());
        const float a = engine::Random::Range(0.0f, 2.0f * Mathf::PI);
        // A uniform radius crowds the electrons towards the centre: on average half of them fall
        // within half the radius, a quarter of the disk's area.
        const float r = engine::Random::Range(0.0f, sensorRadius);
        const float y = engine::Random::Range(-sensorThickness / 2.0f, sensorThickness / 2.0f);
        t.SetLocalPosition({r * std::cos(a), y, r * std::sin(a)});
        if (t.childCount() > 0) t.GetChild(0)->gameObject().SetActive(false);
        sensorChargeElectrons.emplace_back(&electron);
    }
}

void ElectroscopeCharged::CheckCharging(const engine::Collider& other) {
    if (movers.empty() || isCharged) return;
    const engine::GameObject& touching = other.gameObject();
    const engine::GameObject& top = other.transform().root().gameObject();
    for (const MoverSettings& mover : movers) {
        const engine::Transform* rod = mover.moverTransform.Get();
        if (rod == nullptr) continue;
        // Compares addresses. A child collider matches through the root, so this works for a rod
        // that is itself a top-level object; a nested rod matches by its own object alone.
        const bool belongs = &touching == &rod->gameObject() || &top == &rod->gameObject();
        if (!belongs || !(mover.chargeSign < 0.0f)) continue;
        // Set before the raise, so that listeners already find it charged.
        isCharged = true;
        if (electroscopeIsChargedEvent) electroscopeIsChargedEvent->Raise();
        return;
    }
}

void ElectroscopeCharged::SetElectronTarget(ElectronLogic& el, float newTarget) {
    // A repeated request must not restart the timing: the speed would be worked out from what is
    // left of the way and the electron would slow down.
    if (Mathf::Approximately(newTarget, el.targetProgress)) return;
    el.targetProgress = newTarget;
    const float d = std::fabs(newTarget - el.progress);
    // Speed in proportion to distance gives equal times: 0.5 of the path at electronSpeed 6 runs
    // at 3 and takes 1/6 s. A distance near 0 gets electronSpeed itself, so the speed does not
    // fall to nothing.
    el.transitionSpeed = d > 0.0001f ? d * std::max(electronSpeed, 0.0001f) : electronSpeed;
}

// 1 at the disk, 0 at detectionRange and beyond; with a range of 5, a distance of 2.5 gives 0.5.
float ElectroscopeCharged::NearnessOf(float distance) const {
    return 1.0f - Mathf::Clamp01(distance / detectionRange);
}

// Charged, the two signs add up: a negative rod on the disk gives 45 + 25 = 70, a positive one 20,
// both together 45. Uncharged, a negative rod in range takes precedence. At the edge of the range
// nearness is close to 0, so the angle steps from 0 to about 45 as a rod comes in.
float ElectroscopeCharged::BladeAngle(float closestDistance, const Nearness& near) const {
    if (isCharged)
        return chargedAngle + (near.negativeNear ? NearnessOf(near.negativeDistance) * extraAngle : 0.0f) -
               (near.positiveNear ? NearnessOf(near.positiveDistance) * extraAngle : 0.0f);
    if (near.negativeNear) return chargedAngle + NearnessOf(closestDistance) * extraAngle;
    if (near.positiveNear) return chargedAngle - NearnessOf(closestDistance) * extraAngle;
    return 0.0f;
}

void ElectroscopeCharged::Update() {
    if (!_ready) return;
    if (isCharged && !sensorElectronsActivated) {
        for (const auto& held : sensorChargeElectrons)
            if (engine::GameObject* electron = held.Get();
                electron != nullptr && electron->transform().childCount() > 0)
                electron->transform().GetChild(0)->gameObject().SetActive(true);
        sensorElectronsActivated = true;
    }

    Nearness near;
    float closest = kFarAway;
    float sign = 0.0f;
    const engine::Transform* disk = sensor.Get();
    for (std::size_t i = 0; disk != nullptr && i < movers.size(); ++i) {
        MoverSettings& mover = movers[i];
        if (!mover.moverTransform) continue;
        const float d = DistanceToSensorDisk(GetClosestPointOnMover(static_cast<int>(i), disk->position()));
        // Written as a negation so that a NaN distance counts as out of range too.
        if (!(d < detectionRange)) continue;
        if (mover.chargeSign < 0.0f) {
            near.negativeNear = true;
            near.negativeDistance = std::min(near.negativeDistance, d);
        } else if (mover.chargeSign > 0.0f) {
            near.positiveNear = true;
            near.positiveDistance = std::min(near.positiveDistance, d);
        }
        if (d < closest) {
            closest = d;
            sign = mover.chargeSign;
        }
        // Waits for the charge, so a rod already near reports in the first Update after it. The
        // rod is marked done even with no objective set.
        if (!mover.questIsDone && isCharged) {
            if (_moveBarsToElectroscopeObjectiveID)
                framework::QuestEventManager::InvokeDoneTheQuestObjective(_moveBarsToElectroscopeObjectiveID);
            mover.questIsDone = true;
        }
    }
    const float closestDistance = std::min(closest, detectionRange);

    const float angle = BladeAngle(closestDistance, near);
    if (objectToRotate)
        TurnBladeTowards(std::clamp(angle, -kBladeLimit, kBladeLimit));
    else if (engine::Time::frameCount() % kBladeErrorEveryFrames == 0)
        engine::Log::Error(
            "❌ ElectroscopeCharged: objectToRotate is missing; assign it so that the blade turns");

    // Comes after the turn, so that blade electrons are put in place for the new angle in the same
    // frame.
    if (bottomBladeBounds)
        for (ElectronLogic& el : electrons)
            if (MovedBladeSlot(el, 0.0000001f, false)) PlaceElectron(el);

    Redistribute(closestDistance, sign, near);
}

void ElectroscopeCharged::Redistribute(float closestDistance, float sign, const Nearness& near) {
    float share = 0.0f;
    if (isCharged) {
        const float negative = near.negativeNear ? NearnessOf(near.negativeDistance) : 0.0f;
        const float positive = near.positiveNear ? NearnessOf(near.positiveDistance) : 0.0f;
        // With the defaults, no rod gives 0.5, a negative rod on the disk 1.5 cut to 1, a positive
        // one -0.5 raised to 0.4. The floor must not exceed 1, since std::clamp needs low <= high.
        share = std::clamp(negative + chargedDistribution - positive, minChargedRetention, 1.0f);
    } else {
        share = InductionStrength(closestDistance, sign);
    }
    SortCandidates(isCharged ? Candidates::SensorGroup : CandidatesOfSign(sign));
    const int candidates = static_cast<int>(_atAlternate.size() + _atRest.size());
    // Counted afresh each frame: with 20 candidates, share 0.5 and 7 already sent, need is 3, and
    // one of those leaves now.
    const int need =
        Mathf::RoundToInt(share * static_cast<float>(candidates)) - static_cast<int>(_atAlternate.size());

    if (need > 0 && !_atRest.empty()) {
        _bladeZone.clear();
        _stem.clear();
        for (int index : _atRest)
            (electrons[static_cast<std::size_t>(index)].isBladeZone ? _bladeZone : _stem).push_back(index);
        // The preferred group gives way when it is empty. As _atRest holds something, one of the
        // two lists does too, so the pool is not empty.
        std::vector<int>& pool =
            preferBladeNextMove || _stem.empty() ? (_bladeZone.empty() ? _stem : _bladeZone) : _stem;
        ElectronLogic& el = electrons[static_cast<std::size_t>(TakeAny(pool))];
        SetElectronTarget(el, el.altProgress);
        // Turns over at each departure, also when the other group had to stand in; returns leave
        // it alone.
        preferBladeNextMove = !preferBladeNextMove;
    } else if (need < 0 && !_atAlternate.empty()) {
        ElectronLogic& el = electrons[static_cast<std::size_t>(TakeAny(_atAlternate))];
        SetElectronTarget(el, el.initialProgress);
    }
    MoveElectrons(true);
}

}  // namespace lab::electricity_optics
