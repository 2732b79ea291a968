// Timed messages of the engine cycle: watches the playback's time and, when a playing frame carries
// it past an event's time, sends the event's message by name to the target's object (the flows'
// "TriggerOnce").
//
// Rules it keeps:
// - An event fires when the previous frame's time was below it and this frame's time reaches it,
//   and only while the playback plays: a seek past it while paused, then play, fires nothing.
// - The first frame after enable only records the time; an event at 0 therefore never fires from a
//   start at 0.
// - Time seen running backwards while playing (a wrap, a step series seeking to 0) re-arms every
//   event and fires nothing that frame; so does enabling the scheduler again.
// - The message goes to every component of the target's object that has the operation, enabled or
//   not; a name none of them answers to is silent.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/serial/type_registry.h"
#include "experiments/mechanics_pressure_heat/playback_controller.h"

namespace lab::mechanics_pressure_heat {

class TimelineEventScheduler : public engine::Component {
  public:
    struct TimedEvent {
        // For the author only.
        std::string id;
        float time = 0;
        engine::Ref<engine::Component> targetBehaviour;
        std::string methodName = "TriggerOnce";
        bool fireOncePerRun = true;
        bool fired = false;

        static void Describe(engine::Fields<TimedEvent>& f);
    };

    engine::Ref<PlaybackController> playback;
    std::vector<TimedEvent> events;

    double _lastTime = 0;
    bool _initialized = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Describe(engine::Fields<TimelineEventScheduler>& f);

  private:
    void Rearm();
};

}  // namespace lab::mechanics_pressure_heat
