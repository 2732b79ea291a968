/*
 * Grows a scene's models from zero to their recorded scales while their drag components and
 * colliders are held disabled. Start records the scales and, if asked to, schedules checkItem,
 * which either spawns at once or leaves a listener on the image targets, depending on the view
 * mode. Both ways lead to StartModelSpawner, which zeroes the models, starts the DelayActivator
 * countdown and creates the tweens. Scales have to be recorded before that zeroing, or the models
 * would have nothing to grow to.
 */
#include "experiment_framework/spawning/model_spawner.h"

#include <algorithm>

#include "engine/ar/image_target_observer.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/random.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void DelayActivator::Describe(engine::Fields<DelayActivator>& f) {
    f.Field("delayTime", &DelayActivator::delayTime);
    f.Field("ListDraggablesNeedActive", &DelayActivator::ListDraggablesNeedActive);
    f.Field("ListColidersNeedActive", &DelayActivator::ListColidersNeedActive);
    f.Operation("StartObjectScaling", &DelayActivator::StartObjectScaling);
}

void DelayActivator::StartObjectScaling() {
    // Ends an older countdown that would enable the parts too early. With a delay of 2 s and a
    // restart at 1.5 s, they come back at 3.5 s and not at 2 s.
    StopRoutine(_routine);
    // Without a running routine nothing would enable them again, so an inactive host disables nothing.
    if (!gameObject().activeInHierarchy()) return;
    SetAllEnabled(false);
    _routine = StartRoutine(EnableAfterDelay());
}

void DelayActivator::SetAllEnabled(bool enabled) {
    for (const auto& ref : ListDraggablesNeedActive)
        if (auto* draggable = ref.Get()) draggable->SetEnabled(enabled);
    for (const auto& ref : ListColidersNeedActive)
        if (auto* collider = ref.Get()) collider->SetEnabled(enabled);
}

engine::Routine DelayActivator::EnableAfterDelay() {
    co_await engine::WaitForSeconds{delayTime};
    SetAllEnabled(true);
}

void ModelSpawner::Describe(engine::Fields<ModelSpawner>& f) {
    f.Field("spawnObjects", &ModelSpawner::spawnObjects);
    f.Field("objectsNotToActivate", &ModelSpawner::objectsNotToActivate);
    f.Field("spawnDataSO", &ModelSpawner::spawnDataSO);
    f.Field("spawnOnStart", &ModelSpawner::spawnOnStart);
    f.Field("inArDeactivateObj", &ModelSpawner::inArDeactivateObj);
    f.Operation("StartModelSpawner", &ModelSpawner::StartModelSpawner);
    f.Operation("checkItem", &ModelSpawner::checkItem);
}

void ModelSpawner::Start() {
    if (spawnObjects.empty())
        engine::Log::Warning("[ModelSpawner:" + name() + "] The list of models to spawn is empty");
    RecordScales();
    if (!spawnOnStart) return;
    _delayActivator = GetComponent<DelayActivator>();
    Invoke(&ModelSpawner::checkItem, kStartDelay);
}

// try_emplace leaves an existing entry alone, so a call in the middle of a pop-in can't replace a
// model's full scale with the shrunken one it has at that moment.
void ModelSpawner::RecordScales() {
    for (const auto& ref : spawnObjects)
        if (auto* object = ref.Get())
            objectScalesDict.try_emplace(object->id(), object->transform().localScale());
}

// Falls back to the current local scale for an object that was never recorded.
engine::Vector3 ModelSpawner::RecordedScale(const engine::GameObject& object) const {
    auto it = objectScalesDict.find(object.id());
    return it == objectScalesDict.end() ? object.transform().localScale() : it->second;
}

void ModelSpawner::checkItem() {
    // Hides the held objects in either mode; they return right after the spawn, which in the
    // target-driven mode means after the first target is found.
    ActivateHeldObjects(false);
    if (ChangeViewMode::viewMode != 0) {
        for (auto* observer : engine::FindObjectsOfType<engine::ImageTargetObserver>(true))
            observer->OnTargetFound.AddListener([self = engine::Ref<ModelSpawner>(this)] {
                if (auto* spawner = self.Get()) spawner->OnTargetFound();
            });
        return;
    }
    SetSpawnGradualyBool();
    StartModelSpawner();
    ActivateHeldObjects(true);
}

void ModelSpawner::OnTargetFound() {
    // Each observer carries its own listener and may report more than once, so this flag lets only
    // the first report spawn the models.
    if (isSpawned) return;
    isSpawned = true;
    SetSpawnGradualyBool();
    StartModelSpawner();
    ActivateHeldObjects(true);
}

void ModelSpawner::ActivateHeldObjects(bool active) {
    for (const auto& ref : inArDeactivateObj)
        if (auto* object = ref.Get()) object->SetActive(active);
}

void ModelSpawner::SetSpawnGradualyBool() {
    // Set before the spawn on both the immediate and the target-driven way, so those animate the
    // whole list.
    if (!spawnObjects.empty()) spawnGradualy = true;
}

void ModelSpawner::StartModelSpawner() {
    if (spawnObjects.empty()) return;
    // A replay called before the spawner started still pops the models in to their own scales.
    RecordScales();
    engine::Tweens::Kill(this);
    // A tween left alive would go on writing its model's scale against the new one started below.
    for (const auto& tween : _popIns) tween.Kill();
    _popIns.clear();
    for (const auto& ref : spawnObjects)
        if (auto* object = ref.Get()) object->transform().SetLocalScale(engine::Vector3(0, 0, 0));
    if (auto* delay = _delayActivator.Get()) delay->StartObjectScaling();
    // Reached when StartModelSpawner is called before the flag is set: the first entry is animated
    // alone, with the shortest duration and no delay.
    if (!spawnGradualy) {
        if (auto* first = spawnObjects.front().Get()) SpawnWithAnimation(*first, true);
        return;
    }
    for (const auto& ref : spawnObjects)
        if (auto* object = ref.Get()) SpawnWithAnimation(*object, false);
}

void ModelSpawner::SpawnWithAnimation(engine::GameObject& object, bool isSingleObject) {
    const engine::Vector3 endScale = RecordedScale(object);
    const engine::Vector2 durationBound = spawnDataSO ? spawnDataSO->DurationBound : engine::Vector2();
    const engine::Vector2 delayBound = spawnDataSO ? spawnDataSO->TweenDelayBound : engine::Vector2();
    float duration = durationBound.x;
    float delay = 0.0f;
    // With duration bounds of 0.5 and 1.5, each model draws its own time between them, and its own
    // delay likewise, so the models don't grow in step.
    if (!isSingleObject) {
        duration = engine::Random::Range(durationBound.x, durationBound.y);
        delay = engine::Random::Range(delayBound.x, delayBound.y);
    }
    // Models on this list still get their scale tween; they are just not switched on here.
    const bool keepInactive =
        std::find(objectsNotToActivate.begin(), objectsNotToActivate.end(),
                  engine::Ref<engine::GameObject>(&object)) != objectsNotToActivate.end();
    if (!object.activeSelf() && !keepInactive) object.SetActive(true);
    // During the delay the model may already be active, but it stays at zero scale until the tween
    // begins.
    auto tween = engine::TweenScale(object.transform(), endScale, duration).SetDelay(delay);
    // A curve without keys would hold every model at nothing.
    if (spawnDataSO && spawnDataSO->AnimationCurve.length() > 0) tween.SetEase(spawnDataSO->AnimationCurve);
    // Kept so that the next start can kill it.
    _popIns.push_back(tween);
}

}  // namespace lab::framework
