// Fixtures for tests of the timed-run controllers: a journal of every raise of their button and
// slider channels and every run event, written as "<seconds since Start> <what> <value>" or, from
// JournalledChannel, as plain "<what> <value>" lines; and stage animators with the named bool
// parameters a run sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"
#include "engine/render/animator.h"
#include "engine/render/animator_controller.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::testing {

class ChannelJournal {
  public:
    // A channel whose every raise is written down under `name`.
    std::shared_ptr<framework::BoolScriptableEvent> Channel(const std::string& name) {
        auto channel = std::make_shared<framework::BoolScriptableEvent>();
        auto& object = engine::GameObject::Create(name + " listener");
        object.SetActive(false);
        auto& listener = object.AddComponent<framework::BoolScriptableEventListener>();
        listener.scriptableEvent = channel;
        listener.response.AddListener(
            [this, name](bool value) { Note(name + (value ? " true" : " false")); });
        object.SetActive(true);
        return channel;
    }
    void Note(const std::string& what) {
        lines.push_back(engine::Format("{0:F2} ", engine::Time::timeAsDouble() - _start) + what);
    }
    // Forgets what was written and counts from now.
    void Start() {
        lines.clear();
        _start = engine::Time::timeAsDouble();
    }
    // Runs frames until `seconds` since Start have passed.
    void AdvanceTo(double seconds) {
        const double left = _start + seconds - engine::Time::timeAsDouble();
        if (left > 1e-9) engine::Runtime::Get().AdvanceSeconds(left);
    }

    std::vector<std::string> lines;

  private:
    double _start = 0;
};

// A channel whose raises are written to `journal` as "<name> true" / "<name> false".
inline std::shared_ptr<framework::BoolScriptableEvent> JournalledChannel(const std::string& name,
                                                                         std::vector<std::string>& journal) {
    auto channel = std::make_shared<framework::BoolScriptableEvent>();
    auto& listener =
        engine::GameObject::Create(name + "Listener").AddComponent<framework::BoolScriptableEventListener>();
    listener.scriptableEvent = channel;
    channel->RegisterListener(listener);
    listener.response.AddListener(
        [&journal, name](bool value) { journal.push_back(name + (value ? " true" : " false")); });
    return channel;
}

// An animator on a new object whose controller has one state, `state`, and the bool parameters named.
inline engine::Animator& StageAnimator(const std::string& object, const std::vector<std::string>& bools,
                                       const std::string& state = "Idle") {
    auto controller = std::make_shared<engine::AnimatorController>();
    for (const std::string& name : bools)
        controller->AddParameter(name, engine::AnimatorControllerParameterType::Bool);
    controller->baseLayer().AddState(state);
    auto& animator = engine::GameObject::Create(object).AddComponent<engine::Animator>();
    animator.SetRuntimeAnimatorController(controller);
    return animator;
}

}  // namespace lab::testing
