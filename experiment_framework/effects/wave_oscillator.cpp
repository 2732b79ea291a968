/*
 * Moves transforms along an axis by summing damped sines, with two lifetimes for the waves. The
 * plain oscillator records resting positions in Start, then advances in Update and erases waves as
 * they fade. The restartable one also records in Start, but its waves run in a routine that
 * StartWave launches after resetting the working values. Both place the object at its recorded
 * start plus the current sum, so rounding does not pile up, and Start has to run before any
 * motion.
 */
#include "experiment_framework/effects/wave_oscillator.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace lab::framework {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Both oscillators start each object where the scene put it; an object without its transform is
// reported and left out.
template <class Oscillating>
bool RecordStart(Oscillating& object) {
    auto* target = object.osciTransform.Get();
    if (target == nullptr) {
        engine::Log::Error("No Transform To Oscillate!!");
        return false;
    }
    object.startLocalPosition = target->localPosition();
    return true;
}

}  // namespace

void OscillationInfo::Describe(engine::Fields<OscillationInfo>& f) {
    f.Field("range", &OscillationInfo::range);
    f.Field("dampRate", &OscillationInfo::dampRate);
    f.Field("currentDegree", &OscillationInfo::currentDegree);
    f.Field("frequency", &OscillationInfo::frequency);
}

void OscillatingObject::Describe(engine::Fields<OscillatingObject>& f) {
    f.Field("osciTransform", &OscillatingObject::osciTransform);
    f.Field("infos", &OscillatingObject::infos);
}

void WaveOscillator::Describe(engine::Fields<WaveOscillator>& f) {
    f.Field("rangeMultiplier", &WaveOscillator::rangeMultiplier);
    f.Field("speedMultiplier", &WaveOscillator::speedMultiplier);
    f.Field("ignoredRange", &WaveOscillator::ignoredRange);
    f.Field("osiObjects", &WaveOscillator::osiObjects);
    f.Field("oscillationAxis", &WaveOscillator::oscillationAxis);
}

void WaveOscillator::Start() {
    // The result can be ignored here because Update tests the transform itself.
    for (auto& object : osiObjects) RecordStart(object);
}

void WaveOscillator::Update() {
    const float dt = engine::Time::deltaTime();
    for (auto& object : osiObjects) {
        auto* target = object.osciTransform.Get();
        if (target == nullptr || object.infos.empty()) continue;
        float sum = 0.0f;
        for (auto& info : object.infos) {
            // Applied to what is left each frame, so the decay is close to exponential: a dampRate
            // of 0.5 at 0.02 seconds per frame multiplies by 0.99, leaving about 0.605 of the
            // range after fifty frames.
            info.range *= 1.0f - dt * info.dampRate;
            // The phase is accumulated instead of computed from the clock, so a change of
            // speedMultiplier alters the pace without a jump. Frequency 2 over 0.02 seconds adds
            // 0.04 turns, about 0.251 radians.
            info.currentDegree += dt * kTwoPi * info.frequency * speedMultiplier;
            sum += info.range * std::sin(info.currentDegree);
        }
        target->SetLocalPosition(object.startLocalPosition + oscillationAxis * (sum * rangeMultiplier));
        // Erased after the position is written, so a wave still counts in the frame it fades out.
        // Once the list is empty the object is skipped and keeps the last offset written.
        std::erase_if(object.infos,
                      [this](const OscillationInfo& info) { return info.range < ignoredRange; });
    }
}

void BalanceOscillationInfo::Describe(engine::Fields<BalanceOscillationInfo>& f) {
    f.Field("range", &BalanceOscillationInfo::range);
    f.Field("dampRate", &BalanceOscillationInfo::dampRate);
    f.Field("startDegree", &BalanceOscillationInfo::startDegree);
    f.Field("frequency", &BalanceOscillationInfo::frequency);
}

void BalanceOscillatingObject::Describe(engine::Fields<BalanceOscillatingObject>& f) {
    f.Field("ignoredRange", &BalanceOscillatingObject::ignoredRange);
    f.Field("osciTransform", &BalanceOscillatingObject::osciTransform);
    f.Field("infos", &BalanceOscillatingObject::infos);
}

void WaveOscillator_TempBalance::Describe(engine::Fields<WaveOscillator_TempBalance>& f) {
    f.Field("rangeMultiplier", &WaveOscillator_TempBalance::rangeMultiplier);
    f.Field("speedMultiplier", &WaveOscillator_TempBalance::speedMultiplier);
    f.Field("osiObjects", &WaveOscillator_TempBalance::osiObjects);
    f.Field("oscillationAxis", &WaveOscillator_TempBalance::oscillationAxis);
    f.Operation("StartWave", &WaveOscillator_TempBalance::StartWave);
    f.Operation("ResetWave", &WaveOscillator_TempBalance::ResetWave);
}

void WaveOscillator_TempBalance::ResetRecords(BalanceOscillatingObject& object) {
    for (auto& info : object.infos) {
        // The authored range and startDegree stay untouched, which is what makes a restart
        // possible. A startDegree of 90 becomes about 1.571 radians, so that wave begins near its
        // peak.
        info.currentRange = info.range;
        info.currentDegree = info.startDegree * 3.1415927f / 180.0f;
    }
}

void WaveOscillator_TempBalance::Start() {
    for (auto& object : osiObjects)
        if (RecordStart(object)) ResetRecords(object);
}

void WaveOscillator_TempBalance::StartWave() {
    // A loop still running must end first, or two would advance the same records in every frame
    // and double the pace and the damping.
    StopAllRoutines();
    // Comes before the activity test, so an inactive object is still put back to its start.
    ResetWave();
    if (gameObject().activeInHierarchy()) StartRoutine(Wave());
}

void WaveOscillator_TempBalance::ResetWave() {
    for (auto& object : osiObjects) {
        ResetRecords(object);
        // Uses the position recorded by Start. A running routine is not stopped here; it carries
        // on from the reset values.
        if (auto* target = object.osciTransform.Get()) target->SetLocalPosition(object.startLocalPosition);
    }
}

engine::Routine WaveOscillator_TempBalance::Wave() {
    while (true) {
        const float dt = engine::Time::deltaTime();
        for (auto& object : osiObjects) {
            auto* target = object.osciTransform.Get();
            if (target == nullptr || object.infos.empty()) continue;
            float sum = 0.0f;
            for (auto& info : object.infos) {
                // Faded waves are passed over, not erased, so that the next start can revive them.
                // When all have faded the sum is 0 and the object rests exactly at its start.
                if (info.currentRange < object.ignoredRange) continue;
                info.currentRange *= 1.0f - dt * info.dampRate;
                info.currentDegree += dt * kTwoPi * info.frequency * speedMultiplier;
                sum += info.currentRange * std::sin(info.currentDegree);
            }
            target->SetLocalPosition(object.startLocalPosition + oscillationAxis * (sum * rangeMultiplier));
        }
        // Gives control back once per frame; the loop has no end of its own and runs until its
        // routine is stopped.
        co_await engine::NextFrame{};
    }
}

}  // namespace lab::framework
