/*
 * Holds the registry's single map, created on first use and emptied by Clear or by a process state
 * reset.
 */
#include "infrastructure/service_locator.h"

#include "engine/core/process_state.h"

namespace lab {

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::Services() {
    static std::unordered_map<std::type_index, Entry> services;
    // The static initializer adds the reset callback once, on the first call.
    static const bool resettable =
        (engine::AddProcessStateReset("lab.ServiceLocator", [] { services.clear(); }), true);
    (void)resettable;
    return services;
}

void ServiceLocator::Clear() {
    Services().clear();
}

}  // namespace lab
