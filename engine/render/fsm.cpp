#include "engine/render/fsm.h"

#include <vector>

#include "engine/core/object.h"
#include "engine/serial/binding.h"
#include "engine/serial/engine_codecs.h"

namespace engine {

void FsmEventResponse::Describe(Fields<FsmEventResponse>& f) {
    f.Field("eventName", &FsmEventResponse::eventName).Field("response", &FsmEventResponse::response);
}

void Fsm::SendEvent(std::string_view eventName) {
    if (!isActiveAndEnabled()) return;
    std::string name(eventName);
    // A record for tests and tools, not a history: a machine told something every frame stays small.
    if (_received.size() >= 1024) _received.erase(_received.begin(), _received.begin() + 512);
    _received.push_back(name);
    // A listener or response may destroy this machine at once (closing its object, say).
    const Ref<Fsm> self(this);
    onEvent.Invoke(name);
    // By index: a response may add or remove responses.
    for (std::size_t i = 0; self && i < responses.size(); ++i)
        if (responses[i].eventName == name) responses[i].response.Invoke();
}

void Fsm::BroadcastEvent(std::string_view eventName) {
    std::vector<Ref<Fsm>> machines;
    for (Fsm* fsm : FindObjectsOfType<Fsm>()) machines.emplace_back(fsm);
    for (const Ref<Fsm>& machine : machines)
        if (Fsm* fsm = machine.Get()) fsm->SendEvent(eventName);
}

void Fsm::Describe(Fields<Fsm>& f) {
    f.Field("fsmName", &Fsm::fsmName).Field("responses", &Fsm::responses).Field("onEvent", &Fsm::onEvent);
}

}  // namespace engine
