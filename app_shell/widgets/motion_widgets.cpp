/*
 * Animates position, scale, visibility and text from values set on the components. The drift is a
 * chain in which each finished tween starts the next, while pointer events pause and resume the
 * current one. The blink is a routine that runs between enable and disable, and the number is
 * eased a little every frame. Tweens and routines outlast the call that starts them, so each is
 * either held in a handle and stopped later or linked to its object.
 */
#include "app_shell/widgets/motion_widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/serial/json_model.h"
#include "engine/tween/transform_tweens.h"

namespace engine {

// Loop types by name, for the pulse's loopType field.
void Describe(EnumValues<LoopType>& values);
// Sits in the namespace of LoopType, where argument-dependent lookup can find it.
void Describe(EnumValues<LoopType>& values) {
    values.Value("Restart", LoopType::Restart);
    values.Value("Yoyo", LoopType::Yoyo);
    values.Value("Incremental", LoopType::Incremental);
}

}  // namespace engine

namespace lab {

// The position has to be recorded before the first drift, which reads it; the shorter delay sees
// to that.
void HoveringMove::Start() {
    Invoke(&HoveringMove::RecordStart, kRecordDelay);
    Invoke(&HoveringMove::Drift, kDriftDelay);
}

void HoveringMove::RecordStart() {
    startPos = transform().localPosition();
}

void HoveringMove::Drift() {
    const float dx = engine::Random::Range(-moveRange, moveRange);
    const float dy = engine::Random::Range(-moveRange, moveRange);
    const float duration = engine::Random::Range(minDuration, maxDuration);
    // Each target is measured from startPos and not from the current place, so the element never
    // wanders off however many steps it makes.
    hoverTween = engine::TweenLocalMove(transform(), startPos + engine::Vector3(dx, dy, 0.0f), duration)
                     .SetEase(engine::Ease::InOutSine)
                     .OnComplete([self = engine::Ref<HoveringMove>(this)] {
                         // The tween holds a checked reference, so a completion after the
                         // component is gone starts nothing.
                         if (HoveringMove* hovering = self.Get()) hovering->Drift();
                     });
    // A pointer resting on the element when a step begins keeps it still.
    if (_hovered) hoverTween.Pause();
}

void HoveringMove::OnPointerEnter(engine::PointerEventData& eventData) {
    (void)eventData;
    // Also counts before the first drift exists: Drift reads the flag and starts out paused.
    _hovered = true;
    hoverTween.Pause();
    // Stops a scaling still under way, so that two tweens don't pull the same scale in different
    // directions.
    _scale.Kill();
    _scale = engine::TweenScale(transform(), kHoverScale, kHoverSeconds);
}

void HoveringMove::OnPointerExit(engine::PointerEventData& eventData) {
    (void)eventData;
    _hovered = false;
    // Resumes the interrupted step towards the target it already had.
    hoverTween.Play();
    _scale.Kill();
    _scale = engine::TweenScale(transform(), 1.0f, kHoverSeconds);
}

void HoveringMove::OnDestroy() {
    hoverTween.Kill();
    _scale.Kill();
}

void HoveringMove::Describe(engine::Fields<HoveringMove>& f) {
    f.Field("moveRange", &HoveringMove::moveRange);
    f.Field("minDuration", &HoveringMove::minDuration);
    f.Field("maxDuration", &HoveringMove::maxDuration);
}

void ObjectBlinker::Awake() {
    if (!targetObject) targetObject = &gameObject();
}

void ObjectBlinker::OnEnable() {
    _blink = StartRoutine(Blink());
}

// Clearing the handle after the stop lets the next enable begin the cycle again from startActive.
void ObjectBlinker::OnDisable() {
    StopRoutine(_blink);
    _blink = {};
}

void ObjectBlinker::Show(bool shown) {
    if (auto* target = targetObject.Get()) target->SetActive(shown);
}

// Each duration belongs to a state and not to a place in the cycle. With the defaults the target
// is shown for 2 seconds and hidden for 1; with startActive off it is hidden for 1 first, then
// shown for 2.
engine::Routine ObjectBlinker::Blink() {
    while (true) {
        Show(startActive);
        co_await engine::WaitForSeconds{startActive ? activeDuration : inactiveDuration};
        Show(!startActive);
        co_await engine::WaitForSeconds{startActive ? inactiveDuration : activeDuration};
    }
}

void ObjectBlinker::Describe(engine::Fields<ObjectBlinker>& f) {
    f.Field("targetObject", &ObjectBlinker::targetObject);
    f.Field("activeDuration", &ObjectBlinker::activeDuration);
    f.Field("inactiveDuration", &ObjectBlinker::inactiveDuration);
    f.Field("startActive", &ObjectBlinker::startActive);
}

void AnimatedNumberText::SetTarget(float target) {
    targetNumber = target;
}

void AnimatedNumberText::Update() {
    // The clamp keeps a long frame from overshooting the target. At speed 5 and a frame of 0.02
    // seconds the step is 0.1, so a count from 0 to 100 goes 10, 19 and so on.
    const float step = std::clamp(speed * engine::Time::deltaTime(), 0.0f, 1.0f);
    currentNumber += (targetNumber - currentNumber) * step;
    // Easing only comes closer and closer, and the text is truncated, so without this snap 99.95
    // would go on showing as 99.
    if (std::fabs(targetNumber - currentNumber) < 0.1f) currentNumber = targetNumber;
    if (auto* label = numberText.Get())
        label->SetText(std::to_string(static_cast<long long>(std::trunc(currentNumber))));
}

void AnimatedNumberText::Describe(engine::Fields<AnimatedNumberText>& f) {
    f.Field("numberText", &AnimatedNumberText::numberText);
    f.Field("speed", &AnimatedNumberText::speed);
    f.Operation("SetTarget", &AnimatedNumberText::SetTarget);
}

void AnimateScaling::Start() {
    // A loop count of -1 repeats without end. No handle is kept, so the link to the object is what
    // ends the tween.
    engine::TweenScale(transform(), scale, timeScale).SetLoops(-1, loopType).SetLink(gameObject());
}

void AnimateScaling::Describe(engine::Fields<AnimateScaling>& f) {
    f.Field("timeScale", &AnimateScaling::timeScale);
    f.Field("scale", &AnimateScaling::scale);
    f.Field("loopType", &AnimateScaling::loopType);
}

}  // namespace lab
