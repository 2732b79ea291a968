/*
 * Moves one current position through parallel groups of runners, each runner giving up and down
 * its own meaning. The manager runs the starting position up in Start; ChangeScaledObject then
 * sends down to the old position and up to the new one in every group before storing the new
 * index. The runners turn those calls into tweens, delayed events, flag calls or active states.
 * The ones that tween keep the handle of their last tween and kill it before starting another.
 */
#include "experiment_framework/spawning/object_runner.h"

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/flags/flag.h"

namespace lab::framework {

void ObjectRunnerManager::Describe(engine::Fields<ObjectRunnerManager>& f) {
    f.Field("Runners", &ObjectRunnerManager::Runners);
    f.Field("currentScaledObjectIndex", &ObjectRunnerManager::currentScaledObjectIndex);
    f.Operation("ChangeScaledObject", &ObjectRunnerManager::ChangeScaledObject);
}

// A position outside the group or an empty reference is skipped silently, so groups may differ in
// length and have gaps.
void ObjectRunnerManager::Run(ObjectRunnerGroup& group, int index, bool up) {
    if (index < 0 || index >= static_cast<int>(group.objectRunners.size())) return;
    auto* runner = group.objectRunners[static_cast<std::size_t>(index)].Get();
    if (runner == nullptr) return;
    up ? runner->RunUP() : runner->RunDown();
}

// Only the starting position is run; the other runners get no down call and keep the state the
// scene gave them.
void ObjectRunnerManager::Start() {
    for (auto& group : Runners) Run(group, currentScaledObjectIndex, true);
}

void ObjectRunnerManager::ChangeScaledObject(int targetObjectIndex) {
    // Needed before front() below, which is undefined on an empty vector.
    if (Runners.empty()) return;
    const int current = currentScaledObjectIndex;
    // The first group alone decides where the end is, and the other groups follow it. With three
    // runners there, pressing 2 while at 2 goes to 1, and pressing 1 while at 1 goes to 2.
    const int last = static_cast<int>(Runners.front().objectRunners.size()) - 1;
    int next = targetObjectIndex;
    if (targetObjectIndex == current) next = current == last ? current - 1 : current + 1;
    for (auto& group : Runners) {
        Run(group, current, false);
        Run(group, next, true);
    }
    currentScaledObjectIndex = next;
}

void ObjectScaler::Describe(engine::Fields<ObjectScaler>& f) {
    f.Field("scaleUpTarget", &ObjectScaler::scaleUpTarget);
    f.Field("scaleDownTarget", &ObjectScaler::scaleDownTarget);
    f.Field("scaleUpDuration", &ObjectScaler::scaleUpDuration);
    f.Field("scaleDownDuration", &ObjectScaler::scaleDownDuration);
    f.Operation("RunUP", &ObjectScaler::RunUP);
    f.Operation("RunDown", &ObjectScaler::RunDown);
    f.Operation("RunDownUp", &ObjectScaler::RunDownUp);
}

void ObjectScaler::RunUP() {
    _run.Kill();
    _run = engine::TweenScale(transform(), scaleUpTarget, scaleUpDuration);
}

void ObjectScaler::RunDown() {
    _run.Kill();
    _run = engine::TweenScale(transform(), scaleDownTarget, scaleDownDuration);
}

// The way up hangs on the completion of the down tween. A RunUP or RunDown called in the meantime
// kills that tween, and the pending way up goes with it.
void ObjectScaler::RunDownUp() {
    RunDown();
    _run.OnComplete([self = engine::Ref<ObjectScaler>(this)] {
        if (auto* scaler = self.Get()) scaler->RunUP();
    });
}

void ObjectTrasmitter::Describe(engine::Fields<ObjectTrasmitter>& f) {
    f.Field("primaryTransform", &ObjectTrasmitter::primaryTransform);
    f.Field("destinationTransform", &ObjectTrasmitter::destinationTransform);
    f.Field("moveToDestinationDuration", &ObjectTrasmitter::moveToDestinationDuration);
    f.Field("moveToPrimaryTransform", &ObjectTrasmitter::moveToPrimaryTransform);
    f.Operation("RunUP", &ObjectTrasmitter::RunUP);
    f.Operation("RunDown", &ObjectTrasmitter::RunDown);
}

void ObjectTrasmitter::MoveTo(const engine::Ref<engine::Transform>& target, float duration) {
    auto* to = target.Get();
    // Checked before the kill, so a call without a target leaves a move already under way running.
    if (to == nullptr) return;
    _run.Kill();
    // The target's position is read once, at the call; if the target moves later, this tween does
    // not follow it.
    _run = engine::TweenMove(transform(), to->position(), duration);
}

void ObjectTrasmitter::RunUP() {
    MoveTo(destinationTransform, moveToDestinationDuration);
}

void ObjectTrasmitter::RunDown() {
    // moveToPrimaryTransform is the duration of the way back, not a transform.
    MoveTo(primaryTransform, moveToPrimaryTransform);
}

void ObjectWaiter::Describe(engine::Fields<ObjectWaiter>& f) {
    f.Field("delayRunUp", &ObjectWaiter::delayRunUp);
    f.Field("delayRunDown", &ObjectWaiter::delayRunDown);
    f.Field("RunUpEvent", &ObjectWaiter::RunUpEvent);
    f.Field("RunDownEvent", &ObjectWaiter::RunDownEvent);
    f.Operation("RunUP", &ObjectWaiter::RunUP);
    f.Operation("RunDown", &ObjectWaiter::RunDown);
}

void ObjectWaiter::RunUP() {
    // On an inactive object the call is dropped, not postponed until the object is active again.
    if (gameObject().activeInHierarchy()) StartRoutine(WaitThenInvoke(delayRunUp, true));
}

void ObjectWaiter::RunDown() {
    if (gameObject().activeInHierarchy()) StartRoutine(WaitThenInvoke(delayRunDown, false));
}

// The delay and direction are copied into the coroutine, so changing delayRunUp or delayRunDown
// affects later calls, not waits already started.
engine::Routine ObjectWaiter::WaitThenInvoke(float delay, bool up) {
    co_await engine::WaitForSeconds{delay};
    (up ? RunUpEvent : RunDownEvent).Invoke();
}

void ObjectFlagActivator::Describe(engine::Fields<ObjectFlagActivator>& f) {
    f.Field("flagsParent", &ObjectFlagActivator::flagsParent);
    f.Operation("RunUP", &ObjectFlagActivator::RunUP);
    f.Operation("RunDown", &ObjectFlagActivator::RunDown);
}

// Up and down use different calls on the parent, so they are not one switch with two values.
// Without a parent neither does anything.
void ObjectFlagActivator::RunUP() {
    if (auto* parent = flagsParent.Get()) parent->StartShow(true);
}

void ObjectFlagActivator::RunDown() {
    if (auto* parent = flagsParent.Get()) parent->OnActivateFlags(false);
}

void ObjectActivator::Describe(engine::Fields<ObjectActivator>& f) {
    f.Field("reverseMode", &ObjectActivator::reverseMode);
    f.Operation("RunUP", &ObjectActivator::RunUP);
    f.Operation("RunDown", &ObjectActivator::RunDown);
    f.Operation("Toggle", &ObjectActivator::Toggle);
}

void ObjectActivator::RunUP() {
    gameObject().SetActive(true);
}

void ObjectActivator::RunDown() {
    gameObject().SetActive(false);
}

// Acts as an exclusive or: true with reverseMode off runs up, true with it on runs down, false
// with it on runs up. Direct RunUP and RunDown calls ignore reverseMode.
void ObjectActivator::Toggle(bool state) {
    state != reverseMode ? RunUP() : RunDown();
}

void ObjectToggler::Describe(engine::Fields<ObjectToggler>& f) {
    f.Operation("RunUP", &ObjectToggler::RunUP);
    f.Operation("RunDown", &ObjectToggler::RunDown);
    f.Operation("ToggleActive", &ObjectToggler::ToggleActive);
}

// Flips the object's own flag, not its state in the hierarchy, so it works the same under an
// inactive parent. As up and down both end here, the result depends on the number of calls, not
// their direction.
void ObjectToggler::ToggleActive() {
    gameObject().SetActive(!gameObject().activeSelf());
}

}  // namespace lab::framework
