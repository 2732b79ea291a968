/*
 * Plays a timed demonstration from authored lists. Awake finds the renderer and property id that
 * SetFill and OpenWater depend on and schedules ResetExperiment, which sets the rest state.
 * OpenWater starts the fill tween, one delayed StartSection per section and a closing action, with
 * their times counted from the same moment. StartSection passes its section's entries to
 * SetMeasureText, which runs the readouts and the needle and hands the needle over to its
 * Oscillator at the end. Scene references are resolved again at each use, so an object that has
 * gone is skipped.
 */
#include "experiments/mechanics_pressure_heat/bernoli_controller.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_value.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiments/common/timed_run.h"

namespace lab::mechanics_pressure_heat {

namespace {

using engine::Quaternion;
using engine::Vector3;
using experiments::DelayCallBack;
using experiments::Raise;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Does nothing for an empty reference, so a section with a part left unset still runs the rest.
template <class T>
void Switch(const engine::Ref<T>& component, bool on) {
    if (T* c = component.Get()) c->SetEnabled(on);
}

// Sets the whole local rotation, so whatever turn the trembling left on the other axes is cleared
// too.
void RestNeedle(const engine::Ref<Oscillator>& needle) {
    if (Oscillator* o = needle.Get())
        o->transform().SetLocalRotation(Quaternion::Euler(BernoliController::kNeedleRest, 0, 0));
}

// Counts a readout's value up from 0, for as long as the readout lives.
void CountUp(const engine::Ref<framework::TextNumberWithNoise>& readout, float to, float duration) {
    // Resolved here because SetLink needs the object itself; the setter below goes through the
    // reference again on each step.
    framework::TextNumberWithNoise* target = readout.Get();
    if (target == nullptr) return;
    engine::TweenTo([] { return 0.0f; },
                    [readout](float v) {
                        if (framework::TextNumberWithNoise* r = readout.Get()) r->value = v;
                    },
                    to, duration)
        .SetLink(target->gameObject());
}

}  // namespace

void Oscillator::Describe(engine::Fields<Oscillator>& f) {
    f.Field("maxAngle", &Oscillator::maxAngle);
    f.Field("frequency", &Oscillator::frequency);
    f.Field("multiplier", &Oscillator::multiplier);
    f.Field("localAxis", &Oscillator::localAxis);
}

void Oscillator::Start() {
    // Taken once and in world space, so the trembling stays around this pose even if a parent
    // turns later.
    startRotation = transform().rotation();
}

void Oscillator::Update() {
    const engine::Transform& t = transform();
    // The axis is read from the current pose, yet it holds steady: a turn about an axis leaves
    // that axis where it was.
    worldAxis = t.right() * localAxis.x + t.up() * localAxis.y + t.forward() * localAxis.z;
    // Kept in double so that the phase stays exact as the running time grows. With frequency 10
    // and maxAngle 5, a time of 0.025 s is a quarter of a cycle, so the angle is at its peak of 5
    // degrees.
    const double phase = 2.0 * std::numbers::pi * frequency * engine::Time::timeAsDouble();
    const float angle = maxAngle * multiplier * static_cast<float>(std::sin(phase));
    // The turn goes on the left because worldAxis is in world space, and it is applied to
    // startRotation, not to the current pose, so the angles don't add up from frame to frame.
    transform().SetRotation(Quaternion::AngleAxis(angle, worldAxis) * startRotation);
}

void BernoliController::Describe(engine::Fields<BernoliController>& f) {
    using B = BernoliController;
    f.Field("waterParticle", &B::waterParticle);
    f.Field("pressuresText", &B::pressuresText);
    f.Field("speedText", &B::speedText);
    f.Field("RotationMotors", &B::RotationMotors);
    f.Field("Oscillators", &B::Oscillators);
    f.Field("FormulsObjects", &B::FormulsObjects);
    f.Field("RotationMotorsTimer", &B::RotationMotorsTimer);
    f.Field("PressureValue", &B::PressureValue);
    f.Field("SpeedValue", &B::SpeedValue);
    f.Field("OscillatorsAngels", &B::OscillatorsAngels);
    f.Field("waterStartValue", &B::waterStartValue);
    f.Field("waterFillCompleteValue", &B::waterFillCompleteValue);
    f.Field("shaderObj", &B::shaderObj);
    f.Field("resetTime", &B::resetTime);
    f.Field("startButtonQuestID", &B::startButtonQuestID);
    f.Field("questDelayTime", &B::questDelayTime);
    f.Field("canvasResult", &B::canvasResult);
    f.Field("setPlayButtonActiveEvent", &B::setPlayButtonActiveEvent);
    f.Field("setResetButtonActiveEvent", &B::setResetButtonActiveEvent);
    f.Field("formulationUpEvent", &B::formulationUpEvent);
    f.Operation("OpenWater", &B::OpenWater);
    f.Operation("ResetExperiment", &B::ResetExperiment);
}

void BernoliController::Awake() {
    _block = std::make_unique<engine::MaterialPropertyBlock>();
    engine::GameObject* pipe = shaderObj.Get();
    engine::Renderer* renderer = pipe != nullptr ? pipe->GetComponent<engine::Renderer>() : nullptr;
    if (renderer == nullptr) {
        engine::Log::Error(pipe == nullptr ? "BernoliController: shaderObj is missing"
                                           : "BernoliController: shaderObj has no renderer");
        // Returning here leaves _renderer empty and schedules no reset; OpenWater then logs an
        // error and stops before changing the scene.
        SetEnabled(false);
        return;
    }
    _renderer = renderer;
    // Needed before the delayed reset runs, because the reset writes the fill through this id.
    _propertyId = engine::Shader::PropertyToID(propertyName);
    StartRoutine(DelayCallBack([this] { ResetExperiment(); }, kResetDelay));
}

// Taking the shortest list makes an index below the result valid in all nine: 4 motors with 3
// speed values give 3 sections. It warns only when RotationMotors is longer than the result; extra
// entries in the other lists pass without a word.
int BernoliController::SectionCount() {
    const std::size_t sections = RotationMotors.size();
    const std::size_t usable = std::min({sections, pressuresText.size(), speedText.size(), Oscillators.size(),
                                         FormulsObjects.size(), RotationMotorsTimer.size(),
                                         PressureValue.size(), SpeedValue.size(), OscillatorsAngels.size()});
    if (usable < sections && !_shortListsSaid) {
        _shortListsSaid = true;
        engine::Log::Warning(
            engine::Format("BernoliController: the section lists are shorter than its {0} RotationMotors; "
                           "{1} sections are used",
                           sections, usable));
    }
    return static_cast<int>(usable);
}

void BernoliController::SetFill(float value) {
    engine::Renderer* renderer = _renderer.Get();
    if (renderer == nullptr || _block == nullptr) return;
    // Reads the renderer's present overrides first, so that writing the block back changes the
    // fill and keeps the other values. The override belongs to this renderer, and the shared
    // material is left as it is.
    renderer->GetPropertyBlock(*_block);
    _block->SetFloat(_propertyId, value);
    renderer->SetPropertyBlock(*_block);
}

void BernoliController::ResetExperiment() {
    const int sections = SectionCount();
    for (int i = 0; i < sections; ++i) {
        for (const auto& readout : {pressuresText[i], speedText[i]})
            if (framework::TextNumberWithNoise* r = readout.Get()) r->SetValue(0);
        Switch(RotationMotors[i], false);
        Switch(pressuresText[i], false);
        // Must be off before RestNeedle below, as a running Oscillator writes the rotation in each
        // Update and would undo the rest pose.
        Switch(Oscillators[i], false);
        Switch(speedText[i], false);
        RestNeedle(Oscillators[i]);
    }
    // Goes over the whole list, not just the usable sections, so cards beyond the shortest list
    // are shrunk as well.
    for (const auto& card : FormulsObjects)
        if (engine::Transform* t = card.Get()) engine::TweenScale(*t, 0.0f, kCardSeconds);
    Show(waterParticle, false);
    Raise(setPlayButtonActiveEvent, true);
    Raise(setResetButtonActiveEvent, false);
    SetFill(waterStartValue);
    Show(canvasResult, false);
}

// Starts one run. Both buttons are hidden until the closing action, and each of the two refusals
// returns before a tween, a routine or the quest call has started.
void BernoliController::OpenWater() {
    engine::Renderer* renderer = _renderer.Get();
    if (renderer == nullptr || _block == nullptr) {
        engine::Log::Error("BernoliController: the pipe's renderer or its property block is missing");
        return;
    }
    Show(waterParticle, true);
    Raise(setPlayButtonActiveEvent, false);
    Raise(setResetButtonActiveEvent, false);
    // Checked on the material because the fill goes through a property block, which has no visible
    // effect when the shader lacks the property.
    const std::shared_ptr<engine::Material> material = renderer->sharedMaterial();
    if (material == nullptr || !material->HasProperty(_propertyId)) {
        engine::Log::Error(engine::Format("BernoliController: the material {0} has no property {1} (id {2})",
                                          material != nullptr ? material->name() : std::string("(none)"),
                                          propertyName, _propertyId));
        // Left as it was the student would face a running stream and no button at all.
        Show(waterParticle, false);
        Raise(setPlayButtonActiveEvent, true);
        return;
    }
    // The start value is copied now, so a later change to the field doesn't affect this run. The
    // fill ends half a second before the closing action: a resetTime of 10 gives 9.5 seconds.
    // resetTime has to be above 0.5 for the duration to be positive.
    engine::TweenTo([start = waterStartValue] { return start; }, [this](float v) { SetFill(v); },
                    waterFillCompleteValue, resetTime - 0.5f)
        .SetEase(engine::Ease::OutSine)
        .SetLink(gameObject());
    const int sections = SectionCount();
    // Each delay counts from the opening, not from the section before: timers of 2 and 5 start
    // sections at 2 and 5 seconds. The index is captured by value, as the loop is over when the
    // action runs.
    for (int i = 0; i < sections; ++i)
        StartRoutine(DelayCallBack([this, i] { StartSection(i); }, RotationMotorsTimer[i]));
    StartRoutine(DelayCallBack(
        [this] {
            // Sent again because a reset during the run would have shown the play button; at the
            // end only the reset button is offered.
            Raise(setPlayButtonActiveEvent, false);
            Raise(setResetButtonActiveEvent, true);
            Show(canvasResult, true);
        },
        resetTime));
    // Reached only when the opening was not refused, so a refused one doesn't complete the
    // objective.
    framework::QuestEventManager::InvokeDoneTheObjectiveWithDelay(startButtonQuestID, questDelayTime);
}

// The section's timer serves twice, as the delay before this call and as the length of the count
// and the needle's turn: a section with timer 3 starts at 3 seconds and arrives at 6.
void BernoliController::StartSection(int i) {
    SetMeasureText(pressuresText[i], PressureValue[i], speedText[i], SpeedValue[i], RotationMotorsTimer[i],
                   Oscillators[i], OscillatorsAngels[i]);
    Switch(RotationMotors[i], true);
    if (engine::Transform* card = FormulsObjects[i].Get())
        engine::TweenScale(*card, Vector3::one() * kCardScale, kCardSeconds).SetEase(engine::Ease::OutBounce);
    // Fires once per section, so listeners hear it several times in a run with several sections.
    formulationUpEvent.Invoke();
}

// The references are taken by value so that the tween callbacks hold their own copies after this
// call returns.
void BernoliController::SetMeasureText(engine::Ref<framework::TextNumberWithNoise> pressure, float pValue,
                                       engine::Ref<framework::TextNumberWithNoise> speed, float sValue,
                                       float duration, engine::Ref<Oscillator> oscillator,
                                       float angleTarget) {
    Switch(pressure, true);
    Switch(speed, true);
    CountUp(pressure, pValue, duration);
    CountUp(speed, sValue, duration);
    Oscillator* needle = oscillator.Get();
    // The readouts are already counting at this point, so a section without a needle still shows
    // its numbers.
    if (needle == nullptr) return;
    // The Oscillator and the tween below both write this rotation, so it stays off until the tween
    // completes and switches it on again.
    needle->SetEnabled(false);
    RestNeedle(oscillator);
    // About local x alone: read back, the rest pose is (45.47, 180, 180), and turning those angles
    // to (target, 0, 0) would tumble the needle on its other axes.
    engine::TweenTo([] { return kNeedleRest; },
                    [oscillator](float x) {
                        // The angle is tweened as a plain number and the rotation rebuilt from it,
                        // so the needle doesn't take the shorter way round: from -225.47 to 45 it
                        // sweeps 270.47 degrees.
                        if (Oscillator* o = oscillator.Get())
                            o->transform().SetLocalRotation(Quaternion::Euler(x, 0, 0));
                    },
                    angleTarget, duration)
        .SetLink(needle->gameObject())
        .OnComplete([oscillator] { Switch(oscillator, true); });
}

}  // namespace lab::mechanics_pressure_heat
