// The concave-mirror lesson's image: the candle's flame imaged by the mirror equation and shown on
// the paper screen, upright or inverted and scaled by the magnification, full size only when the
// screen stands at the image distance and shrinking away as it leaves it.
//
// Rules it keeps:
// - Everything is recomputed each frame from the poses and settings and kept in the last* fields
//   for the screen spot and the axis marks; only the objective is sticky: it is reported, in order
//   and 2 s later, the first time the image is sharp.
// - The focal length is manualF in both modes; the object distance is manualC in manual mode, else
//   the candle's distance along the axis.
// - A virtual image, no image at all, or a screen out of focus hides the image flame.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/mirror_optics.h"
#include "experiments/electricity_optics/optical_axis.h"

namespace lab::electricity_optics {

class ImageFormationController : public engine::Component {
  public:
    static constexpr float kObjectiveDelay = 2.0f;

    float offsetExtra = 0.0f;
    engine::Ref<OpticalAxis> opticalAxis;
    engine::Ref<engine::Transform> candle;
    engine::Ref<engine::Transform> imageFlame;
    engine::Ref<engine::Transform> screen;
    bool manualMode = true;
    float manualC = 1.0f;
    float manualF = 0.5f;
    float focusTolerance = 0.02f;
    float focusRampRange = 0.1f;
    bool useSmoothRamp = true;

    double lastImageDistance = 0.0;
    double lastMagnification = 0.0;
    double lastFocusFactor = 0.0;
    double lastDefocus = 0.0;
    double lastObjectDistance = 0.0;
    double lastFocalLength = 0.0;
    bool lastIsReal = false;
    bool lastIsValid = false;
    bool lastIsFocused = false;
    std::shared_ptr<framework::ObjectiveID> _focalLengthQuest;
    bool _focalLengthQuestIsDone = false;

    // Stores at least 0.0001.
    void SetManualC(float value);
    void SetManualF(float value) { manualF = value; }
    void SetManualMode(bool on) { manualMode = on; }
    float InferFocalLengthFromScene() const { return manualF; }

    // 1 within the tolerance, falling over the ramp range to 0; 0 without a real image.
    double ComputeFocusFactor(bool hasRealImage, double defocus) const;
    void PlaceImageFlame(const MirrorOptics::Result& result, double focusFactor);
    void DeactivateImageFlame();

    void Update() override;

    static void Describe(engine::Fields<ImageFormationController>& f);
};

}  // namespace lab::electricity_optics
