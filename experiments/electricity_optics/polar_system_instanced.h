// A box of molecules of one chosen kind between a positive and a negative plate. With the field
// off every molecule drifts on a small loop about its home point, trembles and tumbles; with the
// field on, molecules of a polar kind hold their place with a faint tremble and turn their forward
// axis from the positive plate toward the negative one, while a non-polar kind carries on as
// before. The voltage readout, the switch key, the lightning bolts' progress and the force markers
// follow the field. The molecules are drawn through the shared instanced scaffold.
//
// Rules it keeps:
// - Molecules live in the component's local space, in flat arrays of maxCount; at most
//   min(visibleCount, maxCount) are moved and drawn, and a steady frame allocates nothing.
// - A kind change is seen by name: it is the same kind while the drawn mesh's name begins with the
//   selected kind's mesh name. A change shows the new kind's display model, drops the old kind's
//   mesh copy and restarts every molecule from new home points.
// - A kind without a mesh is drawn as cubes; an empty kind list becomes one polar kind "Default".
// - Ramps (field effect, key, force) move by at most rate x frame time and land exactly.
// - Every listed bolt gets the force as its "travelProgress", set by name; a component without
//   that member is passed over. The force markers show exactly while the force is 1.
// - No material: a warning and the component is off; no mesh for the kind: an error and off. Without
//   parentBase the molecules keep their own scale (one warning).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/mesh.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "experiments/common/instanced_molecule_batches.h"

namespace lab::electricity_optics {

class PolarSystem_Instanced : public experiments::InstancedMoleculeBatches {
  public:
    struct MoleculeType {
        std::string name;
        std::shared_ptr<engine::Mesh> mesh;
        engine::Ref<engine::GameObject> heroModel;
        bool isPolar = false;
        // The slider objective was reported for this kind.
        bool questIsDone = false;

        static void Describe(engine::Fields<MoleculeType>& f);
    };

    static constexpr const char* kNoMaterial = "[PolarSystem_Instanced] No material assigned.";
    static constexpr const char* kNoMesh =
        "[PolarSystem_Instanced] No mesh available for current molecule type.";

    // Kinds
    std::vector<MoleculeType> moleculeTypes;
    int currentIndex = 0;
    // Motion
    engine::Vector3 boxSize{5, 3, 5};
    float localRadius = 0.5f;
    float moveSpeed = 0.5f;
    float vibrationAmount = 0.02f;
    float rotationSpeed = 45.0f;
    engine::Ref<engine::Transform> parentBase;
    // Field
    bool electricFieldOn = false;
    engine::Ref<engine::Transform> positivePanel;
    engine::Ref<engine::Transform> negativePanel;
    float fieldAlignSpeed = 1.0f;
    float fieldBlendSpeed = 1.0f;
    float fieldBlend = 0.0f;
    bool isPolar = true;
    // Voltage
    int minVoltage = 0;
    int maxVoltage = 100;
    int voltage = 0;
    float voltageSlider = 0.0f;
    engine::Ref<engine::TextMesh> voltageText;
    engine::Ref<engine::Slider> voltageUI;
    float runtimeVibration = 0.02f;
    // Key
    engine::Ref<engine::GameObject> keyObject;
    engine::Vector3 rotationOff;
    engine::Vector3 rotationOn;
    float keyRotationSpeed = 1.0f;
    float keyRotLerp = 0.0f;
    // Force
    bool useForceControl = true;
    std::vector<engine::Ref<engine::Component>> lightningBoltScript;
    float forceSpeed = 1.0f;
    float forceValue = 0.0f;
    std::vector<engine::Ref<engine::GameObject>> forceObjects;
    float frozenSmoothSpeed = 10.0f;

    // Per molecule, in local space.
    std::vector<engine::Vector3> positions;
    std::vector<engine::Quaternion> rotations;
    std::vector<engine::Vector3> startPositions;
    std::vector<engine::Vector3> moveDirections;
    std::vector<float> randomOffsets;
    std::vector<engine::Vector3> spinAxes;
    std::vector<float> spinSpeeds;
    std::vector<engine::Vector3> frozenPositions;
    engine::Ref<engine::GameObject> currentHero;

    PolarSystem_Instanced() { visibleCount = 500; }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    // One frame is Simulate (kind check, readouts, ramps, the molecules' motion) then Draw (matrices,
    // submission, then the key and the force when there is a material); the benchmark times them
    // apart. Both expect the runtime mesh and a kind.
    void Simulate(float deltaTime, float time);
    void Draw(float deltaTime);

    // The uniform molecule scale: scale x the x of parentBase's local scale.
    float MoleculeScale();
    // NaN, infinite or near-zero rotations become the identity; the rest are made unit length.
    static engine::Quaternion SafeNormalize(engine::Quaternion q);

    static void Describe(engine::Fields<PolarSystem_Instanced>& f);

  private:
    // The selected kind, its index written back within the list, a missing mesh made the cube's.
    MoleculeType& SelectedKind();
    bool PrepareKind();
    void PlaceMolecules();
    void MoveMolecules(float deltaTime, float time);
    void DriveForce(float deltaTime);
    const std::shared_ptr<engine::Mesh>& CubeMesh();

    std::shared_ptr<engine::Mesh> _cube;
    // The kind whose mesh is drawn now: the mesh a disable or a change releases the copy against.
    std::shared_ptr<engine::Mesh> _source;
    bool _warnedNoParentBase = false;
};

}  // namespace lab::electricity_optics
