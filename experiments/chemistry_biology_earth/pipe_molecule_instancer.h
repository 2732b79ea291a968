// A cloud of identical small molecules in a tube laid along a polyline, drawn with instanced mesh
// drawing (the distillation scene's air, compressed air, freezing air, liquid and gas pipes). In
// Flow the molecules stream along the path and wander across the tube's section; in Bounce they fly
// freely inside the tube and bounce off its wall and its two end caps. A valve can gate the stream,
// bounceFill decides how many bouncing molecules are shown, the whole system can follow the scale of
// a reference object, and bouncing molecules are carried rigidly when a reference object moves.
// Other components drive it only through `bounceFill`, `valveOpen` and the path point objects.
//
// The path is a polyline in world space through the children of `pathRoot` (in child order,
// inactive ones too) or, without it, through the present entries of `points`. It is rebuilt when a
// 32-bit hash of its inputs changes: the points' world poses and the settings the molecule motion
// reads (`bounceFill` and the scale settings are not among them).
//
// Rules it keeps:
// - Per-molecule data lives in flat arrays of `count` entries, resized only when `count` changes
//   (contents kept); the draw copies the live matrices into one reused array of 1023, so a steady
//   frame allocates nothing. One instanced draw per 1023 live molecules: sub-mesh 0, no property
//   block, no shadows cast or received, the component's own layer.
// - The initial scatter is drawn from a generator seeded with `randomSeed`, so it repeats for the
//   same seed and path; emitted and respawned molecules, jitter and bounce directions come from the
//   engine's shared random source.
// - With `expandMeshBounds` the mesh is drawn through a copy named "<mesh> (PipeRuntimeClone)" whose
//   bounds cover the whole pipe; the copy is the component's own and goes when it is disabled.
// - There is no design time here: the component simulates whenever it is enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class PipeMoleculeInstancer : public engine::Component {
  public:
    enum class MovementMode : int { Bounce = 0, Flow = 1 };
    enum class ScaleSource : int { LocalScale = 0, LossyScale = 1 };
    enum class ScaleAxis : int { X = 0, Y = 1, Z = 2, Avg = 3, Min = 4, Max = 5 };
    enum class SpeedInterpolation : int { Linear = 0, SmoothStep = 1 };

    static constexpr int MaxBatch = 1023;

    // The path point nearest to a position.
    struct ClosestInfo {
        engine::Vector3 closest;
        engine::Vector3 tangent;
        int segIndex = 0;
        float tSeg = 0.0f;
    };

    // Path.
    engine::Ref<engine::Transform> pathRoot;
    std::vector<engine::Ref<engine::Transform>> points;
    bool loopPath = false;
    bool usePerPointFlowSpeeds = false;
    SpeedInterpolation flowSpeedInterpolation = SpeedInterpolation::Linear;
    // One factor per path point, kept in step with the path; multiplied by `speed`.
    std::vector<float> pointFlowSpeeds;

    // Scale following.
    engine::Ref<engine::Transform> scaleReference;
    bool scaleInPlayMode = true;
    float scaleChangeThreshold = 0.01f;
    float minScaleFactor = 0.05f;
    float maxScaleFactor = 5.0f;
    ScaleSource scaleSource = ScaleSource::LossyScale;
    ScaleAxis scaleAxis = ScaleAxis::Avg;
    float scaleResponse = 20.0f;
    bool scaleRadius = true;
    bool scaleInstanceScale = true;
    bool scaleSpeed = true;
    bool scaleLateral = true;
    bool scaleSpawnRate = false;
    bool preserveActiveCountOnScale = true;

    engine::Ref<engine::Transform> motionReference;

    std::shared_ptr<engine::Mesh> moleculeMesh;
    std::shared_ptr<engine::Material> material;
    float radius = 0.5f;
    MovementMode movement = MovementMode::Flow;
    int count = 300;
    float instanceScale = 0.05f;
    float speed = 1.0f;
    std::uint32_t randomSeed = 12345;

    // Flow.
    bool flowSurfaceOnly = false;
    bool flowStartAtPoint0 = true;
    bool flowRespawnAtStart = true;
    bool flowRespawnRandomizeCrossSection = true;
    bool flowLateralEnabled = true;
    float flowLateralSpeed = 0.5f;
    bool flowLateralKeepConstantSpeed = true;
    float flowLateralMaxSpeed = 2.0f;
    float flowLateralDamping = 0.0f;
    float flowLateralElasticity = 1.0f;
    float flowLateralJitter = 0.0f;
    bool flowGateByValve = false;
    // Written directly by other components: emission starts or stops on the next frame.
    bool valveOpen = false;
    float spawnRate = 50.0f;

    // Share of `count` shown in Bounce; the live count follows in the same frame.
    float bounceFill = 1.0f;
    bool expandMeshBounds = true;

    // Path state.
    std::vector<engine::Vector3> pathWorld;
    std::vector<engine::Vector3> segStarts;
    std::vector<engine::Vector3> segEnds;
    std::vector<engine::Vector3> segDirs;
    std::vector<float> segLens;
    std::vector<float> cumLens;
    float totalLen = 0.0f;
    int pathHash = -1;

    // Per molecule slot (world space; velocities in Bounce only; flow in shares of totalLen and tube
    // radii).
    std::vector<engine::Vector3> positions;
    std::vector<engine::Vector3> velocities;
    std::vector<float> flowU;
    std::vector<engine::Vector2> flowPosNorm;
    std::vector<engine::Vector2> flowVelNorm;
    std::vector<engine::Matrix4x4> matrices;
    std::vector<engine::Matrix4x4> batch;

    int bounceActiveCount = 0;
    int activeCount = 0;
    float spawnAcc = 0.0f;

    std::shared_ptr<engine::Material> effectiveMaterial;
    std::shared_ptr<engine::Mesh> runtimeMesh;

    bool scaleInitialized = false;
    engine::Vector3 initialRefScale = engine::Vector3::one();
    float initialRadius = 0.0f;
    float initialInstanceScale = 0.0f;
    float initialSpeed = 0.0f;
    float initialFlowLateralSpeed = 0.0f;
    float initialFlowLateralMaxSpeed = 0.0f;
    float initialFlowLateralJitter = 0.0f;
    float initialSpawnRate = 0.0f;
    float lastAppliedScaleFactor = 1.0f;
    float targetScaleFactor = 1.0f;

    engine::Vector3 lastMotionPos;
    engine::Quaternion lastMotionRot = engine::Quaternion::identity();
    bool motionStateInitialized = false;

    void SetValveOpen(bool open, bool resetSpawnAccumulator);

    // Path queries.
    // Rebuilds when forced or when the inputs' hash changed; says whether it rebuilt.
    bool RebuildPath(bool force);
    int FindSegmentAtS(float s, float& t) const;
    engine::Vector3 EvaluateAtU(float u, engine::Vector3& normal, engine::Vector3& binormal) const;
    float GetLocalFlowSpeedAt(float s) const;
    float GetLocalFlowSpeedAtU(float u) const;
    ClosestInfo ClosestPointOnPath(engine::Vector3 p) const;
    engine::Bounds ComputePathBounds();
    // The hash of the path's inputs as they are now.
    int ComputePathHash() const;

    // Number of molecules simulated and drawn this frame.
    int LiveCount() const;

    // Resizes keeping the first entries; new entries are zero.
    template <class T>
    static void ResizePreserve(std::vector<T>& values, int newSize) {
        const auto size = static_cast<std::size_t>(newSize < 0 ? 0 : newSize);
        if (values.size() != size) values.resize(size, T{});
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Describe(engine::Fields<PipeMoleculeInstancer>& f);

  private:
    void ResizeArrays();
    void BuildPath();
    void SyncPointFlowSpeeds();
    void AfterRebuild();
    void CaptureScaleState();
    engine::Vector3 ReadRefScale() const;
    engine::Transform& MotionReferenceTransform() const;
    void InitValveState();
    void ScatterFlow();
    void ScatterBounce();
    void FreshCrossSection(int i);
    void PlaceFlow(int live);
    void StepFlow(int live, float dt);
    void Emit(float dt);
    void StepBounce(int live, float dt);
    void FollowMotion();
    void FollowScale(float dt);
    void RefreshBounds();
    void BuildMatricesAndDraw(int live);
    void SegmentFrame(int k, engine::Vector3& normal, engine::Vector3& binormal) const;
    float SegmentStart(int k) const { return k == 0 ? 0.0f : cumLens[static_cast<std::size_t>(k - 1)]; }
    int SearchSegment(float s) const;

    engine::RandomGenerator _seededRand{12345};
    // Each segment's cross-section frame, kept with the segments.
    std::vector<engine::Vector3> _segNormals;
    std::vector<engine::Vector3> _segBinormals;
};

void Describe(engine::EnumValues<PipeMoleculeInstancer::MovementMode>& e);
void Describe(engine::EnumValues<PipeMoleculeInstancer::ScaleSource>& e);
void Describe(engine::EnumValues<PipeMoleculeInstancer::ScaleAxis>& e);
void Describe(engine::EnumValues<PipeMoleculeInstancer::SpeedInterpolation>& e);

}  // namespace lab::chemistry_biology_earth
