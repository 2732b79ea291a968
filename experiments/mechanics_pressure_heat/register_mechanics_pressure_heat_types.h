// The component and model types of the mechanics, pressure and heat experiments, for the app-wide
// registration (app/register_app_types.cpp).
#pragma once

#include "engine/serial/type_registry.h"

namespace lab::mechanics_pressure_heat {

void RegisterMechanicsPressureHeatTypes(engine::TypeRegistry& registry);

}  // namespace lab::mechanics_pressure_heat
