// Decaying multi-frequency waves along one axis: each object moves by the sum of damped sines. The
// plain oscillator consumes its records as they die out; the restartable one keeps the authored
// ranges and can be started again any number of times.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/serial/type_registry.h"

namespace lab::framework {

struct OscillationInfo {
    float range = 0.0f;
    // 0 to 1: the share of the range lost per second.
    float dampRate = 0.0f;
    // Radians.
    float currentDegree = 0.0f;
    // Cycles per second.
    float frequency = 0.0f;

    static void Describe(engine::Fields<OscillationInfo>& f);
};

struct OscillatingObject {
    engine::Ref<engine::Transform> osciTransform;
    std::vector<OscillationInfo> infos;
    engine::Vector3 startLocalPosition;

    static void Describe(engine::Fields<OscillatingObject>& f);
};

class WaveOscillator : public engine::Component {
  public:
    float rangeMultiplier = 1.0f;
    float speedMultiplier = 1.0f;
    float ignoredRange = 0.001f;
    std::vector<OscillatingObject> osiObjects;
    engine::Vector3 oscillationAxis;

    void Start() override;
    void Update() override;

    static void Describe(engine::Fields<WaveOscillator>& f);
};

struct BalanceOscillationInfo {
    float range = 0.0f;
    float currentRange = 0.0f;
    float dampRate = 0.0f;
    // Degrees, where each start puts the wave.
    float startDegree = 0.0f;
    // Radians.
    float currentDegree = 0.0f;
    float frequency = 0.0f;

    static void Describe(engine::Fields<BalanceOscillationInfo>& f);
};

struct BalanceOscillatingObject {
    float ignoredRange = 0.001f;
    engine::Ref<engine::Transform> osciTransform;
    std::vector<BalanceOscillationInfo> infos;
    engine::Vector3 startLocalPosition;

    static void Describe(engine::Fields<BalanceOscillatingObject>& f);
};

class WaveOscillator_TempBalance : public engine::Component {
  public:
    float rangeMultiplier = 1.0f;
    float speedMultiplier = 1.0f;
    std::vector<BalanceOscillatingObject> osiObjects;
    engine::Vector3 oscillationAxis;

    void Start() override;

    void StartWave();
    void ResetWave();

    static void Describe(engine::Fields<WaveOscillator_TempBalance>& f);

  private:
    engine::Routine Wave();
    static void ResetRecords(BalanceOscillatingObject& object);
};

}  // namespace lab::framework
