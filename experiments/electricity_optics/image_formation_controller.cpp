/*
 * Each frame runs one chain: object distance, mirror equation, defocus, focus factor, then the
 * flame's pose. The results stay in the last* members, where other components can read them. A
 * frame without a valid image leaves the chain early, with the flame hidden and the focus cleared.
 */
#include "experiments/electricity_optics/image_formation_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::electricity_optics {

namespace {

constexpr float kSmallestObjectDistance = 0.0001f;
constexpr float kSmallestImageScale = 0.0001f;
// A ramp this narrow counts as a step, which also keeps the division in ComputeFocusFactor away
// from zero.
constexpr float kFlatRamp = 0.0001f;

}  // namespace

void ImageFormationController::Describe(engine::Fields<ImageFormationController>& f) {
    using C = ImageFormationController;
    f.Field("offsetExtra", &C::offsetExtra);
    f.Field("opticalAxis", &C::opticalAxis);
    f.Field("candle", &C::candle);
    f.Field("imageFlame", &C::imageFlame);
    f.Field("screen", &C::screen);
    f.Field("manualMode", &C::manualMode);
    f.Field("manualC", &C::manualC);
    f.Field("manualF", &C::manualF);
    f.Field("focusTolerance", &C::focusTolerance);
    f.Field("focusRampRange", &C::focusRampRange);
    f.Field("useSmoothRamp", &C::useSmoothRamp);
    f.Field("_focalLengthQuest", &C::_focalLengthQuest);
    f.Operation("SetManualC", &C::SetManualC);
    f.Operation("SetManualF", &C::SetManualF);
    f.Operation("SetManualMode", &C::SetManualMode);
}

void ImageFormationController::SetManualC(float value) {
    manualC = std::max(value, kSmallestObjectDistance);
}

// With tolerance 0.02 and ramp 0.1, a defocus of 0.07 gives x = 0.5 and s = 0.5, and the smooth
// curve 0.25 x 2 = 0.5.
double ImageFormationController::ComputeFocusFactor(bool hasRealImage, double defocus) const {
    // Has to come first: without a screen the defocus is NaN, which fails every comparison below
    // and would come out as the factor.
    if (!hasRealImage) return 0.0;
    const double d = std::fabs(defocus);
    if (d <= focusTolerance) return 1.0;
    if (focusRampRange <= kFlatRamp) return 0.0;
    const double x = (d - focusTolerance) / focusRampRange;
    if (x >= 1.0) return 0.0;
    const double s = 1.0 - x;
    return useSmoothRamp ? s * s * (3.0 - 2.0 * s) : s;
}

void ImageFormationController::DeactivateImageFlame() {
    if (imageFlame) imageFlame->gameObject().SetActive(false);
}

void ImageFormationController::PlaceImageFlame(const MirrorOptics::Result& result, double focusFactor) {
    if (!imageFlame) return;
    imageFlame->gameObject().SetActive(focusFactor > 0.0);
    if (focusFactor <= 0.0 || !screen || !opticalAxis) return;
    imageFlame->SetPosition(screen->position() + imageFlame->forward() * offsetExtra);
    // A negative magnification means an inverted image, so the flame's up is reversed.
    const engine::Vector3 up =
        result.Magnification >= 0.0 ? opticalAxis->Transverse() : -opticalAxis->Transverse();
    imageFlame->SetRotation(engine::Quaternion::LookRotation(-opticalAxis->Forward(), up));
    // The sign went into the rotation, so only the size counts here: magnification -0.5 at factor
    // 0.5 gives 0.25 of the candle.
    const float e = std::max(std::fabs(static_cast<float>(result.Magnification)), kSmallestImageScale) *
                    static_cast<float>(focusFactor);
    imageFlame->SetLocalScale(candle ? candle->lossyScale() * e : engine::Vector3{e, e, e});
}

void ImageFormationController::Update() {
    if (!opticalAxis) return;
    if (!manualMode && !candle) return;
    const double u =
        manualMode ? static_cast<double>(manualC) : opticalAxis->SignedDistanceAlongAxis(candle->position());
    const double f = manualF;
    lastObjectDistance = u;
    lastFocalLength = f;
    const MirrorOptics::Result result = MirrorOptics::Solve(u, f);
    lastImageDistance = result.ImageDistance;
    lastMagnification = result.Magnification;
    lastIsReal = result.IsReal;
    lastIsValid = result.IsValid;
    // lastDefocus keeps its earlier value on this path, so readers should look at lastIsValid
    // first.
    if (!result.IsValid) {
        lastIsFocused = false;
        lastFocusFactor = 0.0;
        DeactivateImageFlame();
        return;
    }
    lastDefocus = screen ? MirrorOptics::Defocus(opticalAxis->SignedDistanceAlongAxis(screen->position()),
                                                 result.ImageDistance)
                         : std::numeric_limits<double>::quiet_NaN();
    lastFocusFactor = ComputeFocusFactor(result.IsReal && screen, lastDefocus);
    lastIsFocused = lastFocusFactor > 0.0;
    PlaceImageFlame(result, lastFocusFactor);
    // Any factor above 0 qualifies, so the ramp counts too: with the default settings, a defocus
    // below about 0.12.
    if (lastIsFocused && !_focalLengthQuestIsDone) {
        framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(_focalLengthQuest, kObjectiveDelay);
        _focalLengthQuestIsDone = true;
    }
}

}  // namespace lab::electricity_optics
