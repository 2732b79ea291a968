// A journal for tests of the timed-run controllers: every raise of their button and slider channels
// and every run event, written as "<seconds since Start> <what> <value>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/number_format.h"
#include "experiment_framework/channels/scriptable_event.h"

namespace lab::mechanics_pressure_heat::testing {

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

}  // namespace lab::mechanics_pressure_heat::testing
