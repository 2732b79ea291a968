// The marks of the concave mirror's focal point F and centre of curvature C on its axis, drawn after
// the updates of every frame from the last focal length: each a two-point line from the axis origin
// to the mark (lifted off the axis by its transverse offset), a short cap across the axis at the
// mark, and its label above the line's middle. Lines, caps and labels the scene left out are skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"
#include "experiments/electricity_optics/image_formation_controller.h"
#include "experiments/electricity_optics/optical_axis.h"

namespace lab::electricity_optics {

class CFAxisVisualizer : public engine::Component {
  public:
    engine::Ref<ImageFormationController> controller;
    engine::Ref<OpticalAxis> opticalAxis;
    engine::Ref<engine::LineRenderer> lineR;
    engine::Ref<engine::LineRenderer> lineF;
    engine::Ref<engine::LineRenderer> capR;
    engine::Ref<engine::LineRenderer> capF;
    float capLength = 0.08f;
    engine::Ref<engine::Transform> labelR;
    engine::Ref<engine::Transform> labelF;
    float transverseOffsetR = 0.0f;
    float transverseOffsetF = 0.15f;
    float labelHeightOffset = 0.05f;

    void LateUpdate() override;

    static void Describe(engine::Fields<CFAxisVisualizer>& f);

  private:
    void DrawMark(double distance, engine::LineRenderer* line, engine::LineRenderer* cap,
                  engine::Transform* label, float offset) const;
};

}  // namespace lab::electricity_optics
