// The component and model types of the electricity and optics experiments, for the app-wide registration
// (app/register_app_types.cpp).
#pragma once

#include "engine/serial/type_registry.h"

namespace lab::electricity_optics {

void RegisterElectricityOpticsTypes(engine::TypeRegistry& registry);

}  // namespace lab::electricity_optics
