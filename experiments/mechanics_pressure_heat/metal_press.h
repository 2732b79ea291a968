// The metal press: three parts of one model flattened by pressing. Each part's dent is a blend shape
// of the model (part 1 is shape 0), and the material value "_M" followed by the part's number
// follows it as the level over 100.
//
// Rules it keeps:
// - A press adds pressStep to a part whose level is 100 or less, within 0..maxPress; part numbers
//   other than 1 to 3 do nothing.
// - The model needs its renderer and three blend shapes: without either the press says so with an
//   error line, switches itself off and takes no press.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class MetalPress : public engine::Component {
  public:
    float pressStep = 0.1f;
    float maxPress = 100.0f;
    engine::Ref<engine::SkinnedMeshRenderer> myRenderer;
    // The renderer's own material instance when the scene sets none.
    std::shared_ptr<engine::Material> materialInstance;
    // One level per part, 0..maxPress; a scene that lists fewer leaves the rest at 0.
    std::vector<float> pressLevel = std::vector<float>(3, 0.0f);

    // Scene-bound: part 1, 2 or 3.
    void PressAPart(int partNumber);

    void Start() override;

    static void Describe(engine::Fields<MetalPress>& f);

  private:
    void Apply(int part);

    bool _ready = false;
};

}  // namespace lab::mechanics_pressure_heat
