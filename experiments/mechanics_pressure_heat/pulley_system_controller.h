// The pulley experiment's three rigs, one active at a time: a fixed pulley (the weight rises as far
// as the handle is pulled down), a movable pulley (half as far) and a compound rig of a fixed and a
// movable wheel (a third as far). Every frame the active handle's distance from its rest along the
// rig's up axis becomes the pull; the handle, the movable wheel and the weight are placed from it,
// the wheels turn by the rope they pass, the rope is drawn over them and the force labels F1 (at the
// handle) and F2 (at the weight) show W and W, W/2 or W/3.
//
// Rules it keeps:
// - Rest poses are kept in the rig root's local space, so the rig may move, turn and scale.
// - The pull stays within [minHandleTravel, maxHandleTravel]; a change under 0.0005 is ignored, so
//   a hand that trembles does not turn the wheels. The handle is put back on the rig's axis and in
//   the range every frame, whatever the drag did.
// - Only the active rig's objects are shown, and an object is touched only when its state differs.
// - Missing pieces are skipped one by one; the rope keeps its points while a piece it needs is gone.
// - A steady frame allocates nothing: the rope reuses its points and a label is formatted only when
//   its value or its rig changes.
// - The rope wraps each wheel with wrapSegments segments, kept within 2..16 whatever the scene says.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"

namespace lab::mechanics_pressure_heat {

enum class PulleySystemType : int { System1_Fixed = 0, System2_Movable = 1, System3_Compound = 2 };
void Describe(engine::EnumValues<PulleySystemType>& e);

// The fixed rig; in the movable rig (System2Refs) `pulley` is the movable wheel and `stage` holds the
// rope's fixed end.
struct System1Refs {
    // The wheel's bracket, turned back against the wheel so that it keeps its orientation.
    engine::Ref<engine::Transform> pulleyHandle;
    engine::Ref<engine::Transform> stage;
    engine::Ref<engine::Transform> pulley;
    engine::Ref<engine::Transform> weight;
    engine::Ref<engine::Transform> pullHandle;
    float wheelBaseRadius = 0.5f;
    float weightForceN = 10.0f;
    engine::Ref<engine::TextMesh> weightForceText;
    engine::Ref<engine::TextMesh> handleForceText;

    static void Describe(engine::Fields<System1Refs>& f);
};

struct System2Refs : System1Refs {
    static void Describe(engine::Fields<System2Refs>& f);
};

struct System3Refs {
    engine::Ref<engine::Transform> pulley1Handle;
    engine::Ref<engine::Transform> pulley2Handle;
    engine::Ref<engine::Transform> stage;
    // The fixed wheel and the movable one.
    engine::Ref<engine::Transform> pulley1;
    engine::Ref<engine::Transform> pulley2;
    engine::Ref<engine::Transform> weight;
    engine::Ref<engine::Transform> pullHandle;
    float pulley1BaseRadius = 0.5f;
    float pulley2BaseRadius = 0.5f;
    float weightForceN = 10.0f;
    engine::Ref<engine::TextMesh> weightForceText;
    engine::Ref<engine::TextMesh> handleForceText;

    static void Describe(engine::Fields<System3Refs>& f);
};

class PulleySystemController : public engine::Component {
  public:
    PulleySystemType systemType = PulleySystemType::System1_Fixed;
    System1Refs sys1;
    System2Refs sys2;
    System3Refs sys3;
    // The pull range in metres along the rig's local up axis.
    float minHandleTravel = 0.0f;
    float maxHandleTravel = 2.0f;
    std::shared_ptr<engine::Material> ropeMaterial;
    float ropeBaseWidth = 0.03f;
    int wrapSegments = 8;
    engine::Vector3 wheelRotationAxis{0, 0, 1};
    bool invertRotationDirection = false;
    // Found on this object or added when the scene sets none; its points are in world space.
    engine::Ref<engine::LineRenderer> rope;

    float currentPull = 0.0f;
    float previousPull = 0.0f;
    // Rig-local rest poses, and the weights' offsets from their movable wheels.
    engine::Vector3 sys1WeightRestLocal;
    engine::Vector3 sys1HandleRestLocal;
    engine::Vector3 sys2PulleyRestLocal;
    engine::Vector3 sys2HandleRestLocal;
    engine::Vector3 sys3Pulley2RestLocal;
    engine::Vector3 sys3HandleRestLocal;
    engine::Vector3 sys2WeightOffsetLocal;
    engine::Vector3 sys3WeightOffsetLocal;

    void CaptureRestPose();
    // The wheel's radius in the world: the base radius scaled by the wheel's world scale across the
    // rotation axis.
    float EffectiveRadius(const engine::Transform* wheel, float baseRadius) const;

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::Fields<PulleySystemController>& f);

  private:
    void Apply(float pull, bool turnWheels);
    void ActivateRigs();
    void TurnWheel(engine::Transform* wheel, engine::Transform* bracket, float linearDelta, float radius,
                   bool turnWheels) const;
    engine::Vector3 RestWorld(engine::Vector3 restLocal) const;
    // The unit axis every wheel spins around, in its own axes; zero when the scene set a zero axis.
    engine::Vector3 WheelAxis() const;
    void AppendArc(engine::Vector3 centre, float radius, float fromDegrees, float toDegrees);
    void DrawRope();
    void ShowForceLabels(float pull);

    // What a force label was last given, so that a frame formats its text only when it changes.
    struct LabelShown {
        const engine::TextMesh* label = nullptr;
        float newtons = 0.0f;
    };
    void ShowLabel(const engine::Ref<engine::TextMesh>& label, const char* prefix, float newtons,
                   bool visible, LabelShown& shown);

    // The rope's points, kept to draw without allocating once the rope has its size.
    std::vector<engine::Vector3> _ropePoints;
    LabelShown _weightLabelShown;
    LabelShown _handleLabelShown;
    engine::Vector3 _wheelRight;
    engine::Vector3 _wheelTop;
};

}  // namespace lab::mechanics_pressure_heat
