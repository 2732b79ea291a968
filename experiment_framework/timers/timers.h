// Timers of the experiment scenes: the heads-up countdown started and ended through the scene bus,
// a number counting up on a label, delayed activation of one object, and objects appearing one by
// one at jittered intervals.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"

namespace lab::framework {

class CountdownTimer : public engine::Component {
  public:
    float countdownTime = 20.0f;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::GameObject> timerObject;
    float currentTime = 0.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // Restarts the countdown from countdownTime whenever it is raised again.
    void ActivateTimer();

    // "mm:ss" of whole minutes and whole seconds: 75.4 s reads 01:15.
    static std::string FormatTime(float seconds);

    static void Describe(engine::Fields<CountdownTimer>& f);

  private:
    void RefreshText();
    void DeativateTimer();
};

class NumberCounter : public engine::Component {
  public:
    engine::Ref<engine::Text> text;
    float duration = 2.0f;
    float targetValue = 100.0f;
    std::string additionalText;

    // Restarts from 0 when a count is running.
    void StartCount();

    static void Describe(engine::Fields<NumberCounter>& f);

  private:
    engine::Routine Count();
    engine::RoutineHandle _count;
};

class DelayedActivator : public engine::Component {
  public:
    engine::Ref<engine::GameObject> targetObject;
    float activateDelay = 1.0f;
    float deactivateDelay = 1.0f;
    float toggleDelay = 1.0f;

    void Activate();
    // Stops every pending activation, so a later deactivation is never undone by an earlier
    // activation that was still waiting.
    void Deactivate();
    void Toggle();

    static void Describe(engine::Fields<DelayedActivator>& f);

  private:
    engine::Routine AfterDelay(float seconds, int action);
    void DeactivateNow();
    void ToggleNow();
    std::vector<engine::RoutineHandle> _activations;
};

class ActivateObjectsOverTime : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> targetObjects;
    float intervals = 0.75f;
    float randomRatio = 0.1f;
    int counter = 0;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ActivateObjectsOverTime>& f);

  private:
    engine::Routine StepAfter(float seconds);
    void ActivateNext();
    std::vector<engine::RoutineHandle> _pending;
};

}  // namespace lab::framework
