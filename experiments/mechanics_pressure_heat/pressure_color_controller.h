// Tints the pressure needle from blue (no pressure) to red (full pressure): the needle material's
// colour and emissive colour follow pressure01 every frame.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class PressureColorController : public engine::Component {
  public:
    // Only its presence is tested: the tint goes to neddleMterial, the material the needle shares.
    engine::Ref<engine::Renderer> needleRenderer;
    std::shared_ptr<engine::Material> neddleMterial;
    std::string colorProperty = "_MainColor";
    std::string emissiveProperty = "_Emissive";
    engine::Color lowColor{0, 0, 1, 1};
    engine::Color highColor{1, 0, 0, 1};
    float pressure01 = 0.0f;

    void SetPressureNormalized(float value);
    void Update() override;

    static void Describe(engine::Fields<PressureColorController>& f);
};

}  // namespace lab::mechanics_pressure_heat
