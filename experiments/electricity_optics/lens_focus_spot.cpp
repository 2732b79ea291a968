/*
 * Sizes and brightens a disc of light by how far the paper lies from the lens's focal distance,
 * measured along the optical axis. LateUpdate runs the whole chain: signed distance, defocus, a
 * blend from 0 to 1, radius, then the disc's scale and intensity. The same defocus decides whether
 * the line and board show, and only then does UpdatePlayModeDisplay place and fill them. The
 * in-focus answer is raised last.
 */
#include "experiments/electricity_optics/lens_focus_spot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/render/camera.h"
#include "experiments/common/timed_run.h"

namespace lab::electricity_optics {

namespace {

// Lower bound for the divisor of the blend; a defocusRange or lens scale of 0 would otherwise
// divide by 0.
constexpr float kSmallestRange = 0.0001f;
constexpr float kFlatScale = 0.00001f;

// A parent axis flattened to about 0 divides by 1 instead; a larger negative scale keeps its sign.
float Divisor(float scale) {
    return std::fabs(scale) <= kFlatScale ? 1.0f : scale;
}

void Show(engine::Component* part, bool shown) {
    if (part != nullptr) part->gameObject().SetActive(shown);
}

}  // namespace

void LensFocusSpot::Describe(engine::Fields<LensFocusSpot>& f) {
    using L = LensFocusSpot;
    f.Field("showParticleEvent", &L::showParticleEvent);
    f.Field("lens", &L::lens);
    f.Field("sun", &L::sun);
    f.Field("paper", &L::paper);
    f.Field("spotRenderer", &L::spotRenderer);
    f.Field("opticalAxis", &L::opticalAxis);
    f.Field("focusDistance", &L::focusDistance);
    f.Field("defocusRange", &L::defocusRange);
    f.Field("focusSpotRadius", &L::focusSpotRadius);
    f.Field("maxSpotRadius", &L::maxSpotRadius);
    f.Field("baseIntensity", &L::baseIntensity);
    f.Field("minimumIntensity", &L::minimumIntensity);
    f.Field("axisLine", &L::axisLine);
    f.Field("distanceText", &L::distanceText);
    f.Field("board", &L::board);
    f.Field("normalTextColor", &L::normalTextColor);
    f.Field("focusTextColor", &L::focusTextColor);
    f.Field("focusColorRange", &L::focusColorRange);
    f.Field("boardOffset", &L::boardOffset);
}

engine::Vector3 LensFocusSpot::GetOpticalAxisWorldDir() const {
    return lens ? AxisDirection(*lens, opticalAxis) : engine::Vector3::zero();
}

float LensFocusSpot::ScaleFactor() const {
    if (!lens) return 1.0f;
    const engine::Vector3 s = lens->lossyScale();
    return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f;
}

void LensFocusSpot::UpdatePlayModeDisplay(float distanceFromFocus, float lensToPaper) {
    if (!lens || !paper) return;
    const engine::Vector3 from = lens->position();
    const engine::Vector3 to = paper->position();
    if (axisLine) {
        axisLine->useWorldSpace = true;
        const std::array<engine::Vector3, 2> points{from, to};
        axisLine->SetPositions(points);
    }
    if (board) {
        // The offset is added in world units and does not grow with the lens.
        board->SetPosition((from + to) / 2.0f + boardOffset);
        if (const engine::Camera* camera = engine::Camera::main())
            board->SetRotation(camera->transform().rotation());
    }
    if (distanceText) {
        distanceText->SetText(engine::Format("{0:F2} m", std::fabs(lensToPaper)));
        // With the default range and a lens scale of 2, the board shows up to 0.02 off focus, but
        // the text takes the focus colour only up to 0.01.
        distanceText->SetColor(std::fabs(distanceFromFocus) <= focusColorRange ? focusTextColor
                                                                               : normalTextColor);
    }
}

void LensFocusSpot::LateUpdate() {
    // Without one of these the whole frame is skipped: line and board stay as they were and
    // nothing is raised.
    if (!lens || !paper || !spotRenderer) return;
    const engine::Vector3 dir = GetOpticalAxisWorldDir();
    const float s = ScaleFactor();
    // Sideways shifts of the paper do not count. Paper behind the lens along the axis gives a
    // negative distance, which adds to the defocus.
    const float lensToPaper = engine::Vector3::Dot(dir, paper->position() - lens->position());
    const float focal = s * focusDistance;
    const float defocus = std::fabs(lensToPaper - focal);
    // At scale 1 with the defaults, paper at 0.3 is 0.15 off, so t is 0.5 and the radius is 0.02 +
    // 0.28 x 0.5 = 0.16.
    const float t = engine::Mathf::Clamp01(defocus / std::max(s * defocusRange, kSmallestRange));
    const float focusRadius = s * focusSpotRadius;
    const float radius = focusRadius + (s * maxSpotRadius - focusRadius) * t;

    engine::Transform& disc = spotRenderer->transform();
    const engine::Vector3 parentScale =
        disc.parent() != nullptr ? disc.parent()->lossyScale() : engine::Vector3::one();
    // A radius of 0.16 is 0.32 across; under a parent scaled by 2 that becomes 0.16 in local
    // units.
    const engine::Vector3 across{2 * radius / Divisor(parentScale.x), 2 * radius / Divisor(parentScale.y),
                                 2 * radius / Divisor(parentScale.z)};
    disc.SetLocalScale(ScaledAcross(disc.localScale(), opticalAxis, across));
    WriteIntensity(*spotRenderer, _block,
                   SpotBrightness(focusRadius, radius, baseIntensity, minimumIntensity));

    const bool inFocus = defocus <= s * focusColorRange;
    Show(axisLine.Get(), inFocus);
    Show(board.Get(), inFocus);
    if (inFocus) UpdatePlayModeDisplay(lensToPaper - focal, lensToPaper);
    experiments::Raise(showParticleEvent, inFocus);
}

}  // namespace lab::electricity_optics
