// The magnifying-glass focus lesson: sunlight through a lens gathers into a disc of light on the
// paper below it, smallest and brightest at the lens's focal distance. While the paper is in focus an
// axis line runs from the lens to the paper and a board between them shows the distance, green when
// it matches the focal length. Every frame the lens says whether it is in focus on its yes/no
// channel, whether or not that changed, so its listeners (the smoke) see repeats.
//
// Rules it keeps:
// - The lens's world scale (the mean of its absolute components) scales the focal distance, the
//   focus band, the defocus range and the disc's radii; the read-out's colour band is not scaled.
// - The disc's size is set in its parent's units, so a scaled parent does not scale it twice.
// - Recomputed after the updates of every frame; a disc of radius 1e-6 or less shows baseIntensity.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"
#include "experiments/electricity_optics/focus_spot.h"

namespace lab::electricity_optics {

class LensFocusSpot : public engine::Component {
  public:
    using Axis = FocusAxis;

    std::shared_ptr<framework::BoolScriptableEvent> showParticleEvent;
    engine::Ref<engine::Transform> lens;
    // Where the light comes from; the spot does not depend on it.
    engine::Ref<engine::Transform> sun;
    engine::Ref<engine::Transform> paper;
    engine::Ref<engine::Renderer> spotRenderer;
    Axis opticalAxis = Axis::Z;
    float focusDistance = 0.15f;
    float defocusRange = 0.3f;
    float focusSpotRadius = 0.02f;
    float maxSpotRadius = 0.3f;
    float baseIntensity = 1.0f;
    float minimumIntensity = 0.03f;
    engine::Ref<engine::LineRenderer> axisLine;
    engine::Ref<engine::TextMesh> distanceText;
    engine::Ref<engine::Transform> board;
    engine::Color normalTextColor{1, 1, 1, 1};
    engine::Color focusTextColor{0, 1, 0, 1};
    float focusColorRange = 0.01f;
    engine::Vector3 boardOffset;

    engine::Vector3 GetOpticalAxisWorldDir() const;
    float ScaleFactor() const;
    void UpdatePlayModeDisplay(float distanceFromFocus, float lensToPaper);

    void LateUpdate() override;

    static void Describe(engine::Fields<LensFocusSpot>& f);

  private:
    engine::MaterialPropertyBlock _block;
};

}  // namespace lab::electricity_optics
