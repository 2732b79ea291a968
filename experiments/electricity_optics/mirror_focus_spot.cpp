/*
 * Projects the paper and the window onto the mirror's optical axis each frame and turns the
 * paper's distance from the focal point into the size and brightness of a light disc. The same
 * defocus value drives the indicator and the objective, which _focalLengthQuestIsDone limits to
 * one report.
 */
#include "experiments/electricity_optics/mirror_focus_spot.h"

#include <algorithm>
#include <cmath>

#include "engine/math/number_format.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

// Keeps the divisor above zero when the window's distance, and with it the focal distance, is
// zero.
constexpr float kSmallestSpan = 0.0001f;

}  // namespace

void MirrorFocusSpot::Describe(engine::Fields<MirrorFocusSpot>& f) {
    using M = MirrorFocusSpot;
    f.Field("mirror", &M::mirror);
    f.Field("window", &M::window);
    f.Field("paper", &M::paper);
    f.Field("spotRenderer", &M::spotRenderer);
    f.Field("opticalAxis", &M::opticalAxis);
    f.Field("focusPercent", &M::focusPercent);
    f.Field("focusSpotRadius", &M::focusSpotRadius);
    f.Field("maxSpotRadius", &M::maxSpotRadius);
    f.Field("baseIntensity", &M::baseIntensity);
    f.Field("minimumIntensity", &M::minimumIntensity);
    f.Field("distanceText", &M::distanceText);
    f.Field("board", &M::board);
    f.Field("normalTextColor", &M::normalTextColor);
    f.Field("focusTextColor", &M::focusTextColor);
    f.Field("focusColorRange", &M::focusColorRange);
    f.Field("focusIndicator", &M::focusIndicator);
    f.Field("_focalLengthQuest", &M::_focalLengthQuest);
}

engine::Vector3 MirrorFocusSpot::GetOpticalAxisWorldDir() const {
    return mirror ? AxisDirection(*mirror, opticalAxis) : engine::Vector3::zero();
}

void MirrorFocusSpot::LateUpdate() {
    if (!mirror || !window || !paper || !spotRenderer) return;
    const engine::Vector3 dir = GetOpticalAxisWorldDir();
    const engine::Vector3 from = mirror->position();
    // Signed distance along the axis: sideways movement of the paper does not count, and a paper
    // on the other side gives a negative value.
    const float paperDistance = engine::Vector3::Dot(dir, paper->position() - from);
    const float windowDistance = engine::Vector3::Dot(dir, window->position() - from);
    if (distanceText) {
        distanceText->SetText(engine::Format("{0:F2} m", std::fabs(paperDistance)));
        if (board) {
            const engine::Vector3 at = board->position();
            // Only z changes: the board sits halfway between mirror and paper in world z.
            board->SetPosition({at.x, at.y, (from.z + paper->position().z) / 2});
        }
    }
    // A window at 5 with 40 percent puts the focal point at 2.
    const float focal = windowDistance * focusPercent / 100.0f;
    const float defocus = std::fabs(paperDistance - focal);
    if (distanceText) {
        const bool inFocus = defocus <= focusColorRange;
        if (focusIndicator) focusIndicator->SetActive(inFocus);
        if (inFocus && !_focalLengthQuestIsDone) {
            framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_focalLengthQuest, kObjectiveDelay);
            _focalLengthQuestIsDone = true;
        }
    }
    // Scaled by the longer side of the focal point. With focal 2 and window 5 the span is 3, so a
    // paper at 3.5 gives t = 0.5 and, by default, a radius of 0.05 + 0.5 * 0.95 = 0.525.
    const float t = defocus / std::max({std::fabs(focal), std::fabs(windowDistance - focal), kSmallestSpan});
    const float radius = focusSpotRadius + std::min(t, 1.0f) * (maxSpotRadius - focusSpotRadius);
    engine::Transform& disc = spotRenderer->transform();
    // The scale is a diameter, hence twice the radius.
    disc.SetLocalScale(ScaledAcross(disc.localScale(), opticalAxis, engine::Vector3::one() * (2 * radius)));
    WriteIntensity(*spotRenderer, _block,
                   SpotBrightness(focusSpotRadius, radius, baseIntensity, minimumIntensity));
}

}  // namespace lab::electricity_optics
