// A telescope model that opens and closes as the scene asks ("IsOpen").
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class HubbleTelescope : public engine::Component {
  public:
    // The telescope's animation; its own animator when the scene sets none.
    engine::Ref<engine::Animator> animator;

    void Awake() override;

    void ChangeAnimationMode(bool isOpen);

    static void Describe(engine::Fields<HubbleTelescope>& f);
};

}  // namespace lab::chemistry_biology_earth
