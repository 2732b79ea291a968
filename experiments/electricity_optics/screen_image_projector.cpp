/*
 * Reads the controller's last image in LateUpdate, turns its defocus and magnification into three
 * shader floats and hands them to the object's renderer in one property block. Awake has to find
 * the renderer first.
 */
#include "experiments/electricity_optics/screen_image_projector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace lab::electricity_optics {

namespace {

// Keeps the divisor above zero when maxDefocusForFullBlur is 0, and keeps a real image's spot from
// shrinking to nothing.
constexpr float kSmallest = 0.0001f;

}  // namespace

void ScreenImageProjector::Describe(engine::Fields<ScreenImageProjector>& f) {
    f.Field("controller", &ScreenImageProjector::controller);
    f.Field("maxDefocusForFullBlur", &ScreenImageProjector::maxDefocusForFullBlur);
    f.Field("baseSpotSize", &ScreenImageProjector::baseSpotSize);
}

void ScreenImageProjector::Awake() {
    _renderer = GetComponent<engine::Renderer>();
    if (!_renderer) {
        engine::Log::Error("ScreenImageProjector: no renderer on its object; switched off");
        SetEnabled(false);
        return;
    }
    _renderer->SetEnabled(true);
}

void ScreenImageProjector::LateUpdate() {
    if (!_renderer) return;
    // A missing image is shown by zeros in the block, so the renderer itself is kept on.
    if (!_renderer->enabled()) _renderer->SetEnabled(true);
    float spotSize = 0.0f;
    float sharpness = 0.0f;
    float brightness = 0.0f;
    if (controller && controller->lastIsValid && controller->lastIsReal) {
        // A screen the lesson left out has no defocus: its spot is as blurred as it gets.
        const double defocus =
            std::isnan(controller->lastDefocus) ? maxDefocusForFullBlur : controller->lastDefocus;
        const float d = std::clamp(
            static_cast<float>(std::fabs(defocus)) / std::max(kSmallest, maxDefocusForFullBlur), 0.0f, 1.0f);
        const float m = std::max(std::fabs(static_cast<float>(controller->lastMagnification)), kSmallest);
        // With the default fields, a defocus of 0.25 gives d = 0.5; a magnification of -2 then
        // gives a spot of 2.5 * 2 * 0.05 = 0.25, sharpness 0.5 and brightness 0.575.
        spotSize = (3.0f * d + 1.0f) * m * baseSpotSize;
        sharpness = 1.0f - d;
        brightness = 1.0f - 0.85f * d;
    }
    _block.SetFloat("_Sharpness", sharpness);
    _block.SetFloat("_SpotSize", spotSize);
    _block.SetFloat("_Brightness", brightness);
    _renderer->SetPropertyBlock(_block);
}

}  // namespace lab::electricity_optics
