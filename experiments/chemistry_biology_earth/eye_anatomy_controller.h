// The eye model opened and closed by one button. While it moves, the details toggle and the flags
// toggle are switched off; they come back _flagShowingDelay seconds after the press.
//
// Rules it keeps:
// - Opening sets "Activate"; after the delay the eye counts as open and the flags toggle, then the
//   details toggle, are enabled again.
// - Closing switches the flags toggle off and hides the flags at once, clears "Activate" and
//   enables the details toggle after the delay.
// - A second press before the eye counts as open opens it again with a second delayed step; each
//   delayed step runs when its own wait ends.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/animator.h"
#include "engine/serial/type_registry.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::chemistry_biology_earth::EighthGrade {

class EyeAnatomyController : public engine::Component {
  public:
    engine::Ref<engine::Animator> _eyeAnimation;
    float _flagShowingDelay = 5.0f;
    std::shared_ptr<framework::BoolScriptableEvent> _setFlagsActiveEvent;
    std::shared_ptr<framework::BoolScriptableEvent> _setDetailsToggleEvent;
    std::shared_ptr<framework::BoolScriptableEvent> _setFlagsToggleEvent;
    bool _animationPlayed = false;

    void DoAnimationAndFlagActivation();

    static void Describe(engine::Fields<EyeAnatomyController>& f);

  private:
    void SetActivate(bool open);
};

}  // namespace lab::chemistry_biology_earth::EighthGrade
