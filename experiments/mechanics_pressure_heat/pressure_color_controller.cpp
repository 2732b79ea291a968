/*
 * Stores a normalised pressure and, on each Update, writes one interpolated colour to two
 * properties of the material. SetPressureNormalized only clamps and stores the value, so a new
 * pressure shows at the next Update.
 */
#include "experiments/mechanics_pressure_heat/pressure_color_controller.h"

#include "engine/math/mathf.h"

namespace lab::mechanics_pressure_heat {

void PressureColorController::SetPressureNormalized(float value) {
    pressure01 = engine::Mathf::Clamp01(value);
}

void PressureColorController::Update() {
    // A renderer set without its material has nothing to tint.
    if (!needleRenderer || !neddleMterial) return;
    // Clamped again because pressure01 is a public, registered field that can be set without going
    // through SetPressureNormalized. With the default colours, 0.25 gives (0.25, 0, 0.75, 1).
    const engine::Color c = engine::Color::Lerp(lowColor, highColor, engine::Mathf::Clamp01(pressure01));
    neddleMterial->SetColor(colorProperty, c);
    neddleMterial->SetColor(emissiveProperty, c);
}

void PressureColorController::Describe(engine::Fields<PressureColorController>& f) {
    f.Field("needleRenderer", &PressureColorController::needleRenderer);
    f.Field("neddleMterial", &PressureColorController::neddleMterial);
    f.Field("colorProperty", &PressureColorController::colorProperty);
    f.Field("emissiveProperty", &PressureColorController::emissiveProperty);
    f.Field("lowColor", &PressureColorController::lowColor);
    f.Field("highColor", &PressureColorController::highColor);
    f.Field("pressure01", &PressureColorController::pressure01);
    f.Operation("SetPressureNormalized", &PressureColorController::SetPressureNormalized);
}

}  // namespace lab::mechanics_pressure_heat
