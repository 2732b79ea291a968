// The U-tube manometer: a slider sets the level difference between the two arms of a tube of water
// or of mercury (a toggle picks the liquid). The columns grow and shrink against each other, two
// markers and a line show the difference, one label gives it in millimetres and another the
// pressure difference P = density x 9.8 x height in kilopascals.
//
// Rules it keeps:
// - The columns of both liquids follow every slider change, shown or not, so switching the liquid
//   finds them already standing at the slider's position; the labels follow only the shown liquid
//   and are not recomputed by the toggle (the next slider change writes them).
// - The millimetres and the kilopascals are truncated toward zero; the pressure is worked out in
//   double precision from the height.
// - At start the toggle's objective is reported at once, out of order; half a second later water is
//   shown with the arms level at the slider's middle.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::mechanics_pressure_heat {

// The parts of one liquid.
struct ManoMeterObjects {
    engine::Ref<engine::Transform> lSide;
    engine::Ref<engine::Transform> rSide;
    engine::Ref<engine::GameObject> bottom;
    // Column z scale at slider 0 and at slider 1.
    engine::Vector2 sliderLerp;
    // Local height of the millimetre label at slider 0 and at slider 1.
    engine::Vector2 canvassSliderLerp;
    // The level difference in centimetres spans this range; its middle is level.
    engine::Vector2 canvassSliderLerpCm;
    engine::Ref<engine::GameObject> canvas;
    // Local height of the length markers at slider 0 and at slider 1.
    engine::Vector2 LenghtScaler;
    engine::Ref<engine::Text> NumberText;
    engine::Ref<engine::GameObject> canvasObj;

    static void Describe(engine::Fields<ManoMeterObjects>& f);
};

class ManometerController : public engine::Component {
  public:
    static constexpr float kStartDelay = 0.5f;
    static constexpr double kMercuryDensity = 13600.0;
    static constexpr double kWaterDensity = 1000.0;

    ManoMeterObjects water;
    ManoMeterObjects hg;
    engine::Ref<engine::Transform> cmCounter;
    engine::Ref<engine::Text> cmCounterText;
    engine::Ref<engine::Transform> Lenght1;
    engine::Ref<engine::Transform> Lenght2;
    engine::Ref<engine::LineRenderer> lengthLine;
    std::shared_ptr<framework::ObjectiveID> waterToggleObjective;

    // The slider, 0..1.
    float lVal = 0.0f;
    // true: mercury.
    bool toggleIsOn = false;

    void SliderValueChanged(float value);
    void OnToggleValueChanged(bool newValue);

    // The level difference in centimetres at slider `value`, and what the labels make of it.
    static float HeightCm(const ManoMeterObjects& liquid, float value);
    static int Millimetres(float heightCm);
    static int KiloPascals(double density, float heightCm);

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<ManometerController>& f);
};

}  // namespace lab::mechanics_pressure_heat
