// The diaphragm bent by a handle dragged up and down: the handle's height between its top (MaxY)
// and its bottom (MinY) sets the diaphragm's blend shape from 0 to 100; a hint pointer shows while
// the bend is under 10, and a pull past 80 completes the objective 5 s later.
//
// Rules it keeps:
// - The handle's height is read once when the scene starts, so the bend and the hint match where
//   the scene put it.
// - Every drag past 80 reports (in order) 5 s later, but at most one report waits at a time: the
//   drag sends its height every frame, and one report per frame would pile up hundreds.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/interaction/drag_object.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::chemistry_biology_earth::NinthGrade {

class DiaphragmController : public engine::Component {
  public:
    static constexpr float MinBlendShapeWeight = 0.0f;
    static constexpr float MaxBlendShapeWeight = 100.0f;
    static constexpr float kHintBelow = 10.0f;
    static constexpr float kReportAbove = 80.0f;
    static constexpr float kReportDelay = 5.0f;

    engine::Ref<framework::DragObject> _moverDragObject;
    engine::Ref<engine::SkinnedMeshRenderer> _diaphragmMesh;
    int _blendShapeIndex = 0;
    std::shared_ptr<framework::ObjectiveID> _moveDiaphragmObjectiveID;
    engine::Ref<engine::GameObject> _pointerHighLight;

    void Start() override;
    void OnDisable() override;

    void OnMoverValueChanged(float draggedY);

    // The bend the handle gives now, 0 to 100.
    float weight() const { return _weight; }
    bool reportPending() const { return _reportPending; }

    static void Describe(engine::Fields<DiaphragmController>& f);

  private:
    engine::Routine ReportLater();

    float _weight = 0.0f;
    bool _reportPending = false;
};

}  // namespace lab::chemistry_biology_earth::NinthGrade
