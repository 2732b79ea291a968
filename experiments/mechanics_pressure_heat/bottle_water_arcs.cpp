/*
 * Draws three jets as line renderer curves every frame and reveals them point by point from a
 * routine. The two halves meet in the three revealed counters: the sequence, OnEnable and the
 * resets write them and DrawJets reads them, so a change shows at the next draw. Drawing does not
 * depend on a running sequence, so the jets follow the bottle while idle too. StartWaterSequence
 * sets it all off and reports to the quest hub.
 */
#include "experiments/mechanics_pressure_heat/bottle_water_arcs.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Mathf;
using engine::Vector3;

// The weights add up to 1, giving p0 at t = 0 and p3 at t = 1, so a whole jet touches both its
// hole and its landing point.
Vector3 Bezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

void StopSplash(BottleWaterArcs::WaterJet& jet) {
    if (engine::ParticleSystem* splash = jet.impactParticle.Get())
        splash->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

}  // namespace

void BottleWaterArcs::WaterJet::Describe(engine::Fields<WaterJet>& f) {
    f.Field("startPoint", &WaterJet::startPoint);
    f.Field("endPoint", &WaterJet::endPoint);
    f.Field("jetLine", &WaterJet::jetLine);
    f.Field("impactParticle", &WaterJet::impactParticle);
    f.Field("power", &WaterJet::power);
}

void BottleWaterArcs::Describe(engine::Fields<BottleWaterArcs>& f) {
    using B = BottleWaterArcs;
    f.Field("jet1", &B::jet1);
    f.Field("jet2", &B::jet2);
    f.Field("jet3", &B::jet3);
    f.Field("samples", &B::samples);
    f.Field("minSamples", &B::minSamples);
    f.Field("fullQualityScale", &B::fullQualityScale);
    f.Field("lowQualityScale", &B::lowQualityScale);
    f.Field("triggerAnimator", &B::triggerAnimator);
    f.Field("animatorTriggerParameter", &B::animatorTriggerParameter);
    f.Field("startDelay", &B::startDelay);
    f.Field("delayBetweenJets", &B::delayBetweenJets);
    f.Field("pointRevealInterval", &B::pointRevealInterval);
    f.Operation("TriggerSequence", &B::TriggerSequence);
    f.Operation("ResetToIdle", &B::ResetToIdle);
    f.Operation("RecaptureWidths", &B::RecaptureWidths);
}

void WaterPressureController::Describe(engine::Fields<WaterPressureController>& f) {
    using W = WaterPressureController;
    f.Field("_bottleWaterArcs", &W::_bottleWaterArcs);
    f.Field("_startWaterSequenceObjectiveID", &W::_startWaterSequenceObjectiveID);
    f.Field("_highlight", &W::_highlight);
    f.Field("_animator", &W::_animator);
    f.Operation("StartWaterSequence", &W::StartWaterSequence);
}

float BottleWaterArcs::MeanScale() const {
    const Vector3 s = transform().lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

int BottleWaterArcs::PointCount() const {
    const int most = Mathf::Max(samples, 2);
    const int least = Mathf::Clamp(minSamples, 2, most);
    // Equal scales would divide by zero, so they give the fewest points. With the defaults a mean
    // scale of 0.65 gives t = 0.35 / 0.7 = 0.5 and 17 points, midway between 10 and 24.
    const float t =
        fullQualityScale == lowQualityScale
            ? 0.0f
            : Mathf::Clamp01((MeanScale() - lowQualityScale) / (fullQualityScale - lowQualityScale));
    const float n = Mathf::Lerp(static_cast<float>(least), static_cast<float>(most), t);
    return Mathf::Clamp(Mathf::RoundToInt(n), 2, most);
}

void BottleWaterArcs::OnEnable() {
    // Replaces the initial -1, so an enabled bottle shows no water until a sequence or
    // ResetToIdle.
    jet1Revealed = jet2Revealed = jet3Revealed = 0;
    DrawJets();
}

void BottleWaterArcs::Update() {
    DrawJets();
}

void BottleWaterArcs::DrawJets() {
    const float scale = MeanScale();
    const int count = PointCount();
    DrawJet(jet1, jet1Revealed, scale, count);
    DrawJet(jet2, jet2Revealed, scale, count);
    DrawJet(jet3, jet3Revealed, scale, count);
}

void BottleWaterArcs::DrawJet(WaterJet& jet, int revealed, float scale, int count) {
    engine::LineRenderer* line = jet.jetLine.Get();
    const engine::Transform* start = jet.startPoint.Get();
    const engine::Transform* end = jet.endPoint.Get();
    if (line == nullptr || start == nullptr || end == nullptr) return;
    if (!jet.widthCaptured) {
        // Stored per unit of scale: 0.1 at scale 0.5 gives 0.2, which draws 0.05 at scale 0.25. It
        // must be taken before the assignment below overwrites the width. The floor avoids
        // dividing by zero.
        jet.baseWidth = line->widthMultiplier / Mathf::Max(scale, 0.0001f);
        jet.widthCaptured = true;
    }
    line->widthMultiplier = scale * jet.baseWidth;

    const Vector3 p0 = start->position();
    const Vector3 p3 = end->position();
    Vector3 flat = p3 - p0;
    flat.y = 0;
    const float d = flat.magnitude();
    // With the landing point straight below the hole there is no direction to normalise, so p1
    // falls on p0 and the jet drops in a straight line.
    const Vector3 u = d > 0.0001f ? flat / d : Vector3::zero();
    const Vector3 p1 = p0 + u * (d * Mathf::Clamp01(jet.power));
    // A counter from 0 to count - 1 shows a part; -1, or a counter of 15 when the bottle has
    // shrunk to 10 points, shows the whole jet.
    const int shown = revealed >= 0 && revealed <= count - 1 ? revealed : count;
    if (line->positionCount() != shown) line->SetPositionCount(shown);
    // t is divided by the whole count, not by the points shown, so points already revealed keep
    // their place as the jet grows.
    for (int i = 0; i < shown; ++i)
        line->SetPosition(i, Bezier(p0, p1, p3, p3, static_cast<float>(i) / static_cast<float>(count - 1)));
}

void BottleWaterArcs::TriggerSequence() {
    // Stopped first, so the earlier run cannot raise a counter or start a splash after they are
    // cleared.
    StopRoutine(_sequence);
    jet1Revealed = jet2Revealed = jet3Revealed = 0;
    StopSplash(jet1);
    StopSplash(jet2);
    StopSplash(jet3);
    if (engine::Animator* animator = triggerAnimator.Get();
        animator != nullptr && !animatorTriggerParameter.empty())
        animator->SetTrigger(animatorTriggerParameter);
    _sequence = StartRoutine(Sequence());
}

engine::Routine BottleWaterArcs::Sequence() {
    // One routine for the three jets: a restart stops it whole, which nested routines would outlive.
    WaterJet* const jets[] = {&jet1, &jet2, &jet3};
    int* const revealed[] = {&jet1Revealed, &jet2Revealed, &jet3Revealed};
    if (startDelay > 0) co_await engine::WaitForSeconds{startDelay};
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && delayBetweenJets > 0) co_await engine::WaitForSeconds{delayBetweenJets};
        const int total = PointCount();
        for (int i = 1; i <= total; ++i) {
            *revealed[k] = i;
            // No wait after the last point: with 24 points at 0.02 s the splash comes 23 x 0.02 =
            // 0.46 s after the first.
            if (pointRevealInterval > 0 && i < total) co_await engine::WaitForSeconds{pointRevealInterval};
        }
        if (engine::ParticleSystem* splash = jets[k]->impactParticle.Get()) splash->Play();
    }
}

void BottleWaterArcs::ResetToIdle() {
    StopRoutine(_sequence);
    jet1Revealed = jet2Revealed = jet3Revealed = -1;
}

void BottleWaterArcs::RecaptureWidths() {
    jet1.widthCaptured = jet2.widthCaptured = jet3.widthCaptured = false;
    // Drawing at once takes the new widths at the present scale, before it can change.
    DrawJets();
}

void WaterPressureController::StartWaterSequence() {
    if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(true);
    if (BottleWaterArcs* arcs = _bottleWaterArcs.Get()) arcs->TriggerSequence();
    if (engine::GameObject* highlight = _highlight.Get()) highlight->SetActive(false);
    // The delay is passed on, not waited for here, and the report is made even when a reference
    // above is empty.
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_startWaterSequenceObjectiveID,
                                                                  kObjectiveDelay);
}

}  // namespace lab::mechanics_pressure_heat
