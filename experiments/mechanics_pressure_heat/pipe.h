// The conduction demonstration: a rod heats up (its material's "_Slider" rising to 1 over the given
// time), then a piece of paraffin on it dissolves in 2 s ("_DissolveSlider") and a match slides 20
// down its local vertical axis in 15 s. The melting effect shows once the rod has heated.
//
// Rules it keeps:
// - The rod, paraffin and match run as one chain of tweens: each starts when the one before ends, a
//   part the scene left out waiting its time so the rest keeps its pace. The chain runs on whatever
//   happens to the heat-up's wait.
// - StopHeatUp stops only the wait for the melting effect; with nothing waiting it does nothing. A new
//   HeatUp stops the previous wait first, so no earlier wait can show the effect later.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class Pipe : public engine::Component {
  public:
    static constexpr float kParaffinSeconds = 2.0f;
    static constexpr float kMatchDrop = 20.0f;
    static constexpr float kMatchSeconds = 15.0f;

    engine::Ref<engine::Renderer> meshRenderer;
    engine::Ref<engine::GameObject> parafing;
    engine::Ref<engine::GameObject> parafinMeltingVFX;
    engine::Ref<engine::GameObject> matchObject;

    void HeatUp(float duration);
    void StopHeatUp();

    static void Describe(engine::Fields<Pipe>& f);

  private:
    engine::Routine HeatUpRoutine(float duration);

    engine::RoutineHandle _heatUp;
};

}  // namespace lab::mechanics_pressure_heat
