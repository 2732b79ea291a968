// The gas-laws piston: a gas of up to 5000 molecules in an upright cylinder closed by a piston,
// in four scenarios whose objectives name what is held constant:
//   1 ManualHandle       the student drags the piston        (temperature and amount held)
//   2 EmitHandle         a valve lets molecules in           (pressure and temperature held)
//   3 FireHeating        a flame heats, the piston stays low (volume and amount held)
//   4 FixedPressureHeat  a heater heats, the piston is free  (pressure and amount held)
// A needle (tinted by PressureColorController), a temperature label and per-scenario guide objects
// show the state. The molecules are drawn through the shared instanced scaffold.
//
// Rules it keeps:
// - Molecules live in the component's local space (y up, cylinder axis through the origin) and fly
//   at the current speed, reflected by the wall, the floor and the piston's underside (topLimit).
// - The simulated and drawn count never leaves 0..maxCount, whatever a scenario or a scene asks.
// - Ramps (temperature, speed, piston height) move by at most rate x frame time and land exactly.
// - ChooseModeID is reported once when the scene starts (in order); each scenario's objective once,
//   in whatever order the scenarios are run (without order). A scenario's highlights show until then.
// - Scenario objects change only when their state changes, never off and on again every frame.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/common/instanced_molecule_batches.h"
#include "experiments/mechanics_pressure_heat/pressure_color_controller.h"

namespace lab::mechanics_pressure_heat {

// The objects one scenario shows: objectsToLock while it is current, highlights while it is current
// and its objective is not yet reported.
struct scenariosLockedObjects {
    int scenario = 0;
    std::vector<engine::Ref<engine::GameObject>> objectsToLock;
    std::vector<engine::Ref<engine::GameObject>> highlights;

    static void Describe(engine::Fields<scenariosLockedObjects>& f);
};

class MoleculeSystemInstanced : public experiments::InstancedMoleculeBatches {
  public:
    enum class SimulationScenario : int {
        ManualHandle = 1,
        EmitHandle = 2,
        FireHeating = 3,
        FixedPressureHeat = 4
    };
    enum class BottomClampMode : int { FixedValue = 0, FromTransform = 1 };

    using ObjectiveRef = std::shared_ptr<framework::ObjectiveID>;

    std::shared_ptr<engine::Mesh> mesh;

    // General
    engine::Ref<engine::Transform> topHandel;
    engine::Ref<engine::Transform> maxY;
    engine::Ref<engine::Transform> minY;
    std::vector<scenariosLockedObjects> scenariosLockedObjectsList;
    // Objectives of scenarios 1, 3, 2, 4 and of choosing a mode.
    ObjectiveRef constTempConstMass;
    ObjectiveRef constVolumeConstMass;
    ObjectiveRef constPressureConstTemp;
    ObjectiveRef constPressureConstMass;
    ObjectiveRef ChooseModeID;
    // Cylinder
    float radius = 5.0f;
    float speed = 1.0f;
    // Reference scale
    bool useReferenceScale = true;
    engine::Ref<engine::Transform> referenceObject;
    float referenceScaleInfluence = 1.0f;
    float minReferenceScaleFactor = 0.5f;
    float maxReferenceScaleFactor = 2.0f;
    // Height limits
    float bottomClamp = -2.5f;
    engine::Ref<engine::Transform> topLimit;
    float minTopY = 0.5f;
    float maxTopY = 5.0f;
    BottomClampMode bottomClampMode = BottomClampMode::FixedValue;
    engine::Ref<engine::Transform> bottomReference;
    float bottomOffset = 0.0f;
    // Gauge
    engine::Ref<engine::Transform> pressureNeedle;
    float minPressureAngle = -90.0f;
    float maxPressureAngle = 90.0f;
    engine::Ref<PressureColorController> pressureColorController;
    // Mode
    SimulationScenario scenario = SimulationScenario::ManualHandle;
    // Scenario 1
    float handleSlider = 0.0f;
    int moleculeCountS1 = 150;
    float moleculeSpeedS1 = 0.4f;
    // Scenario 2
    float valveSlider = 0.0f;
    engine::Ref<engine::Transform> valve;
    engine::Ref<engine::GameObject> emitParticles;
    int moleculeCountS2 = 150;
    float moleculeSpeedS2 = 0.4f;
    float emitRate = 10.0f;
    float handelSpeed = 1.0f;
    engine::Vector3 closedRotation{0, 0, 0};
    engine::Vector3 openRotation{0, 90, 0};
    float emitAccumulator = 0.0f;
    // Scenario 3
    bool fireOn = false;
    float handleSliderS3 = 0.0f;
    int moleculeCountS3 = 150;
    engine::Ref<engine::GameObject> fireParticles;
    engine::Ref<engine::TextMesh> tempatureText;
    float minTemperature = 20.0f;
    float maxTemperature = 200.0f;
    float heatRate = 10.0f;
    float coolRate = 5.0f;
    float currentTemperature = 20.0f;
    float fireSpeedBoost = 2.0f;
    float moleculeSpeedS3 = 0.4f;
    float maxSpeed = 5.0f;
    // Scenario 4
    bool fixedHeatOn = false;
    engine::Ref<engine::ParticleSystem> fixedHeatParticles;
    int moleculeCountS4 = 150;
    float handleMoveSpeed = 0.5f;
    // Pointer
    float dragSensitivity = 1.0f;

    // Runtime state, in local space.
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> velocities;
    float initialMouseY = 0.0f;
    float initialHandleSlider = 0.0f;
    bool dragging = false;
    // Scenarios 1..4: whether the objective was reported.
    std::array<bool, 4> scenarioAndQuestDone{};

    MoleculeSystemInstanced() { visibleCount = 150; }

    float deltaY() const { return _deltaY; }
    // currentTemperature to the nearest whole degree, halves to the even neighbour.
    int currentTemperatureInt() const;
    // The cylinder's floor and top in local y, as they stand now.
    float CylinderTop() const;
    float CylinderBottom() const;

    // Bound to the scene's controls.
    void SetScenario(int scenarioEnum);
    void SetFireOn();
    void SetValveSlider(float value);
    void SetSlidersFromDraggable(float normalizedValue);
    void SetMoleculeCount(int newCount);
    void SetSpeed(float newSpeed);

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

    // One frame is Simulate (the molecules' flight, the scenario, its objects) then Draw; the
    // benchmark times them apart. Both expect the runtime mesh to exist.
    void Simulate(float deltaTime);
    void Draw();
    // The molecules' flight alone.
    void MoveMolecules(float deltaTime);
    // The molecule scale this frame, following the reference object's world scale.
    float MoleculeScale() const;

    static void Describe(engine::Fields<MoleculeSystemInstanced>& f);

  private:
    void PrepareMesh();
    void InitArrays();
    void UpdateManualHandle();
    void UpdateEmitHandle(float deltaTime);
    void UpdateFireHeating(float deltaTime);
    void UpdateFixedPressureHeat(float deltaTime);
    void UpdateScenarioObjects();
    bool ShownInCurrentScenario(const engine::GameObject* object) const;
    // Whether the scenario's objective is still to be reported; false for a number outside 1..4.
    bool ObjectivePending(int scenarioNumber) const;
    void ReportOnce(int scenarioNumber, const ObjectiveRef& objective);
    void ShowPressure(float p);
    void ShowTemperature(float degrees);
    void ShowTemperature(int degrees);
    void MovePistonYToward(const engine::Transform& stop, float rate, float deltaTime);
    void PlacePiston(float slider);
    int ClampedCount(int count) const;

    float _deltaY = 0.0f;
};

void Describe(engine::EnumValues<MoleculeSystemInstanced::SimulationScenario>& e);
void Describe(engine::EnumValues<MoleculeSystemInstanced::BottomClampMode>& e);

}  // namespace lab::mechanics_pressure_heat
