/*
 * Plays a scene's list of steps as routines, and separately plays timeline assets requested
 * through the event bus. Start launches Run, which gives each step its own RunStep routine and
 * pauses at group borders until the group's routines have ended. RunStep waits out the delay, then
 * animates a transform, switches an object or passes the step to Call, which finds the operation
 * by name in the type registry. TimeLineManager shares no state with this: it listens between
 * OnEnable and OnDisable and hands the asset to its director.
 */
#include "experiment_framework/sequences/object_sequence.h"

#include <typeindex>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {

void ObjectSequence::Step::Describe(engine::Fields<Step>& f) {
    f.Field("action", &Step::action);
    f.Field("runWithPrevious", &Step::runWithPrevious);
    f.Field("delay", &Step::delay);
    f.Field("duration", &Step::duration);
    f.Field("curve", &Step::curve);
    f.Field("ensureActive", &Step::ensureActive);
    f.Field("target", &Step::target);
    f.Field("targetValue", &Step::targetValue);
    f.Field("activeState", &Step::activeState);
    f.Field("callComponent", &Step::callComponent);
    f.Field("methodName", &Step::methodName);
    f.Field("paramType", &Step::paramType);
    f.Field("intVal", &Step::intVal);
    f.Field("floatVal", &Step::floatVal);
    f.Field("stringVal", &Step::stringVal);
    f.Field("boolVal", &Step::boolVal);
}

void ObjectSequence::Start() {
    StartRoutine(Run());
}

engine::Routine ObjectSequence::Run() {
    std::vector<engine::RoutineHandle> running;
    // Captures the list by reference, so the same check serves each group as handles are pushed
    // and cleared. An empty list counts as done.
    auto allDone = [&running] {
        for (const auto& handle : running)
            if (handle.IsRunning()) return false;
        return true;
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // With flags false, true, false, steps 0 and 1 start together and step 2 waits for both.
        // The first step never waits, whatever its flag, because no routine is running yet.
        if (!steps[i].runWithPrevious) {
            if (!allDone()) co_await engine::WaitUntil(allDone);
            running.clear();
        }
        running.push_back(StartRoutine(RunStep(i)));
    }
    if (!allDone()) co_await engine::WaitUntil(allDone);
}

engine::Routine ObjectSequence::RunStep(std::size_t index) {
    // Copied: the routine outlives no change to the list, but a scene may edit steps at run time.
    const Step step = steps[index];
    // Each step of a group waits in its own routine, so these delays run side by side from the
    // group's start rather than adding up.
    if (step.delay > 0.0f) co_await engine::WaitForSeconds{step.delay};
    // Comes after the delay and before the action, and applies to the target whichever action the
    // step has.
    if (step.ensureActive) {
        if (auto* t = step.target.Get(); t && !t->gameObject().activeSelf()) t->gameObject().SetActive(true);
    }
    switch (step.action) {
        case ActionType::Move:
        case ActionType::Scale:
        case ActionType::Rotate: {
            auto read = [&](engine::Transform& t) {
                return step.action == ActionType::Move    ? t.localPosition()
                       : step.action == ActionType::Scale ? t.localScale()
                                                          : t.localEulerAngles();
            };
            auto write = [&](engine::Transform& t, engine::Vector3 v) {
                if (step.action == ActionType::Move)
                    t.SetLocalPosition(v);
                else if (step.action == ActionType::Scale)
                    t.SetLocalScale(v);
                else
                    t.SetLocalEulerAngles(v);
            };
            auto* target = step.target.Get();
            if (target == nullptr) co_return;
            // Read after the delay, so the motion sets out from wherever the target is by then,
            // not from its place at scene start.
            const engine::Vector3 start = read(*target);
            float elapsed = 0.0f;
            // A duration of zero skips the loop, which avoids the division by zero below and jumps
            // straight to the target value.
            while (elapsed < step.duration) {
                elapsed += engine::Time::deltaTime();
                // The last pass may overshoot: with a duration of 0.5 and 0.52 elapsed, the curve
                // is asked for 1.04.
                const float k = step.curve.Evaluate(elapsed / step.duration);
                // Resolved again on each pass, since the target may be destroyed while the routine
                // is suspended between frames.
                auto* t = step.target.Get();
                if (t == nullptr) co_return;
                // Euler angles are blended number by number: from 350 to 10 degrees, a factor of
                // 0.5 gives 180, so the turn goes the long way round.
                write(*t, start + (step.targetValue - start) * k);
                co_await engine::NextFrame{};
            }
            // Settles on the exact value, whatever the overshoot or the curve's own end left
            // behind.
            if (auto* t = step.target.Get()) write(*t, step.targetValue);
            break;
        }
        // This action and CallMethod ignore the duration: once the delay is over they finish at
        // once, and so does the step's share of its group.
        case ActionType::SetActive:
            if (auto* t = step.target.Get()) t->gameObject().SetActive(step.activeState);
            break;
        case ActionType::CallMethod:
            Call(step);
            break;
    }
}

// Only operations registered for scene binding can be named; nothing else is reachable by name.
void ObjectSequence::Call(const Step& step) const {
    auto* component = step.callComponent.Get();
    if (component == nullptr || step.methodName.empty()) return;
    // Applied to the object itself, typeid yields its most derived type, so the lookup finds the
    // registration of the concrete component and not that of the base class.
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(std::type_index(typeid(*component)));
    if (info == nullptr || info->cast == nullptr) return;
    const auto* operation = info->FindOperation(step.methodName);
    if (operation == nullptr) {
        engine::Log::Warning("ObjectSequence: " + info->name + " has no operation " + step.methodName);
        return;
    }
    engine::BindingArgument argument;
    // Stays None for a step without a parameter, which then matches only operations that take no
    // argument.
    engine::ArgumentKind expected = engine::ArgumentKind::None;
    switch (step.paramType) {
        case ParamType::None:
            break;
        case ParamType::Int:
            argument.value = step.intVal;
            expected = engine::ArgumentKind::Int;
            break;
        case ParamType::Float:
            argument.value = step.floatVal;
            expected = engine::ArgumentKind::Float;
            break;
        case ParamType::String:
            argument.value = step.stringVal;
            expected = engine::ArgumentKind::Text;
            break;
        case ParamType::Bool:
            argument.value = step.boolVal;
            expected = engine::ArgumentKind::Bool;
            break;
    }
    // The kinds must match exactly, with no conversion: an Int step aimed at an operation taking a
    // float is refused with a warning.
    if ((*operation)->parameter != expected) {
        engine::Log::Warning("ObjectSequence: " + info->name + "." + step.methodName +
                             " takes another argument");
        return;
    }
    (*operation)->call(info->cast(*component), argument);
}

// Uses the same object and method pair as the removal in OnDisable; the two must stay matched for
// the handler to come off the bus.
void TimeLineManager::OnEnable() {
    EventManager::PlayTimelineAsset.Add(this, &TimeLineManager::OnPlayTimelineAsset);
}
void TimeLineManager::OnDisable() {
    EventManager::PlayTimelineAsset.Remove(this, &TimeLineManager::OnPlayTimelineAsset);
}

void TimeLineManager::OnPlayTimelineAsset(std::shared_ptr<engine::TimelineAsset> asset) {
    auto* director = _director.Get();
    if (director == nullptr) return;
    director->SetPlayableAsset(std::move(asset));
    // Rewinds before playing, so a request that arrives while the director is partway through
    // still starts the new asset at its beginning.
    director->SetTime(0);
    director->Play();
}

}  // namespace lab::framework
