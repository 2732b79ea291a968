/*
 * Turns one slider value and a liquid toggle into a manometer picture. The toggle handler stores
 * the choice and swaps which set of parts is active. The slider handler reads that stored choice
 * to pick ranges, density and text, so a toggle has to come before the slider change that should
 * show it. HeightCm feeds both Millimetres and KiloPascals, which are static and can be checked
 * without a scene. The joining line is redrawn separately in Update, from wherever the markers
 * stand by then.
 */
#include "experiments/mechanics_pressure_heat/manometer_controller.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Mathf;
using engine::Vector3;
using experiments::DelayCallBack;
using experiments::WriteText;

// A reference that resolves to nothing is skipped, so a liquid may lack some of its parts.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void Show(const engine::Ref<engine::Transform>& object, bool shown) {
    if (engine::Transform* t = object.Get()) t->gameObject().SetActive(shown);
}

void ShowLiquid(const ManoMeterObjects& liquid, bool shown) {
    Show(liquid.bottom, shown);
    Show(liquid.lSide, shown);
    Show(liquid.rSide, shown);
    Show(liquid.canvas, shown);
    Show(liquid.canvasObj, shown);
}

// Sets the whole local position, not just the height: x takes the given value and z becomes 0.
void SetLocalY(const engine::Ref<engine::Transform>& object, float x, float y) {
    if (engine::Transform* t = object.Get()) t->SetLocalPosition({x, y, 0});
}

// The two arms use value and 1 - value, so their scales always add up to sliderLerp.x +
// sliderLerp.y. With {0.2, 1.8} and value 0.25 the left arm gets 0.6 and the right 1.4.
void ScaleColumns(const ManoMeterObjects& liquid, float value) {
    if (engine::Transform* l = liquid.lSide.Get())
        l->SetLocalScale({1, 1, Mathf::Lerp(liquid.sliderLerp.x, liquid.sliderLerp.y, value)});
    if (engine::Transform* r = liquid.rSide.Get())
        r->SetLocalScale({1, 1, Mathf::Lerp(liquid.sliderLerp.x, liquid.sliderLerp.y, 1 - value)});
}

}  // namespace

void ManoMeterObjects::Describe(engine::Fields<ManoMeterObjects>& f) {
    using M = ManoMeterObjects;
    f.Field("lSide", &M::lSide);
    f.Field("rSide", &M::rSide);
    f.Field("bottom", &M::bottom);
    f.Field("sliderLerp", &M::sliderLerp);
    f.Field("canvassSliderLerp", &M::canvassSliderLerp);
    f.Field("canvassSliderLerpCm", &M::canvassSliderLerpCm);
    f.Field("canvas", &M::canvas);
    f.Field("LenghtScaler", &M::LenghtScaler);
    f.Field("NumberText", &M::NumberText);
    f.Field("canvasObj", &M::canvasObj);
}

void ManometerController::Describe(engine::Fields<ManometerController>& f) {
    using M = ManometerController;
    f.Field("water", &M::water);
    f.Field("hg", &M::hg);
    f.Field("cmCounter", &M::cmCounter);
    f.Field("cmCounterText", &M::cmCounterText);
    f.Field("Lenght1", &M::Lenght1);
    f.Field("Lenght2", &M::Lenght2);
    f.Field("lengthLine", &M::lengthLine);
    f.Field("waterToggleObjective", &M::waterToggleObjective);
    f.Operation("SliderValueChanged", &M::SliderValueChanged);
    f.Operation("OnToggleValueChanged", &M::OnToggleValueChanged);
}

float ManometerController::HeightCm(const ManoMeterObjects& liquid, float value) {
    const engine::Vector2 range = liquid.canvassSliderLerpCm;
    return Mathf::Lerp(range.x, range.y, value) - 0.5f * range.y;
}

int ManometerController::Millimetres(float heightCm) {
    return static_cast<int>(std::trunc(heightCm * 10.0f));
}

int ManometerController::KiloPascals(double density, float heightCm) {
    return static_cast<int>(std::trunc(density * 9.8 * (static_cast<double>(heightCm) / 100.0) / 1000.0));
}

void ManometerController::Start() {
    framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(waterToggleObjective);
    StartRoutine(DelayCallBack(
        [this] {
            // The toggle goes first because SliderValueChanged picks its liquid from toggleIsOn.
            OnToggleValueChanged(false);
            SliderValueChanged(0.5f);
        },
        kStartDelay));
}

void ManometerController::Update() {
    engine::LineRenderer* line = lengthLine.Get();
    if (line == nullptr) return;
    const engine::Transform* first = Lenght1.Get();
    const engine::Transform* second = Lenght2.Get();
    // The line's ends are the first child of each marker, so a childless marker leaves the line as
    // it was.
    if (first == nullptr || second == nullptr || first->childCount() == 0 || second->childCount() == 0)
        return;
    // Both points must exist before they are set, whatever count the line began with.
    if (line->positionCount() != 2) line->SetPositionCount(2);
    line->SetPosition(0, first->GetChild(0)->position());
    line->SetPosition(1, second->GetChild(0)->position());
}

void ManometerController::OnToggleValueChanged(bool newValue) {
    toggleIsOn = newValue;
    ShowLiquid(water, !newValue);
    ShowLiquid(hg, newValue);
}

void ManometerController::SliderValueChanged(float value) {
    lVal = value;
    const ManoMeterObjects& liquid = toggleIsOn ? hg : water;
    // The label moves against the slider: it stands at canvassSliderLerp.y for slider 0 and at .x
    // for slider 1.
    SetLocalY(cmCounter, 0.02f,
              Mathf::Lerp(liquid.canvassSliderLerp.x, liquid.canvassSliderLerp.y, 1 - lVal));
    const float h = HeightCm(liquid, lVal);
    const int mm = Millimetres(h);
    WriteText(cmCounterText, engine::ToString(mm) + (toggleIsOn ? " میلیمتر" : "میلیمتر"));
    // The markers run in opposite directions and meet at slider 0.5.
    SetLocalY(Lenght1, 0, Mathf::Lerp(liquid.LenghtScaler.x, liquid.LenghtScaler.y, 1 - lVal));
    SetLocalY(Lenght2, 0, Mathf::Lerp(liquid.LenghtScaler.x, liquid.LenghtScaler.y, lVal));
    // The pressure starts from h, not from the already truncated mm, so the two roundings do not
    // add up.
    const int kpa = KiloPascals(toggleIsOn ? kMercuryDensity : kWaterDensity, h);
    WriteText(liquid.NumberText,
              toggleIsOn ? engine::Format("P = 13600 * 9.8* {0} mm =  {1} <Size=60%>KPa</Size>", mm, kpa)
                         : engine::Format("P = 1000 * 9.8* {0} =  {1} <Size=60%>KPa</Size>", mm, kpa));
    ScaleColumns(water, lVal);
    ScaleColumns(hg, lVal);
}

}  // namespace lab::mechanics_pressure_heat
