#include "experiments/electricity_optics/register_electricity_optics_types.h"

namespace lab::electricity_optics {

void RegisterElectricityOpticsTypes(engine::TypeRegistry& registry) {
    static_cast<void>(registry);
}

}  // namespace lab::electricity_optics
