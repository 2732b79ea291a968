/*
 * Each frame sweeps the playback time from the value stored in _lastTime up to the current one and
 * sends the events lying in between. _lastTime also follows the playback while it is paused, so a
 * paused seek only moves the start of the next sweep.
 */
#include "experiments/mechanics_pressure_heat/timeline_event_scheduler.h"

#include "engine/core/object.h"
#include "engine/serial/by_name.h"

namespace lab::mechanics_pressure_heat {

// The fired flag is left out because it is run-time state that Rearm clears.
void TimelineEventScheduler::TimedEvent::Describe(engine::Fields<TimedEvent>& f) {
    f.Field("id", &TimedEvent::id);
    f.Field("time", &TimedEvent::time);
    f.Field("targetBehaviour", &TimedEvent::targetBehaviour);
    f.Field("methodName", &TimedEvent::methodName);
    f.Field("fireOncePerRun", &TimedEvent::fireOncePerRun);
}

void TimelineEventScheduler::Describe(engine::Fields<TimelineEventScheduler>& f) {
    f.Field("playback", &TimelineEventScheduler::playback);
    f.Field("events", &TimelineEventScheduler::events);
}

void TimelineEventScheduler::Awake() {
    if (!playback) playback = GetComponent<PlaybackController>();
}

void TimelineEventScheduler::OnEnable() {
    Rearm();
    _initialized = false;
}

void TimelineEventScheduler::Rearm() {
    for (TimedEvent& event : events) event.fired = false;
}

void TimelineEventScheduler::Update() {
    const PlaybackController* time = playback.Get();
    if (time == nullptr) return;
    const double t = time->PlaybackTime();
    if (!_initialized) {
        _lastTime = t;
        _initialized = true;
        return;
    }
    if (!time->IsPaused()) {
        if (t < _lastTime) {
            Rearm();
        } else {
            for (TimedEvent& event : events) {
                // After a paused seek back there is no re-arm, so a fireOncePerRun event stays
                // spent while one without the flag can fire again.
                if (!event.targetBehaviour || (event.fireOncePerRun && event.fired)) continue;
                const double at = event.time;
                // With the event at 2, a frame going from 1.99 to 2 fires it; the next starts at 2
                // and does not.
                if (!(_lastTime < at && at <= t)) continue;
                // The message may take the scene down with it; the event is marked first.
                event.fired = true;
                engine::SendMessage(event.targetBehaviour->gameObject(), event.methodName);
            }
        }
    }
    _lastTime = t;
}

}  // namespace lab::mechanics_pressure_heat
