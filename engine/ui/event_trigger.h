// EventTrigger: scene-bound responses to pointer and selection events on its object.
//
// Each entry names an event and a SceneEvent raised with the event's data (a PointerEventData for
// pointer and drag events, a BaseEventData for select and deselect). Entries for one event all run,
// in list order.
#pragma once

#include <vector>

#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"
#include "engine/ui/event_system.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    Select,
    Deselect,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag,
};

void Describe(EnumValues<EventTriggerType>& values);

class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IDragHandler,
                           public IDropHandler,
                           public IScrollHandler,
                           public ISelectHandler,
                           public IDeselectHandler,
                           public IInitializePotentialDragHandler,
                           public IBeginDragHandler,
                           public IEndDragHandler {
  public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        SceneEvent<const BaseEventData&> callback;
        static void Describe(Fields<Entry>& f);
    };

    std::vector<Entry> triggers;

    // The entry for `type`, added when there is none (code adds its listeners there).
    Entry& EntryFor(EventTriggerType type);

    void OnPointerEnter(PointerEventData& eventData) override {
        Raise(EventTriggerType::PointerEnter, eventData);
    }
    void OnPointerExit(PointerEventData& eventData) override {
        Raise(EventTriggerType::PointerExit, eventData);
    }
    void OnPointerDown(PointerEventData& eventData) override {
        Raise(EventTriggerType::PointerDown, eventData);
    }
    void OnPointerUp(PointerEventData& eventData) override { Raise(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData& eventData) override {
        Raise(EventTriggerType::PointerClick, eventData);
    }
    void OnDrag(PointerEventData& eventData) override { Raise(EventTriggerType::Drag, eventData); }
    void OnDrop(PointerEventData& eventData) override { Raise(EventTriggerType::Drop, eventData); }
    void OnScroll(PointerEventData& eventData) override { Raise(EventTriggerType::Scroll, eventData); }
    void OnSelect(BaseEventData& eventData) override { Raise(EventTriggerType::Select, eventData); }
    void OnDeselect(BaseEventData& eventData) override { Raise(EventTriggerType::Deselect, eventData); }
    void OnInitializePotentialDrag(PointerEventData& eventData) override {
        Raise(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData& eventData) override { Raise(EventTriggerType::BeginDrag, eventData); }
    void OnEndDrag(PointerEventData& eventData) override { Raise(EventTriggerType::EndDrag, eventData); }

    static void Describe(Fields<EventTrigger>& f);

  private:
    void Raise(EventTriggerType type, const BaseEventData& eventData);
};

}  // namespace engine
