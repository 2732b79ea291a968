// Fsm: a scene state machine that receives named events (from timeline clip behaviours, buttons or
// code) and answers them with the responses the scene bound to each event name.
//
// Rules it keeps:
// - SendEvent delivers to this machine only: the event is recorded, onEvent is raised with its name,
//   then the responses bound to that name run. Events to a disabled machine or one on an inactive
//   object are dropped.
// - BroadcastEvent delivers to every enabled machine on an active object of the loaded scenes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/json_model.h"

namespace engine {

struct FsmEventResponse {
    std::string eventName;
    SceneEvent<> response;
    static void Describe(Fields<FsmEventResponse>& f);
};

class Fsm final : public Component {
  public:
    std::string fsmName = "FSM";
    std::vector<FsmEventResponse> responses;
    SceneEvent<std::string> onEvent;

    const std::string& FsmName() const { return fsmName; }
    void SendEvent(std::string_view eventName);
    static void BroadcastEvent(std::string_view eventName);

    // The events delivered, oldest first (the latest 512 at least).
    const std::vector<std::string>& receivedEvents() const { return _received; }
    void ClearReceivedEvents() { _received.clear(); }

    static void Describe(Fields<Fsm>& f);

  private:
    std::vector<std::string> _received;
};

}  // namespace engine
