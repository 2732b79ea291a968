// The curved-mirror focus lesson: sunlight through a window falls on a concave mirror, which gathers
// it into a disc of light on a sheet of paper. The focal point lies at focusPercent of the way from
// the mirror to the window; the disc is smallest and brightest there and grows and dims as the paper
// leaves it. A board shows the paper's distance from the mirror.
//
// Rules it keeps:
// - Everything is recomputed after the updates of every frame from the poses; only the objective is
//   sticky: reported in order, 2 s later, the first time the paper is in focus.
// - Without a distance read-out the disc still follows the paper, but the in-focus indicator and
//   the objective are left alone.
// - A disc of radius 1e-6 or less (a scene with a zero focus radius) shows baseIntensity.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiments/electricity_optics/focus_spot.h"

namespace lab::electricity_optics {

class MirrorFocusSpot : public engine::Component {
  public:
    using Axis = FocusAxis;
    static constexpr float kObjectiveDelay = 2.0f;

    engine::Ref<engine::Transform> mirror;
    engine::Ref<engine::Transform> window;
    engine::Ref<engine::Transform> paper;
    engine::Ref<engine::Renderer> spotRenderer;
    Axis opticalAxis = Axis::Z;
    float focusPercent = 40.0f;
    float focusSpotRadius = 0.05f;
    float maxSpotRadius = 1.0f;
    float baseIntensity = 1.0f;
    float minimumIntensity = 0.03f;
    engine::Ref<engine::TextMesh> distanceText;
    engine::Ref<engine::Transform> board;
    // Kept for the scene; the read-out keeps its own colour.
    engine::Color normalTextColor = engine::Color::white();
    engine::Color focusTextColor = engine::Color::green();
    float focusColorRange = 0.015f;
    engine::Ref<engine::GameObject> focusIndicator;
    std::shared_ptr<framework::ObjectiveID> _focalLengthQuest;
    bool _focalLengthQuestIsDone = false;

    engine::Vector3 GetOpticalAxisWorldDir() const;

    void LateUpdate() override;

    static void Describe(engine::Fields<MirrorFocusSpot>& f);

  private:
    engine::MaterialPropertyBlock _block;
};

}  // namespace lab::electricity_optics
