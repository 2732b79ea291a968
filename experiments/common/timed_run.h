// The timed run the experiment controllers share (play, run, show the result, reset): a delayed
// action started on the controller, and the null-safe raise of its button and slider channels.
//
// Rules it keeps:
// - DelayCallBack runs its action once, in the first frame whose scene time is `delay` seconds
//   past the start (a delay of 0 or less: the next frame). Several may be pending at once; none is
//   cancelled once started, and they end early only with the controller's object (deactivated or
//   destroyed), as every routine of a component does. Started in one call, they run in the order
//   of their delays.
// - A channel the scene left unset is passed over.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/routine.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::experiments {

// Start it on the controller: StartRoutine(DelayCallBack([this] { ... }, 1.0f)).
engine::Routine DelayCallBack(std::function<void()> action, float delay);

void Raise(const std::shared_ptr<framework::BoolScriptableEvent>& channel, bool value);

}  // namespace lab::experiments
