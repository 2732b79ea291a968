// A spot on a metal part that the student taps with the hammer: it raises its event, then brings the
// hammer onto itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/core/transform.h"
#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

class HammerTarget : public engine::Component {
  public:
    engine::SceneEvent<> hammeredEvent;
    engine::Ref<engine::Transform> hammerTransform;

    // Scene-bound: the tap on the target.
    void HammerMe();

    static void Describe(engine::Fields<HammerTarget>& f);
};

}  // namespace lab::mechanics_pressure_heat
