// How an experiment scene brings its models in: each model pops in from nothing with its own random
// duration and delay, in the 3D view 0.1 s after the scene starts and in augmented reality when the
// first image target is found (once: losing and finding the target again changes nothing). While
// the models pop in, the listed draggables and colliders stay disabled.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"

namespace lab::framework {

class ModelSpawnDataSO : public engine::DataAsset {
  public:
    engine::AnimationCurve AnimationCurve;
    // Shortest in x, longest in y, seconds.
    engine::Vector2 DurationBound;
    engine::Vector2 TweenDelayBound;

    static void Describe(engine::Fields<ModelSpawnDataSO>& f) {
        f.Field("AnimationCurve", &ModelSpawnDataSO::AnimationCurve);
        f.Field("DurationBound", &ModelSpawnDataSO::DurationBound);
        f.Field("TweenDelayBound", &ModelSpawnDataSO::TweenDelayBound);
    }
};

// Keeps the listed draggables and colliders disabled for `delayTime` seconds.
class DelayActivator : public engine::Component {
  public:
    float delayTime = 2.0f;
    // The drag components of the models (disabled as components; their objects stay as they are).
    std::vector<engine::Ref<engine::Component>> ListDraggablesNeedActive;
    std::vector<engine::Ref<engine::Collider>> ListColidersNeedActive;

    void StartObjectScaling();

    static void Describe(engine::Fields<DelayActivator>& f);

  private:
    void SetAllEnabled(bool enabled);
    engine::Routine EnableAfterDelay();
    engine::RoutineHandle _routine;
};

class ModelSpawner : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> spawnObjects;
    std::vector<engine::Ref<engine::GameObject>> objectsNotToActivate;
    std::shared_ptr<ModelSpawnDataSO> spawnDataSO;
    bool spawnOnStart = true;
    std::vector<engine::Ref<engine::GameObject>> inArDeactivateObj;

    bool spawnGradualy = false;
    bool isSpawned = false;

    static constexpr float kStartDelay = 0.1f;

    void Start() override;

    // Sets every model to nothing and pops them in again; the pop-in still running is replaced.
    void StartModelSpawner();
    void checkItem();
    void SetSpawnGradualyBool();

    // The scale a model pops in to: its local scale when the spawner first saw it.
    engine::Vector3 RecordedScale(const engine::GameObject& object) const;

    static void Describe(engine::Fields<ModelSpawner>& f);

  private:
    void RecordScales();
    void SpawnWithAnimation(engine::GameObject& object, bool isSingleObject);
    void OnTargetFound();
    void ActivateHeldObjects(bool active);

    // By object id: a destroyed object's address may be reused.
    std::unordered_map<std::uint64_t, engine::Vector3> objectScalesDict;
    engine::Ref<DelayActivator> _delayActivator;
    std::vector<engine::Tween> _popIns;
};

}  // namespace lab::framework
