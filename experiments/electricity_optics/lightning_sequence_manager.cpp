/*
 * Plays bolts through a routine that raises travelProgress frame by frame; each bolt reads that
 * value when it draws its path. The preset setters go through ChangePreset, while OnEnable
 * compares preset with previousPreset to catch a change made directly to the field. Both routes
 * end in StartSequence or StopSequence, which share the one handle _running. That handle is
 * emptied whenever a run ends or is stopped, so IsSequenceRunning reflects the current run.
 */
#include "experiments/electricity_optics/lightning_sequence_manager.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace lab::electricity_optics {

using Preset = LightningSequenceManager::SequencePreset;

void Describe(engine::EnumValues<Preset>& e) {
    e.Value("Idle", Preset::Idle)
        .Value("SingleBolt", Preset::SingleBolt)
        .Value("Sequential", Preset::Sequential);
}

void LightningSequenceManager::Describe(engine::Fields<LightningSequenceManager>& f) {
    using M = LightningSequenceManager;
    f.Field("preset", &M::preset);
    f.Field("bolts", &M::bolts);
    f.Field("travelDuration", &M::travelDuration);
    f.Field("delayBetween", &M::delayBetween);
    f.Field("deactivateBeforeStart", &M::deactivateBeforeStart);
    f.Field("activateOnPlay", &M::activateOnPlay);
    f.Field("applyPresetImmediately", &M::applyPresetImmediately);
    f.Field("singleBoltIndex", &M::singleBoltIndex);
    f.Field("autoStart", &M::autoStart);
    f.Field("ease", &M::ease);
    f.Operation("SetPresetIdle", &M::SetPresetIdle);
    f.Operation("SetPresetSingleBolt", &M::SetPresetSingleBolt);
    f.Operation("SetPresetSequential", &M::SetPresetSequential);
    f.Operation("SetPresetByIndex", &M::SetPresetByIndex);
    f.Operation("StartSequence", &M::StartSequence);
    f.Operation("StopSequence", &M::StopSequence);
}

// With both values equal, an OnEnable that finds the preset unchanged starts nothing and leaves
// the first run to Start.
void LightningSequenceManager::Awake() {
    previousPreset = preset;
}

void LightningSequenceManager::OnEnable() {
    // Comes before the transition so that a run started there uses the corrected values.
    if (applyPresetImmediately) ApplyPreset();
    HandlePresetTransition(previousPreset, preset);
    previousPreset = preset;
}

void LightningSequenceManager::Start() {
    ApplyPreset();
    if (autoStart && preset != Preset::Idle) StartSequence();
    previousPreset = preset;
}

void LightningSequenceManager::SetPresetIdle() {
    ChangePreset(Preset::Idle, true);
}

void LightningSequenceManager::SetPresetSingleBolt() {
    ChangePreset(Preset::SingleBolt, true);
}

void LightningSequenceManager::SetPresetSequential() {
    ChangePreset(Preset::Sequential, true);
}

// The enum has int as its fixed underlying type, so casting any index is well defined, negative
// ones included.
void LightningSequenceManager::SetPresetByIndex(int index) {
    // An index naming no preset plays nothing: a run of an unknown preset ends at once.
    ChangePreset(static_cast<Preset>(index), true);
}

// Writes the corrected values back into the fields: a Sequential preset with a travelDuration of 0
// and a delayBetween of -1 becomes 0.01 and 0.
void LightningSequenceManager::ApplyPreset() {
    if (preset == Preset::Sequential) {
        delayBetween = std::max(delayBetween, 0.0f);
        travelDuration = std::max(travelDuration, 0.01f);
    } else if (preset == Preset::SingleBolt) {
        delayBetween = 0.0f;
        travelDuration = std::max(travelDuration, 0.01f);
    }
    // An empty list is handled apart because std::clamp is undefined when its upper bound, here
    // -1, is below the lower one.
    singleBoltIndex = bolts.empty() ? 0 : std::clamp(singleBoltIndex, 0, static_cast<int>(bolts.size()) - 1);
}

void LightningSequenceManager::HandlePresetTransition(Preset oldPreset, Preset newPreset) {
    if (oldPreset == newPreset) return;
    if (newPreset == Preset::Idle) {
        StopSequence();
        return;
    }
    // A change between two playing presets restarts only with applyPresetImmediately; otherwise a
    // run in progress goes on as it began.
    if (oldPreset == Preset::Idle || applyPresetImmediately) {
        StopSequence();
        StartSequence();
    }
}

// With restartSequence false a playing preset is only recorded and a current run goes on, but Idle
// stops it in either case.
void LightningSequenceManager::ChangePreset(Preset newPreset, bool restartSequence) {
    const Preset oldPreset = preset;
    preset = newPreset;
    if (applyPresetImmediately) ApplyPreset();
    if (newPreset == Preset::Idle) {
        StopSequence();
    } else if (restartSequence) {
        if (oldPreset != Preset::Idle) {
            if (IsSequenceRunning()) StopSequence();
        } else {
            StopSequence();
        }
        StartSequence();
    }
    // Recorded so that a later OnEnable does not act on the same change again.
    previousPreset = preset;
}

void LightningSequenceManager::StartSequence() {
    if (preset == Preset::Idle) return;
    // Two runs at once would both write travelProgress and switch bolts on and off.
    StopRoutine(_running);
    ForgetSequence();
    _running = StartRoutine(RunSequence());
}

// Hides the bolts even when nothing is running, which also clears away the last bolt of a finished
// run.
void LightningSequenceManager::StopSequence() {
    StopRoutine(_running);
    ForgetSequence();
    if (deactivateBeforeStart) HideBolts(true);
}

// Only drops the handle. To end a live routine StopRoutine must be called first, while the handle
// still refers to it.
void LightningSequenceManager::ForgetSequence() {
    _running = {};
}

void LightningSequenceManager::HideBolts(bool resetProgress) {
    for (const auto& bolt : bolts) {
        if (!bolt) continue;
        bolt->gameObject().SetActive(false);
        if (resetProgress) bolt->travelProgress = 0.0f;
    }
}

// Children without a bolt add no entry, so an index in the list can differ from the child's index.
void LightningSequenceManager::AutoFill() {
    bolts.clear();
    for (int i = 0; i < transform().childCount(); ++i)
        if (auto* bolt = transform().GetChild(i)->gameObject().GetComponent<LightningBoltScript>())
            bolts.emplace_back(bolt);
}

// The preset is read once at the start, so changing the field alone does not alter a run in
// progress, while travelDuration is read afresh for each bolt.
engine::Routine LightningSequenceManager::RunSequence() {
    if (bolts.empty() || (preset != Preset::SingleBolt && preset != Preset::Sequential)) {
        ForgetSequence();
        co_return;
    }
    if (deactivateBeforeStart) HideBolts(false);
    const bool single = preset == Preset::SingleBolt;
    const std::size_t first =
        single ? static_cast<std::size_t>(std::clamp(singleBoltIndex, 0, static_cast<int>(bolts.size()) - 1))
               : 0;
    const std::size_t end = single ? first + 1 : bolts.size();
    // The list is read afresh at every step: the scene may change it while a run plays.
    for (std::size_t i = first; i < end && i < bolts.size(); ++i) {
        // A copy of the reference, since the list may change during the waits below and would
        // leave a reference into it dangling.
        const engine::Ref<LightningBoltScript> bolt = bolts[i];
        if (!bolt) continue;
        if (activateOnPlay) bolt->gameObject().SetActive(true);
        bolt->travelProgress = 0.0f;
        // Keeps the division below away from zero and gives even a zero duration one pass through
        // the loop.
        const float duration = std::max(travelDuration, 0.0001f);
        float t = 0.0f;
        while (t < duration) {
            // Time is added before the curve is read: with a duration of 1 and frames of 0.25 the
            // curve is read at 0.25, 0.5, 0.75 and 1.
            t += engine::Time::deltaTime();
            bolt->travelProgress = ease.Evaluate(engine::Mathf::Clamp01(t / duration));
            co_await engine::NextFrame{};
            // The bolt may have been destroyed during the wait, so it is tested again before its
            // next use.
            if (!bolt) break;
        }
        // Ends on the whole path even if the curve's last value is not 1.
        if (bolt) bolt->travelProgress = 1.0f;
        // The pause follows the last bolt too, so a sequential run counts as running until it is
        // over.
        if (!single && delayBetween > 0.0f) co_await engine::WaitForSeconds{delayBetween};
    }
    ForgetSequence();
}

}  // namespace lab::electricity_optics
