/*
 * Shows induction by boiling each frame's rods down to a distance, a charge sign and a blade
 * fraction. Start checks the references, spawns the electrons with a hidden hole each, and only
 * then sets _ready, without which Update returns at once. UpdateElectrons turns distance and sign
 * into a wanted count, retargets only as many electrons as the difference needs, and then lets the
 * inherited machinery move them.
 */
#include "experiments/electricity_optics/electroscope_neutral.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

void ElectroscopeNeutral::Describe(engine::Fields<ElectroscopeNeutral>& f) {
    f.Base<ElectroscopeElectrons>();
    f.Field("holeTemplate", &ElectroscopeNeutral::holeTemplate);
    f.Field("maxRotation", &ElectroscopeNeutral::maxRotation);
}

// Collects the missing names before logging, so an object lacking both sensor and holeTemplate
// gives one error listing "sensor, holeTemplate" instead of two.
bool ElectroscopeNeutral::HasItsReferences() const {
    std::string missing;
    const auto need = [&missing](bool present, const char* name) {
        if (present) return;
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    // Only an empty list fails here; an entry whose moverTransform is unset still counts, and
    // Update skips it.
    need(!movers.empty(), "movers");
    need(static_cast<bool>(sensor), "sensor");
    need(static_cast<bool>(objectToRotate), "objectToRotate");
    need(electronTemplate != nullptr, "electronTemplate");
    need(holeTemplate != nullptr, "holeTemplate");
    need(static_cast<bool>(topPlateBounds), "topPlateBounds");
    need(static_cast<bool>(bottomBladeBounds), "bottomBladeBounds");
    if (missing.empty()) return true;
    engine::Log::Error("ElectroscopeNeutral on " + gameObject().name() + ": " + missing +
                       " not set; the electroscope is switched off");
    return false;
}

void ElectroscopeNeutral::Start() {
    if (!HasItsReferences()) {
        SetEnabled(false);
        return;
    }
    SpawnElectronsLocally();
    CacheMoverColliders();
    _ready = true;
}

void ElectroscopeNeutral::SpawnElectronsLocally() {
    const int n = ElectronTotal();
    std::vector<int> bladeSlots;
    std::vector<int> topSlots;
    ShuffledSlots(bladeSlots, n);
    ShuffledSlots(topSlots, n);
    electrons.reserve(static_cast<std::size_t>(n));
    _atAlternate.reserve(static_cast<std::size_t>(n));
    _atRest.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        ElectronLogic& el =
            SpawnElectron(i, bladeSlots[at], GetRandomPointInLocalBoxTop(topPlateBounds.Get(), topSlots[at]));
        engine::GameObject& hole = holeTemplate->Instantiate(&transform());
        hole.transform().SetLocalPosition(PointAt(el, el.initialProgress));
        hole.SetActive(false);
        el.holeTr = &hole.transform();
    }
}

void ElectroscopeNeutral::Update() {
    // A switched-off electroscope can be switched on again by the lesson; it still lacks its parts.
    if (!_ready) return;
    float lastSign = 0.0f;
    float closest = kFarAway;
    float leafFraction = 0.0f;
    const engine::Vector3 disk = sensor->position();
    for (std::size_t i = 0; i < movers.size(); ++i) {
        MoverSettings& mover = movers[i];
        if (!mover.moverTransform) continue;
        const float d = DistanceToSensorDisk(GetClosestPointOnMover(static_cast<int>(i), disk));
        if (!(d < detectionRange)) continue;
        // Sign and fraction are overwritten by each rod in range while closest keeps the minimum,
        // so the order of movers matters. At distance 0.5 with a range of 5 the fraction is 0.9,
        // or 81 degrees when maxRotation is 90.
        lastSign = mover.chargeSign;
        closest = std::min(closest, d);
        leafFraction = 1.0f - d / detectionRange;
        if (!mover.questIsDone) {
            if (_moveBarsToElectroscopeObjectiveID)
                framework::QuestEventManager::InvokeDoneTheQuestObjective(_moveBarsToElectroscopeObjectiveID);
            mover.questIsDone = true;
        }
    }
    // With no rod in range the electrons are still updated, with sign zero, so that those sent out
    // earlier go home.
    const bool inRange = closest <= detectionRange;
    TurnBladeTowards(inRange ? maxRotation * leafFraction : 0.0f);
    if (inRange)
        UpdateElectrons(closest, lastSign);
    else
        UpdateElectrons(detectionRange, 0.0f);
}

void ElectroscopeNeutral::UpdateElectrons(float closestDistance, float sign) {
    for (ElectronLogic& el : electrons) {
        MovedBladeSlot(el, 1e-10f, true);
        // Placed after MovedBladeSlot, so the hole follows the electron's data as that call leaves
        // it.
        if (engine::Transform* hole = el.holeTr.Get())
            hole->SetLocalPosition(PointAt(el, el.initialProgress));
    }
    const float strength = InductionStrength(closestDistance, sign);
    SortCandidates(CandidatesOfSign(sign));
    const int candidates = static_cast<int>(_atAlternate.size() + _atRest.size());
    // The wanted count less those already in _atAlternate: with 20 candidates, 10 of them away,
    // strength 0.9 gives 18 - 10, so 8 more go; strength 0.2 gives 4 - 10, so 6 are called back.
    // At most one of the two loops runs.
    int need = engine::Mathf::RoundToInt(strength * static_cast<float>(candidates)) -
               static_cast<int>(_atAlternate.size());
    for (; need > 0 && !_atRest.empty(); --need) {
        ElectronLogic& el = electrons[static_cast<std::size_t>(TakeAny(_atRest))];
        el.targetProgress = el.altProgress;
    }
    for (; need < 0 && !_atAlternate.empty(); ++need) {
        ElectronLogic& el = electrons[static_cast<std::size_t>(TakeAny(_atAlternate))];
        el.targetProgress = el.initialProgress;
    }
    MoveElectrons(false);
}

}  // namespace lab::electricity_optics
