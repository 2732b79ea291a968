#include "infrastructure/service_locator.h"

#include "engine/core/process_state.h"

namespace lab {

std::unordered_map<std::type_index, std::shared_ptr<void>>& ServiceLocator::Services() {
    static std::unordered_map<std::type_index, std::shared_ptr<void>> services;
    static const bool resettable =
        (engine::AddProcessStateReset("lab.ServiceLocator", [] { services.clear(); }), true);
    (void)resettable;
    return services;
}

void ServiceLocator::Clear() {
    Services().clear();
}

}  // namespace lab
