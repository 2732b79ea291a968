/*
 * Four scene components that spread a change over time: a countdown on a label, a number counting
 * up, delayed activation of one object, and a list of objects switched on in turn. The countdown
 * advances in Update, is started from the EventManager bus and reports its end there. The other
 * three wait inside coroutines and keep handles for the waits that may have to be stopped. Targets
 * are resolved through Ref again after a wait, and one that no longer resolves is skipped.
 */
#include "experiment_framework/timers/timers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {

// currentTime is public but not registered here: it is running state that ActivateTimer fills from
// countdownTime.
void CountdownTimer::Describe(engine::Fields<CountdownTimer>& f) {
    f.Field("countdownTime", &CountdownTimer::countdownTime);
    f.Field("countdownText", &CountdownTimer::countdownText);
    f.Field("timerObject", &CountdownTimer::timerObject);
    f.Operation("ActivateTimer", &CountdownTimer::ActivateTimer);
}

void CountdownTimer::OnEnable() {
    EventManager::ActivateTimer.Add(this, &CountdownTimer::ActivateTimer);
}
void CountdownTimer::OnDisable() {
    EventManager::ActivateTimer.Remove(this, &CountdownTimer::ActivateTimer);
}

// Both parts are cut, not rounded, so 59.99 s still reads 00:59. There is no hour part: 3600 s
// reads 60:00.
std::string CountdownTimer::FormatTime(float seconds) {
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(std::fmod(seconds, 60.0f));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, rest);
    return text;
}

// Without a timerObject nothing is set and the countdown does not start, because the time is
// loaded in the callback of the zero-length tween.
void CountdownTimer::ActivateTimer() {
    auto* object = timerObject.Get();
    if (object == nullptr) return;
    // The callbacks hold a Ref instead of this, since the component may be gone when a tween
    // completes.
    engine::Ref<CountdownTimer> self(this);
    engine::TweenScale(object->transform(), engine::Vector3(0, 0, 0), 0.0f).OnComplete([self] {
        auto* timer = self.Get();
        if (timer == nullptr) return;
        if (auto* o = timer->timerObject.Get()) o->SetActive(true);
        timer->currentTime = timer->countdownTime;
    });
    engine::TweenScale(object->transform(), engine::Vector3(1, 1, 1), 0.2f).OnComplete([self] {
        if (auto* timer = self.Get()) timer->RefreshText();
    });
}

void CountdownTimer::Update() {
    // Zero means idle. This return keeps the end from being reported again on later frames.
    if (currentTime <= 0.0f) return;
    currentTime -= engine::Time::deltaTime();
    if (currentTime <= 0.0f) {
        // A frame can overstep zero, as in 0.004 - 0.01 = -0.006. Clamping before the event lets
        // listeners see exactly 0.
        currentTime = 0.0f;
        EventManager::InvokeTimeIsUp();
        DeativateTimer();
    }
    RefreshText();
}

void CountdownTimer::RefreshText() {
    if (auto* label = countdownText.Get()) label->SetText(FormatTime(currentTime));
}

void CountdownTimer::DeativateTimer() {
    auto* object = timerObject.Get();
    if (object == nullptr) return;
    engine::TweenScale(object->transform(), engine::Vector3(0, 0, 0), 0.2f)
        .OnComplete([target = engine::Ref<engine::GameObject>(object)] {
            if (auto* o = target.Get()) o->SetActive(false);
        });
}

void NumberCounter::Describe(engine::Fields<NumberCounter>& f) {
    f.Field("text", &NumberCounter::text);
    f.Field("duration", &NumberCounter::duration);
    f.Field("targetValue", &NumberCounter::targetValue);
    f.Field("additionalText", &NumberCounter::additionalText);
    f.Operation("StartCount", &NumberCounter::StartCount);
}

void NumberCounter::StartCount() {
    // Without this stop, two counts would write different numbers to the same label.
    StopRoutine(_count);
    _count = StartRoutine(Count());
}

engine::Routine NumberCounter::Count() {
    float elapsed = 0.0f;
    std::string last;
    while (elapsed < duration) {
        // Time is added before the number is computed: with duration 2, target 100 and a 0.01 s
        // frame, the first value is 0.5, rounded to 0.
        elapsed += engine::Time::deltaTime();
        const float fraction = std::clamp(elapsed / duration, 0.0f, 1.0f);
        last = std::to_string(engine::Mathf::RoundToInt(targetValue * fraction)) + additionalText;
        if (auto* label = text.Get()) label->SetText(last);
        co_await engine::NextFrame{};
    }
    // With a duration of zero the loop is skipped and last is still empty, so the label is
    // cleared.
    if (auto* label = text.Get()) label->SetText(last);
}

void DelayedActivator::Describe(engine::Fields<DelayedActivator>& f) {
    f.Field("targetObject", &DelayedActivator::targetObject);
    f.Field("activateDelay", &DelayedActivator::activateDelay);
    f.Field("deactivateDelay", &DelayedActivator::deactivateDelay);
    f.Field("toggleDelay", &DelayedActivator::toggleDelay);
    f.Operation("Activate", &DelayedActivator::Activate);
    f.Operation("Deactivate", &DelayedActivator::Deactivate);
    f.Operation("Toggle", &DelayedActivator::Toggle);
}

namespace {
enum DelayedAction { kActivate, kDeactivate, kToggle };
}

void DelayedActivator::Activate() {
    if (!targetObject) return;
    // Dropping finished handles keeps the list from growing with each call.
    std::erase_if(_activations, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    _activations.push_back(StartRoutine(AfterDelay(activateDelay, kActivate)));
}

void DelayedActivator::Deactivate() {
    if (!targetObject) return;
    // This routine must stay out of _activations, because DeactivateNow runs inside it and stops
    // everything listed there.
    StartRoutine(AfterDelay(deactivateDelay, kDeactivate));
}

void DelayedActivator::Toggle() {
    if (!targetObject) return;
    StartRoutine(AfterDelay(toggleDelay, kToggle));
}

engine::Routine DelayedActivator::AfterDelay(float seconds, int action) {
    co_await engine::WaitForSeconds{seconds};
    switch (action) {
        case kActivate:
            if (auto* o = targetObject.Get()) o->SetActive(true);
            break;
        case kDeactivate:
            DeactivateNow();
            break;
        default:
            ToggleNow();
            break;
    }
}

void DelayedActivator::DeactivateNow() {
    // Activations are cancelled when the deactivation takes effect, not when it is requested.
    // Pending toggles are not tracked and still run.
    for (auto& handle : _activations) StopRoutine(handle);
    _activations.clear();
    if (auto* o = targetObject.Get()) o->SetActive(false);
}

void DelayedActivator::ToggleNow() {
    if (auto* o = targetObject.Get()) o->SetActive(!o->activeSelf());
}

void ActivateObjectsOverTime::Describe(engine::Fields<ActivateObjectsOverTime>& f) {
    f.Field("targetObjects", &ActivateObjectsOverTime::targetObjects);
    f.Field("intervals", &ActivateObjectsOverTime::intervals);
    f.Field("randomRatio", &ActivateObjectsOverTime::randomRatio);
}

void ActivateObjectsOverTime::OnEnable() {
    counter = 0;
    for (std::size_t i = 0; i < targetObjects.size(); ++i) {
        const float jitter = engine::Random::Range(-randomRatio, randomRatio);
        // The jitter scales the whole offset, so it does not add up between objects: with 0.75 and
        // 0.1, object 2 is due at 1.5 s, give or take 0.15 s.
        const float at = intervals * static_cast<float>(i) * (1.0f + jitter);
        if (i == 0) {
            ActivateNext();
            continue;
        }
        _pending.push_back(StartRoutine(StepAfter(at)));
    }
}

void ActivateObjectsOverTime::OnDisable() {
    // Stopping the steps before hiding ensures that none shows an object after the component is
    // disabled.
    for (auto& handle : _pending) StopRoutine(handle);
    _pending.clear();
    for (const auto& ref : targetObjects)
        if (auto* o = ref.Get()) o->SetActive(false);
}

engine::Routine ActivateObjectsOverTime::StepAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    ActivateNext();
}

// Takes the next object by counter, not one tied to the delay, so list order holds even if jitter
// lets a later step finish first. An empty reference still uses up its turn.
void ActivateObjectsOverTime::ActivateNext() {
    if (counter >= static_cast<int>(targetObjects.size())) return;
    if (auto* o = targetObjects[static_cast<std::size_t>(counter)].Get()) o->SetActive(true);
    ++counter;
}

}  // namespace lab::framework
