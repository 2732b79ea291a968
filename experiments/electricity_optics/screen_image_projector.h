// The light spot on the concave-mirror lesson's paper screen: its shader gets the spot's sharpness,
// size and brightness from the last image, after the updates of every frame. Sharp at the image
// distance, the spot grows fourfold and dims to 15 % as the defocus reaches maxDefocusForFullBlur;
// without a real image all three are 0.
//
// Without a renderer of its own the projector logs one error and switches itself off.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "experiments/electricity_optics/image_formation_controller.h"

namespace lab::electricity_optics {

class ScreenImageProjector : public engine::Component {
  public:
    engine::Ref<ImageFormationController> controller;
    float maxDefocusForFullBlur = 0.5f;
    float baseSpotSize = 0.05f;

    void Awake() override;
    void LateUpdate() override;

    static void Describe(engine::Fields<ScreenImageProjector>& f);

  private:
    engine::Ref<engine::Renderer> _renderer;
    engine::MaterialPropertyBlock _block;
};

}  // namespace lab::electricity_optics
