/*
 * Turns a slider value into one of the altitudes set up in the scene. ChangeSlider picks the entry
 * of sliderObjectList and hands its values to the items, the column tween, the two labels and the
 * air controller. Start and ChangeSlider share the done flags, and OnShowMoleculesClicked sets the
 * switch that decides whether ChangeSlider may count a position. The Describe functions register
 * the fields and operations by name.
 */
#include "experiments/mechanics_pressure_heat/barometer_controller.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using experiments::DelayCallBack;
using experiments::WriteText;

// Entries whose object is not set are skipped.
void ShowItems(const SliderObjectList& position, bool shown) {
    for (const auto& item : position.items)
        if (engine::GameObject* o = item.Get()) o->SetActive(shown);
}

}  // namespace

void SliderObjectList::Describe(engine::Fields<SliderObjectList>& f) {
    f.Field("items", &SliderObjectList::items);
    f.Field("scaleValue", &SliderObjectList::scaleValue);
    f.Field("heightPos", &SliderObjectList::heightPos);
    f.Field("rulerValue", &SliderObjectList::rulerValue);
    f.Field("altitudePreset", &SliderObjectList::altitudePreset);
}

void BarometerController::Describe(engine::Fields<BarometerController>& f) {
    using B = BarometerController;
    f.Field("barometerObj", &B::barometerObj);
    f.Field("barometerRulerObj", &B::barometerRulerObj);
    f.Field("rulerText", &B::rulerText);
    f.Field("textNumber", &B::textNumber);
    f.Field("moveDuration", &B::moveDuration);
    f.Field("sliderObjectList", &B::sliderObjectList);
    f.Field("sliderObjectiveID", &B::sliderObjectiveID);
    f.Field("airBarometerController", &B::airBarometerController);
    f.Field("airScopeObject", &B::airScopeObject);
    f.Field("airScopeObjectiveID", &B::airScopeObjectiveID);
    f.Field("ModelSpawner", &B::ModelSpawner);
    f.Operation("ChangeSlider", &B::ChangeSlider);
    f.Operation("OnShowMoleculesClicked", &B::OnShowMoleculesClicked);
    f.Operation("InvokeWithDelay", &B::InvokeWithDelay);
}

int BarometerController::KiloPascals(int rulerValue) {
    return static_cast<int>(std::trunc(static_cast<double>(rulerValue) * 133280.0 / 100000.0));
}

void BarometerController::Start() {
    activeSliderIndex = 0;
    if (sliderIndexQuestIsDone[0]) return;
    // Set before the delay begins, so coming back to position 0 within that second cannot count it
    // a second time.
    sliderIndexQuestIsDone[0] = true;
    StartRoutine(DelayCallBack([this] { InvokeWithDelay(); }, kFirstObjectiveDelay));
}

void BarometerController::InvokeWithDelay() {
    framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(sliderObjectiveID);
}

void BarometerController::OnShowMoleculesClicked(bool value) {
    if (engine::GameObject* scope = airScopeObject.Get()) scope->SetActive(value);
    // This follows the toggle even when no scope object is set.
    canDoneSliderQuest = value;
    framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(airScopeObjectiveID);
}

void BarometerController::ChangeSlider(float height) {
    // A value between two positions belongs to the lower one: 2.9 gives 2.
    const int index = static_cast<int>(std::floor(height));
    // Two upper limits are needed: kPositions protects the fixed array of done flags, the list's
    // size protects the lookup below, and the scene's list may be shorter or longer than four.
    if (!(height >= 0) || index >= kPositions || index >= static_cast<int>(sliderObjectList.size())) return;
    if (framework::ModelSpawner* spawner = ModelSpawner.Get()) spawner->StartModelSpawner();
    activeSliderIndex = index;
    if (!sliderIndexQuestIsDone[index] && canDoneSliderQuest) {
        sliderIndexQuestIsDone[index] = true;
        framework::QuestEventManager::InvokeDoneTheQuestObjective(sliderObjectiveID);
    }
    const SliderObjectList& position = sliderObjectList[index];
    // The other positions' items are hidden afterwards, so an item must belong to one position;
    // one listed twice would end up hidden.
    ShowItems(position, true);
    for (int i = 0; i < static_cast<int>(sliderObjectList.size()); ++i)
        if (i != index) ShowItems(sliderObjectList[i], false);
    _columnTween.Kill();
    // The new tween sets out from the scale at which the killed one stopped, so the column does
    // not jump.
    if (engine::Transform* column = barometerObj.Get())
        _columnTween = engine::TweenScaleZ(*column, position.scaleValue, moveDuration);
    WriteText(rulerText, engine::ToString(position.rulerValue));
    if (AirBarometerController* air = airBarometerController.Get()) air->preset = position.altitudePreset;
    WriteText(textNumber, engine::Format("P = 13600 * 9.8* {0} =  {1} <Size=60%>KPa</Size>",
                                         position.rulerValue, KiloPascals(position.rulerValue)));
}

}  // namespace lab::mechanics_pressure_heat
