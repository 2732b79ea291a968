/*
 * Turns the interface events that reach an object into callbacks set up in a scene or in code. The
 * handler overrides in the header pass their event type to Raise, which runs the matching entries
 * of `triggers`; EntryFor is how code finds or creates an entry to listen on. The Describe
 * functions bind the same list to named fields.
 */
#include "engine/ui/event_trigger.h"

#include "engine/serial/binding.h"

namespace engine {

void Describe(EnumValues<EventTriggerType>& values) {
    values.Value("PointerEnter", EventTriggerType::PointerEnter)
        .Value("PointerExit", EventTriggerType::PointerExit)
        .Value("PointerDown", EventTriggerType::PointerDown)
        .Value("PointerUp", EventTriggerType::PointerUp)
        .Value("PointerClick", EventTriggerType::PointerClick)
        .Value("Drag", EventTriggerType::Drag)
        .Value("Drop", EventTriggerType::Drop)
        .Value("Scroll", EventTriggerType::Scroll)
        .Value("Select", EventTriggerType::Select)
        .Value("Deselect", EventTriggerType::Deselect)
        .Value("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag)
        .Value("BeginDrag", EventTriggerType::BeginDrag)
        .Value("EndDrag", EventTriggerType::EndDrag);
}

void EventTrigger::Entry::Describe(Fields<Entry>& f) {
    f.Field("eventID", &Entry::eventID);
    f.Field("callback", &Entry::callback);
}

// Returns the first match when several entries share a type. The reference points into the vector,
// so it is invalid once `triggers` grows; add listeners straight away instead of keeping it.
EventTrigger::Entry& EventTrigger::EntryFor(EventTriggerType type) {
    for (Entry& e : triggers)
        if (e.eventID == type) return e;
    triggers.push_back(Entry{type, {}});
    return triggers.back();
}

void EventTrigger::Raise(EventTriggerType type, const BaseEventData& eventData) {
    // By index, and Invoke works on a snapshot of its lists: a callback may add entries, or destroy
    // this trigger at once.
    const Ref<EventTrigger> self(this);
    // `self` is tested before the size is read, because `triggers` goes away with the object. The
    // size is read again on each turn, so a matching entry appended by a callback also runs in
    // this pass.
    for (std::size_t i = 0; self && i < triggers.size(); ++i)
        if (triggers[i].eventID == type) triggers[i].callback.Invoke(eventData);
}

void EventTrigger::Describe(Fields<EventTrigger>& f) {
    f.Field("triggers", &EventTrigger::triggers);
}

}  // namespace engine
