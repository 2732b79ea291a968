// The timed run the experiment controllers share (play, run, show the result, reset): a delayed
// action started on the controller, the null-safe raise of its button and slider channels and
// writes of its readouts, the test of a chosen index against the scene's lists, the pop-in that
// shows an object and the bounce of a flag.
//
// Rules it keeps:
// - DelayCallBack runs its action once, in the first frame whose scene time is `delay` seconds
//   past the start (a delay of 0 or less: the next frame). Several may be pending at once; none is
//   cancelled once started, and they end early only with the controller's object (deactivated or
//   destroyed), as every routine of a component does. Started in one call, they run in the order
//   of their delays.
// - A channel the scene left unset is passed over.
// - The pop-in starts from 0.2 on every axis and bounces (in-out) to the target in 0.2 s; a flag
//   bounces to its scale (0 hides it) in 0.4 s. Both stop silently with their transform.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::experiments {

// Start it on the controller: StartRoutine(DelayCallBack([this] { ... }, 1.0f)).
engine::Routine DelayCallBack(std::function<void()> action, float delay);

void Raise(const std::shared_ptr<framework::BoolScriptableEvent>& channel, bool value);

void WriteText(const engine::Ref<engine::Text>& label, std::string text);

// Whether `index` names an entry of a list the scene filled.
template <class T>
bool InSceneList(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}

engine::Tweener PopIn(engine::Transform& transform, float scale);

engine::Tweener BounceFlag(engine::Transform& transform, float scale);

}  // namespace lab::experiments
